/*
 * Turns JSON descriptions of interface elements into game objects with canvas, rectangle, image,
 * text, icon and button components. LoadContent reads and parses a file; Build then walks an
 * element and its children depth first, and for each component lays the JSON members over the
 * defaults through a short-lived Reader. Problems met on the way go through Report, which logs a
 * line with the element's path and counts it, and building goes on with what is usable. The
 * builder remembers the objects by name, so Find and Built give results only after Build has run.
 * ReadNumber serves callers that want a checked number from any JSON object under the same
 * reporting.
 */
#include "game/scenes/UiBuilder.h"
#include "engine/json/JsonParse.h"

#include <array>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/ui/UI.h"

namespace game {
namespace {

using nlohmann::json;

// Read in both directions by Reader::Alignment: from name to anchor for the content, and from
// anchor back to name to say which value was kept.
constexpr std::array<std::pair<const char*, engine::TextAnchor>, 9> kAlignments = {{
    {"UpperLeft", engine::TextAnchor::UpperLeft},
    {"UpperCenter", engine::TextAnchor::UpperCenter},
    {"UpperRight", engine::TextAnchor::UpperRight},
    {"MiddleLeft", engine::TextAnchor::MiddleLeft},
    {"MiddleCenter", engine::TextAnchor::MiddleCenter},
    {"MiddleRight", engine::TextAnchor::MiddleRight},
    {"LowerLeft", engine::TextAnchor::LowerLeft},
    {"LowerCenter", engine::TextAnchor::LowerCenter},
    {"LowerRight", engine::TextAnchor::LowerRight},
}};

// A short rendering of a value for a log line.
std::string Shown(const json& value) {
    // dump() writes JSON text, so a string appears in its quotes. Text over 40 bytes is cut to 37
    // plus three dots, which makes 40 again.
    std::string text = value.dump();
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

// A stream prints six significant digits and drops trailing zeros, so 0.5 reads "0.5" and a whole
// 4096 reads "4096". Large bounds come out rounded, in exponent form.
std::string Shown(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// "[a, b, ...]". Appended piece by piece: g++ 12 at -O3 takes "[" + a temporary string for an
// overlapping copy (-Wrestrict) and the Release build stops.
std::string ShownList(std::initializer_list<double> values) {
    std::string text = "[";
    for (double v : values) {
        // The text starts as the bracket alone, so a size above 1 means a number is already there:
        // {0.5, 1} gives "[0.5, 1]".
        if (text.size() > 1) text += ", ";
        text += Shown(v);
    }
    text += ']';
    return text;
}

std::string Shown(engine::Vec2 v) { return ShownList({v.x, v.y}); }

std::string Shown(const engine::Color& c) { return ShownList({c.r, c.g, c.b, c.a}); }

// The type test comes first because get<double>() throws on a value that is not a number.
bool IsFiniteNumber(const json& value) {
    return value.is_number() && std::isfinite(value.get<double>());
}

}  // namespace

// Reads the members of one JSON object, each with its type checked; a member that is missing
// keeps the value it has, a bad one is reported and keeps it too.
class UiBuilder::Reader {
public:
    // The reader keeps a reference to `object`, which must outlive it. `known` has to list each
    // name read later, or a valid member would be reported as unknown. The body uses where_, since
    // `where` has been moved from by then.
    Reader(UiBuilder& builder, const json& object, std::string where,
           std::initializer_list<std::string_view> known)
        : builder_(builder), object_(object), where_(std::move(where)) {
        if (!object_.is_object()) {
            // Reported once here; Find then returns null for each key, so the later reads change
            // nothing and add no further lines.
            builder_.Report(where_, "expected an object, got " + Shown(object_) +
                                        "; the engine's defaults are kept");
            return;
        }
        for (const auto& [key, value] : object_.items()) {
            bool isKnown = false;
            for (std::string_view k : known) isKnown = isKnown || k == key;
            if (!isKnown) builder_.Report(where_, "unknown member \"" + key + "\" ignored");
        }
    }

    // Both bounds are included, and the comparison is made in double before the value is narrowed
    // to float.
    void Number(const char* key, float& out, double min, double max) {
        const json* value = Find(key);
        if (!value) return;
        if (IsFiniteNumber(*value) && value->get<double>() >= min && value->get<double>() <= max)
            out = value->get<float>();
        else
            Bad(key, *value, "a number from " + Shown(min) + " to " + Shown(max), Shown(out));
    }

    void Int(const char* key, int& out, int min, int max) {
        const json* value = Find(key);
        if (!value) return;
        // A number written as 3.0 is a floating-point value in JSON terms and is refused. The
        // range is tested in 64 bits before narrowing, so 3000000000 is reported instead of
        // wrapping to a negative int.
        if (value->is_number_integer() && value->get<std::int64_t>() >= min &&
            value->get<std::int64_t>() <= max)
            out = value->get<int>();
        else
            Bad(key, *value, "a whole number from " + Shown(min) + " to " + Shown(max),
                Shown(out));
    }

    void Bool(const char* key, bool& out) {
        const json* value = Find(key);
        if (!value) return;
        // Only true and false count; 0, 1 and "true" are reported as bad.
        if (value->is_boolean())
            out = value->get<bool>();
        else
            Bad(key, *value, "true or false", out ? "true" : "false");
    }

    void String(const char* key, std::string& out) {
        const json* value = Find(key);
        if (!value) return;
        if (value->is_string())
            out = value->get<std::string>();
        else
            Bad(key, *value, "a string", json(out).dump());
    }

    void Vector(const char* key, engine::Vec2& out) {
        const json* value = Find(key);
        if (!value) return;
        // The size is checked before the elements are indexed. There is no range here, so negative
        // and large coordinates pass.
        if (value->is_array() && value->size() == 2 && IsFiniteNumber((*value)[0]) &&
            IsFiniteNumber((*value)[1]))
            out = {(*value)[0].get<float>(), (*value)[1].get<float>()};
        else
            Bad(key, *value, "[x, y]", Shown(out));
    }

    void Colour(const char* key, engine::Color& out) {
        const json* value = Find(key);
        if (!value) return;
        bool ok = value->is_array() && (value->size() == 3 || value->size() == 4);
        // The loop stops at the first bad channel because `ok` is part of its condition. Channels
        // run from 0 to 1, so a colour written as [255, 128, 0] is refused whole; no channel of it
        // is taken.
        for (std::size_t i = 0; ok && i < value->size(); ++i) {
            const json& c = (*value)[i];
            ok = IsFiniteNumber(c) && c.get<double>() >= 0 && c.get<double>() <= 1;
        }
        if (!ok) {
            Bad(key, *value, "[r, g, b] or [r, g, b, a], each from 0 to 1", Shown(out));
            return;
        }
        out = {(*value)[0].get<float>(), (*value)[1].get<float>(), (*value)[2].get<float>(),
               value->size() == 4 ? (*value)[3].get<float>() : 1.0f};
    }

    void Shape(const char* key, engine::ImageShape& out) {
        static constexpr std::pair<const char*, engine::ImageShape> kShapes[] = {
            {"Rectangle", engine::ImageShape::Rectangle},
            {"Triangle", engine::ImageShape::Triangle},
            {"Disc", engine::ImageShape::Disc},
        };
        const json* value = Find(key);
        if (!value) return;
        // Names must match exactly, capitals included. A value that is no string and an unknown
        // name both fall through to the same report.
        if (value->is_string())
            for (const auto& [name, shape] : kShapes)
                if (*value == name) {
                    out = shape;
                    return;
                }
        Bad(key, *value, "Rectangle, Triangle or Disc", "Rectangle");
    }

    void MatchMode(const char* key, engine::Canvas::ScreenMatchMode& out) {
        using M = engine::Canvas::ScreenMatchMode;
        const json* value = Find(key);
        if (!value) return;
        // Comparing JSON with a string literal is simply false for other types, so no separate
        // string test is needed.
        if (*value == "MatchWidthOrHeight") out = M::MatchWidthOrHeight;
        else if (*value == "Expand") out = M::Expand;
        else Bad(key, *value, "MatchWidthOrHeight or Expand", out == M::Expand ? "Expand" : "MatchWidthOrHeight");
    }

    void Alignment(const char* key, engine::TextAnchor& out) {
        const json* value = Find(key);
        if (!value) return;
        if (value->is_string()) {
            for (const auto& [name, anchor] : kAlignments) {
                if (*value == name) {
                    out = anchor;
                    return;
                }
            }
        }
        // Looks up the name of the anchor being kept, only for the message.
        std::string current;
        for (const auto& [name, anchor] : kAlignments)
            if (anchor == out) current = name;
        Bad(key, *value, "UpperLeft, MiddleCenter, LowerRight or another TextAnchor name",
            current);
    }

private:
    // Null stands for a missing key and for a non-object alike, and callers treat both as "leave
    // the value alone". An explicit JSON null is found, though, and is then reported as a bad
    // value. The pointer points into object_.
    const json* Find(const char* key) const {
        if (!object_.is_object()) return nullptr;
        const auto it = object_.find(key);
        return it == object_.end() ? nullptr : &*it;
    }

    // Gives lines such as "hud.canvas.matchWidthOrHeight: expected a number from 0 to 1, got 2;
    // kept 0" when the member held 0.
    void Bad(const char* key, const json& value, const std::string& expected,
             const std::string& kept) {
        builder_.Report(where_ + "." + key,
                        "expected " + expected + ", got " + Shown(value) + "; kept " + kept);
    }

    UiBuilder& builder_;
    const json& object_;
    std::string where_;
};

UiBuilder::UiBuilder(engine::World& world, std::string source)
    : world_(world), source_(std::move(source)) {}

// The single route for the builder's problems, so errorCount_ also includes failed Find lookups
// and ReadNumber fallbacks.
void UiBuilder::Report(std::string_view where, std::string_view problem) {
    ++errorCount_;
    engine::Log::Error("Content " + source_ + ": " + std::string(where) + ": " +
                       std::string(problem));
}

engine::GameObject* UiBuilder::Build(const json& element, engine::Transform* parent) {
    // An empty path marks the root, whose own name then starts the path in the messages.
    return BuildUnder(element, parent, "");
}

engine::GameObject* UiBuilder::BuildUnder(const json& element, engine::Transform* parent,
                                          const std::string& parentWhere) {
    // Stands in for the path until the name is known: a nameless child of "hud" is reported as
    // "hud/element".
    const std::string here = parentWhere.empty() ? "element" : parentWhere + "/element";
    if (!element.is_object()) {
        Report(here, "expected an element object, got " + Shown(element) + "; left out");
        return nullptr;
    }
    const auto nameIt = element.find("name");
    // The type is tested before get<std::string>(), which throws on other types. Nothing has been
    // created yet, so a refused element leaves no object behind.
    if (nameIt == element.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
        Report(here, "an element needs a non-empty \"name\" string; left out with its children");
        return nullptr;
    }
    const std::string name = nameIt->get<std::string>();
    const std::string where = parentWhere.empty() ? name : parentWhere + "/" + name;

    engine::GameObject& object = world_.CreateObject(name, parent);
    // The first element keeps the name: a duplicate is still created and filled, but Find returns
    // the earlier one. built_ belongs to the builder, so names must differ across several Build
    // calls on it too. A handle is stored because the object may be destroyed later.
    if (built_.contains(name))
        Report(where, "a second element named \"" + name + "\"; names must tell elements apart");
    else
        built_.emplace(name, engine::Handle<engine::GameObject>(&object));

    // Made here so that misspelt component names are reported before the element's parts are
    // built; it is used again at the end for "active".
    Reader members(*this, element, where,
                    {"name", "active", "rect", "canvas", "image", "text", "icon", "button", "children"});

    if (const auto it = element.find("canvas"); it != element.end()) {
        // As with the other components, it is added before its members are read, so bad content
        // still leaves a component with its defaults.
        auto* canvas = object.AddComponent<engine::Canvas>();
        Reader r(*this, *it, where + ".canvas",
                 {"referenceResolution", "screenMatchMode", "matchWidthOrHeight", "sortingOrder", "overrideSorting"});
        r.Vector("referenceResolution", canvas->referenceResolution);
        r.MatchMode("screenMatchMode", canvas->screenMatchMode);
        r.Number("matchWidthOrHeight", canvas->matchWidthOrHeight, 0, 1);
        // The limits are those of int itself, so only fractions, other types and values too large
        // for an int are refused.
        r.Int("sortingOrder", canvas->sortingOrder, std::numeric_limits<int>::min(),
              std::numeric_limits<int>::max());
        r.Bool("overrideSorting", canvas->overrideSorting);
    }
    if (const auto it = element.find("rect"); it != element.end()) {
        auto* rt = object.AddComponent<engine::RectTransform>();
        // The short form sets the anchors to opposite corners with no extra size; the pivot and
        // the position keep their defaults.
        if (*it == "fill") {
            rt->anchorMin = {0, 0};
            rt->anchorMax = {1, 1};
            rt->sizeDelta = {0, 0};
        } else if (it->is_string()) {
            // Other strings are caught before the Reader, so the message can mention "fill" as a
            // choice.
            Report(where + ".rect", "expected an object or \"fill\", got " + Shown(*it) +
                                        "; the engine's default rectangle is kept");
        } else {
            Reader r(*this, *it, where + ".rect",
                     {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta", "keepClearOfReservedStrip"});
            r.Vector("anchorMin", rt->anchorMin);
            r.Vector("anchorMax", rt->anchorMax);
            r.Vector("pivot", rt->pivot);
            r.Vector("anchoredPosition", rt->anchoredPosition);
            r.Vector("sizeDelta", rt->sizeDelta);
            r.Bool("keepClearOfReservedStrip", rt->keepClearOfReservedStrip);
        }
    }
    if (const auto it = element.find("image"); it != element.end()) {
        auto* image = object.AddComponent<engine::Image>();
        Reader r(*this, *it, where + ".image", {"color", "raycastTarget", "shape", "rotationDegrees", "cornerRadius", "shadow"});
        r.Colour("color", image->color);
        r.Shape("shape", image->shape);
        r.Number("rotationDegrees", image->rotationDegrees, -360, 360);
        r.Bool("raycastTarget", image->raycastTarget);
        if (it->is_object() && it->contains("cornerRadius")) {
            // -1 lies outside the accepted 0 to 4096, so it still being there means no good value
            // was read, and the component's own radius is left untouched. A radius of 0 is a real
            // value and is stored.
            float radius = -1;
            r.Number("cornerRadius", radius, 0, 4096);
            if (radius >= 0) image->cornerRadius = radius;
        }
        if (it->is_object() && it->contains("shadow")) {
            // image->shadow may be unset, which differs from false. It is written only from a real
            // boolean; this local copy just gives Bool something to report against.
            bool shadow = image->shadow.value_or(false);
            if ((*it)["shadow"].is_boolean()) image->shadow = (*it)["shadow"].get<bool>();
            else r.Bool("shadow", shadow);  // reports the bad value; the house style stays
        }
    }
    if (const auto it = element.find("text"); it != element.end()) {
        auto* text = object.AddComponent<engine::Text>();
        Reader r(*this, *it, where + ".text",
                 {"text", "fontSize", "alignment", "color", "raycastTarget", "outline"});
        r.String("text", text->text);
        r.Int("fontSize", text->fontSize, 1, 4096);
        r.Alignment("alignment", text->alignment);
        r.Colour("color", text->color);
        r.Bool("raycastTarget", text->raycastTarget);
        r.Bool("outline", text->outline);
    }
    if (const auto it = element.find("icon"); it != element.end()) BuildIcon(object, *it, where + ".icon");
    if (const auto it = element.find("button"); it != element.end()) {
        auto* button = object.AddComponent<engine::Button>();
        Reader r(*this, *it, where + ".button", {"interactable"});
        r.Bool("interactable", button->interactable);
    }
    if (const auto it = element.find("children"); it != element.end()) {
        if (it->is_array()) {
            // The path grows by one name per level and the new object becomes the parent. A
            // refused child returns null, which is ignored here, so its siblings are still built.
            for (const json& child : *it) BuildUnder(child, &object.transform(), where);
        } else {
            Report(where + ".children", "expected an array of elements, got " + Shown(*it) +
                                            "; no children built");
        }
    }
    // Done last, once the components and children are in place. A bad value keeps true, so the
    // element stays active.
    bool active = true;
    members.Bool("active", active);
    if (!active) object.SetActive(false);
    return &object;
}

void UiBuilder::BuildIcon(engine::GameObject& object, const json& icon, const std::string& where) {
    auto* component = object.AddComponent<engine::Icon>();
    // "icon": "star" is short for "icon": {"name": "star"}.
    const json spelledOut = icon.is_string() ? json{{"name", icon}} : icon;
    // spelledOut is a named local declared before the reader because the reader holds only a
    // reference to it.
    Reader r(*this, spelledOut, where, {"name", "color", "raycastTarget"});
    if (!spelledOut.is_object()) return;  // reported by the reader; the fallback dot stays
    r.Colour("color", component->color);
    r.Bool("raycastTarget", component->raycastTarget);
    // Read by hand and not through r.String, so that a missing name, a wrong type and an unknown
    // icon each give one report, with the list of known names. The colour is already applied by
    // now, so the fallback dot has it too.
    std::string name;
    if (const auto n = spelledOut.find("name"); n != spelledOut.end() && n->is_string()) name = n->get<std::string>();
    if (const auto glyph = engine::IconGlyphNamed(name)) {
        component->glyph = *glyph;
        return;
    }
    std::string known;
    for (engine::IconGlyph g : engine::AllIconGlyphs())
        known += (known.empty() ? "" : ", ") + std::string(engine::IconGlyphName(g));
    Report(where + ".name", (name.empty() ? std::string("missing or not a string") : "unknown icon " + json(name).dump()) +
                                " (known: " + known + "); drawn as a dot");
}

// Returns null, with a report, both for a name never built and for an object destroyed since. Use
// Built to ask without adding an error.
engine::GameObject* UiBuilder::Find(std::string_view name) {
    const auto it = built_.find(name);
    engine::GameObject* object = it == built_.end() ? nullptr : it->second.Get();
    if (!object) Report(name, "no element of this name was built");
    return object;
}

bool UiBuilder::Built(std::string_view name) const {
    const auto it = built_.find(name);
    return it != built_.end() && it->second.Get() != nullptr;
}

// Unlike Reader::Number, a missing key is a reported problem here. The fallback is returned as
// given, without being checked against min and max.
double UiBuilder::ReadNumber(const json& object, std::string_view where, std::string_view key,
                             double fallback, double min, double max) {
    const std::string at =
        where.empty() ? std::string(key) : std::string(where) + "." + std::string(key);
    // Something that is not an object gives end() as well, so it is reported as the key missing.
    const auto it = object.is_object() ? object.find(key) : object.end();
    if (it == object.end()) {
        Report(at, "missing; using " + Shown(fallback));
        return fallback;
    }
    // The finite-number test must stay first: the || stops there for a string or null, before
    // get<double>() could throw.
    if (!IsFiniteNumber(*it) || it->get<double>() < min || it->get<double>() > max) {
        Report(at, "expected a number from " + Shown(min) + " to " + Shown(max) + ", got " +
                       Shown(*it) + "; using " + Shown(fallback));
        return fallback;
    }
    return it->get<double>();
}

// Each failure logs one line and gives nullopt. This is a free function, so these errors are not
// in any builder's errorCount_.
std::optional<json> LoadContent(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        engine::Log::Error("Content " + file.string() + ": cannot be read");
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    engine::ParsedJson parsed = engine::ParseJson(text.str());
    // Tested ahead of the general case so that excessive nesting is logged with the parser's own
    // reason and not as invalid JSON.
    if (parsed.fault == engine::JsonFault::TooDeep) {
        engine::Log::Error("Content " + file.string() + ": " + parsed.error);
        return std::nullopt;
    }
    if (parsed.value.is_discarded()) {
        engine::Log::Error("Content " + file.string() + ": not valid JSON");
        return std::nullopt;
    }
    // A member of a local is not moved implicitly on return; without std::move the whole document
    // would be copied.
    return std::move(parsed.value);
}

}  // namespace game
