/*
 * Turns JSON into checked content values, in two layers. The free functions open a document and
 * pick out its lists, writing a report line and returning nothing when the shape is wrong. The
 * ContentEntry readers then check sizes, colours, poses and render descriptions inside one entry,
 * naming the JSON path in the failures they raise here and returning false at the first one.
 * Callers must therefore test each result before using the output.
 */
#include "game/gameplay/detail/ContentReader.h"

#include "engine/json/JsonParse.h"

#include <algorithm>

namespace game::detail {

using nlohmann::json;

// The 0 passed to Vector3 is a lower bound, so the stricter test below is what refuses a zero
// extent. allowFlat excuses y alone: (4, 0, 4) passes with it, (4, 0, 0) does not. By the time
// that test fails, out already holds the refused size.
bool ContentEntry::Size3(const json& obj, std::string_view path, std::string_view key, engine::Vec3& out,
                         bool allowFlat) {
    if (!Vector3(obj, path, key, out, true, 0, kMaxSize)) return false;
    bool flat = out.x <= 0 || out.z <= 0 || (!allowFlat && out.y <= 0);
    if (flat) {
        Fail(engine::JoinJsonPath(path, key), "every extent must be above 0");
        return false;
    }
    return true;
}

bool ContentEntry::ColorValue(const json& v, std::string_view field, Color& out) {
    bool ok = v.is_array() && (v.size() == 3 || v.size() == 4);
    // The order matters: ok is false for anything but a list of 3 or 4, so the loop never indexes
    // another kind of value, and is_number comes before get, which throws on a non-number.
    for (size_t i = 0; ok && i < v.size(); ++i) ok = v[i].is_number() && v[i].get<double>() >= 0 && v[i].get<double>() <= 1;
    if (!ok) {
        Fail(field, "expected [r, g, b] or [r, g, b, a] numbers 0..1, got " + engine::DescribeJson(v));
        return false;
    }
    // Three components get full alpha: [1, 0.5, 0] becomes (1, 0.5, 0, 1).
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
    return true;
}

// Writes straight into out, position first, so a bad rotation can leave out with the new position
// already in place.
bool ContentEntry::PoseValue(const json& obj, std::string_view path, std::string_view key, Pose& out,
                             std::string_view missingNote) {
    const json* p = Object(obj, path, key, true, missingNote);
    if (!p) return false;
    std::string at = engine::JoinJsonPath(path, key);
    return Vector3(*p, at, "position", out.position) &&
           Vector3(*p, at, "rotation", out.rotation, false, -360, 360);
}

// Accepts two layouts: a "parts" list, or the object itself as a single part. Everything collects
// in a local desc, so a failure at any step leaves out as it was.
bool ContentEntry::Render(const json& obj, std::string_view path, std::string_view key, RenderDesc& out,
                          std::string_view colorsKey, int reservedSlots) {
    const json* r = Object(obj, path, key);
    if (!r) return false;
    std::string at = engine::JoinJsonPath(path, key);
    RenderDesc desc;
    if (!String(*r, at, "model", desc.model, false)) return false;
    const json* colors = Array(*r, at, colorsKey);
    if (!colors) return false;
    // Reserved slots count as materials too, so an empty colour list is enough when there is at
    // least one of them.
    if (colors->empty() && reservedSlots == 0) {
        Fail(engine::JoinJsonPath(at, colorsKey), "must hold at least one colour");
        return false;
    }
    for (size_t i = 0; i < colors->size(); ++i) {
        Color c;
        if (!ColorValue((*colors)[i], engine::JoinJsonPath(at, colorsKey) + "[" + std::to_string(i) + "]", c)) return false;
        desc.colors.push_back(c);
    }
    // Reserved slots and colours share one index range: 2 reserved and 3 colours give 5 materials,
    // so a part may name 0 to 4.
    const int materialCount = reservedSlots + static_cast<int>(desc.colors.size());
    // Shared by both layouts. It appends to desc.parts only after every field has passed, and
    // reads materialCount, so the colours must be read before it is called.
    auto readPart = [&](const json& p, const std::string& pat, bool needSize) {
        RenderPart part;
        if (!String(p, pat, "name", part.name, false)) return false;
        std::string shape;
        if (!Choice(p, pat, "shape", shape, {"box", "sphere", "cylinder", "capsule", "plane"})) return false;
        // Choice has already limited the name to these five, so the final branch can only mean
        // "plane". A new shape needs both the list above and this chain extended.
        part.shape = shape == "box"        ? ShapeKind::Box
                     : shape == "sphere"   ? ShapeKind::Sphere
                     : shape == "cylinder" ? ShapeKind::Cylinder
                     : shape == "capsule"  ? ShapeKind::Capsule
                                           : ShapeKind::Plane;
        if (!Vector3(p, pat, "offset", part.offset, false)) return false;
        // A plane has no thickness, so it alone may have a y extent of 0.
        if (needSize && !Size3(p, pat, "size", part.size, part.shape == ShapeKind::Plane)) return false;
        if (!Vector3(p, pat, "rotation", part.rotation, false, -360, 360)) return false;
        if (!Int(p, pat, "material", part.material, 0, std::max(0, materialCount - 1), false)) return false;
        if (part.material >= materialCount) {
            Fail(engine::JoinJsonPath(pat, "material"), "no colour for material " + std::to_string(part.material));
            return false;
        }
        desc.parts.push_back(part);
        return true;
    };
    if (r->contains("parts")) {
        const json* parts = Array(*r, at, "parts");
        if (!parts) return false;
        if (parts->empty()) {
            Fail(engine::JoinJsonPath(at, "parts"), "must hold at least one part");
            return false;
        }
        for (size_t i = 0; i < parts->size(); ++i) {
            std::string pat = at + ".parts[" + std::to_string(i) + "]";
            if (!(*parts)[i].is_object()) {
                Fail(pat, "expected an object, got " + engine::DescribeJson((*parts)[i]));
                return false;
            }
            if (!readPart((*parts)[i], pat, true)) return false;
        }
    } else {
        // A single shape; its size may come from the object (a road, the ground) instead.
        if (!readPart(*r, at, r->contains("size"))) return false;
    }
    // The one place where out changes.
    out = std::move(desc);
    return true;
}

// Checks in order that there is text, that it parses and that its top level is an object. Each
// failure writes one line and gives nullopt, so a returned document can be searched by key without
// testing its type again.
std::optional<json> ParseContentDocument(engine::JsonReport& report, const char* file,
                                         const std::optional<std::string>& text) {
    if (!text) {
        report.Line(file, "cannot read the file; nothing of it is used");
        return std::nullopt;
    }
    engine::ParsedJson parsed = engine::ParseJson(*text);
    if (!parsed.ok()) {
        report.Line(file, parsed.error + "; nothing of it is used");
        return std::nullopt;
    }
    json doc = std::move(parsed.value);
    if (!doc.is_object()) {
        report.Line(file, "expected a JSON object, got " + engine::DescribeJson(doc) + "; nothing of it is used");
        return std::nullopt;
    }
    return doc;
}

// The label only replaces the key in messages; the lookup still uses the key. The result points
// into doc, so doc must outlive it and stay unmodified. An empty list is returned as a valid
// pointer, not as null.
const json* Section(engine::JsonReport& report, const char* file, const json& doc, const char* key, const char* label) {
    const std::string name = label ? label : key;
    auto it = doc.find(key);
    if (it == doc.end()) {
        report.Line(file, name + ": missing");
        return nullptr;
    }
    if (!it->is_array()) {
        report.Line(file, name + ": expected a list, got " + engine::DescribeJson(*it));
        return nullptr;
    }
    return &*it;
}

// Exactly max entries pass; one more refuses the whole list rather than cutting it short. A null
// from Section is passed on without a second report line. max must not be negative, since the cast
// would turn it into a huge limit.
const json* BoundedSection(engine::JsonReport& report, const char* file, const json& doc, const char* key, int max) {
    const json* list = Section(report, file, doc, key, nullptr);
    if (list && list->size() > static_cast<std::size_t>(max)) {
        report.Line(file, std::string(key) + ": " + std::to_string(list->size()) + " entries, more than " +
                              std::to_string(max) + "; nothing of it is used");
        return nullptr;
    }
    return list;
}

// Makes a message prefix, so ("cars", 2) gives "cars[2]: " with the separator included.
std::string ListWhere(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]: "; }

}  // namespace game::detail
