/*
 * Turns the texts of four JSON documents into one GameContent and judges whether its levels can be
 * finished. ParseGameContent first fills the heroes, vehicles and level numbers with defaults,
 * then reads the town, heroes, vehicles and levels; the town comes before the levels because a
 * level names a drop site of it. Field readers go through an Entry, which turns its first fault
 * into one line in a shared Report, so a bad entry is dropped or replaced while its neighbours
 * still load. The optional last stage runs geometry checks over the road network, water, buildings
 * and level poses and adds their lines to the same error list. The remaining functions answer
 * questions about loaded content, such as road distance, the vehicle for a level and the respawn
 * points.
 */
#include "game/gameplay/LevelContent.h"

#include "engine/core/Log.h"
#include "game/gameplay/CutSceneShots.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <queue>
#include <sstream>

namespace game {
namespace {

using engine::Vec2;
using engine::Vec3;
using nlohmann::json;

// The document names serve twice: LoadGameContent opens them inside the content directory, and
// error lines carry them as their prefix.
constexpr const char* kTownFile = "town.json";
constexpr const char* kHeroesFile = "heroes.json";
constexpr const char* kVehiclesFile = "vehicles.json";
constexpr const char* kLevelsFile = "levels.json";

// Default bound for positions on each axis, in both directions; Vector3 and Vector2 refuse values
// beyond it.
constexpr float kMaxCoordinate = 100000.0f;
constexpr float kMaxSize = 10000.0f;
// Largest horizontal distance, in metres, between a level's drop point and the drop site it names.
constexpr float kDropSiteReach = 10.0f;
constexpr float kSwitchSeconds = 2.0f;  // the fade while the player moves into the vehicle

// Collects the error lines of one load: each is logged at once and kept.
class Report {
public:
    // Keeps a reference, so the vector must outlive the Report. In ParseGameContent it is the
    // errors member of the content being built.
    explicit Report(std::vector<std::string>& lines) : lines_(lines) {}
    // Builds lines such as "Content town.json: buildings[2]: size: missing"; the part after the
    // file name comes from the caller.
    void Line(std::string_view file, std::string_view text) {
        std::string line = "Content " + std::string(file) + ": " + std::string(text);
        // Logged before the move below, which leaves `line` without a usable value.
        engine::Log::Error(line);
        lines_.push_back(std::move(line));
    }

private:
    std::vector<std::string>& lines_;
};

// Short JSON text of a bad value for an error line. The replace handler matters because the
// default one throws on invalid UTF-8. Text over 40 bytes is cut to 37 plus "...", so the result
// is at most 40 bytes long.
std::string Describe(const json& v) {
    std::string s = v.dump(-1, ' ', false, json::error_handler_t::replace);
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// Dotted field path for messages: "ground" and "size" give "ground.size", and an empty path gives
// the key alone.
std::string Join(std::string_view path, std::string_view key) {
    if (path.empty()) return std::string(key);
    return std::string(path) + "." + std::string(key);
}

// Ten significant digits without trailing zeros, so 2.0 prints as "2". A float widened to double
// can show its rounding error here: 0.1f prints as 0.1000000015, which is why computed lengths go
// through FormatCentimetres.
std::string FormatNumber(double v) {
    std::ostringstream out;
    out << std::setprecision(10) << v;
    return out.str();
}

// Metres rounded to the centimetre, for lengths computed in float.
std::string FormatCentimetres(float v) { return FormatNumber(std::round(static_cast<double>(v) * 100) / 100); }

// One entry of a document (a level, a building, a hero): its first fault is reported as one
// line, and the entry is marked failed; later faults of the same entry add no line.
class Entry {
public:
    // `where` is put in front of the message as it stands, so it must be empty or bring its own
    // separator, as in "level 3: ".
    Entry(Report& report, std::string file, std::string where)
        : report_(report), file_(std::move(file)), where_(std::move(where)) {}

    // Lets a caller tell a null result for an absent optional member from one caused by a fault.
    bool failed() const { return failed_; }

    // An empty `field` means the fault concerns the entry as a whole, so no field name is printed.
    void Fail(std::string_view field, std::string_view what) {
        if (failed_) return;
        failed_ = true;
        std::string text = where_;
        if (!field.empty()) text += std::string(field) + ": ";
        text += what;
        report_.Line(file_, text);
    }

    // The member `key` of `obj`, or nullptr (a "missing" fault when required).
    const json* Member(const json& obj, std::string_view path, std::string_view key, bool required = true,
                       std::string_view missingNote = {}) {
        // Once the entry has failed, every lookup gives nullptr, so the readers below return false
        // without touching their output. Callers can therefore chain reads and look at the outcome
        // once at the end.
        if (failed_) return nullptr;
        auto it = obj.find(std::string(key));
        if (it == obj.end()) {
            // A note that starts with ';' is attached directly, giving "missing; a plain default
            // car stands in"; other notes get a space first, giving "missing (child 0 of the level
            // root)".
            if (required)
                Fail(Join(path, key), "missing" + std::string(missingNote.empty() || missingNote[0] == ';' ? "" : " ") +
                                          std::string(missingNote));
            return nullptr;
        }
        // Points into the parsed document, so it is valid while that document lives unchanged.
        return &*it;
    }

    const json* Object(const json& obj, std::string_view path, std::string_view key, bool required = true,
                       std::string_view missingNote = {}) {
        // The result is nullptr for an absent optional member as well as for a fault; only the
        // fault marks the entry failed.
        const json* v = Member(obj, path, key, required, missingNote);
        if (v && !v->is_object()) {
            Fail(Join(path, key), "expected an object, got " + Describe(*v));
            return nullptr;
        }
        return v;
    }

    const json* Array(const json& obj, std::string_view path, std::string_view key, bool required = true) {
        const json* v = Member(obj, path, key, required);
        if (v && !v->is_array()) {
            Fail(Join(path, key), "expected a list, got " + Describe(*v));
            return nullptr;
        }
        return v;
    }

    // The scalar readers share one contract: true means that `out` was set or that an optional key
    // was absent and `out` keeps its former value; false means that the entry has failed. Limits
    // are inclusive.
    bool Number(const json& obj, std::string_view path, std::string_view key, float& out, double lo, double hi,
                bool required = true) {
        const json* v = Member(obj, path, key, required);
        // Member gave nothing: without a failure this is an absent optional key, which counts as
        // success and leaves the default in `out`.
        if (!v) return !failed_;
        if (!v->is_number()) {
            Fail(Join(path, key), "expected a number, got " + Describe(*v));
            return false;
        }
        double d = v->get<double>();
        // Checked in double before narrowing, so a value too large for float is refused instead of
        // being converted.
        if (!std::isfinite(d) || d < lo || d > hi) {
            Fail(Join(path, key), FormatNumber(d) + " outside " + FormatNumber(lo) + ".." + FormatNumber(hi));
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }

    bool Int(const json& obj, std::string_view path, std::string_view key, int& out, int lo, int hi,
             bool required = true) {
        const json* v = Member(obj, path, key, required);
        if (!v) return !failed_;
        // A number written with a fraction or an exponent is stored as floating point and refused
        // here, even 5.0.
        if (!v->is_number_integer()) {
            Fail(Join(path, key), "expected a whole number, got " + Describe(*v));
            return false;
        }
        // The parser stores non-negative integers as unsigned 64-bit. Capping at the long long
        // maximum before the cast keeps a huge value huge: 18446744073709551615 becomes
        // 9223372036854775807 and fails the range check, where a plain cast would give -1.
        long long n = v->is_number_unsigned() ? static_cast<long long>(std::min<std::uint64_t>(
                                                    v->get<std::uint64_t>(), std::numeric_limits<long long>::max()))
                                              : v->get<long long>();
        if (n < lo || n > hi) {
            Fail(Join(path, key), std::to_string(n) + " outside " + std::to_string(lo) + ".." + std::to_string(hi));
            return false;
        }
        out = static_cast<int>(n);
        return true;
    }

    // By default an empty text is a fault even for an optional key; leaving the key out is the way
    // to keep the default.
    bool String(const json& obj, std::string_view path, std::string_view key, std::string& out, bool required = true,
                bool allowEmpty = false) {
        const json* v = Member(obj, path, key, required);
        if (!v) return !failed_;
        if (!v->is_string()) {
            Fail(Join(path, key), "expected a text, got " + Describe(*v));
            return false;
        }
        if (!allowEmpty && v->get_ref<const std::string&>().empty()) {
            Fail(Join(path, key), "must not be empty");
            return false;
        }
        out = v->get<std::string>();
        return true;
    }

    // A text that must be one of `choices`.
    bool Choice(const json& obj, std::string_view path, std::string_view key, std::string& out,
                std::initializer_list<std::string_view> choices) {
        std::string s;
        // `s` is local, so `out` changes only after the text has matched one of the choices
        // exactly, including case.
        if (!String(obj, path, key, s)) return false;
        if (std::find(choices.begin(), choices.end(), s) == choices.end()) {
            std::string list;
            for (auto c : choices) list += (list.empty() ? "\"" : ", \"") + std::string(c) + "\"";
            Fail(Join(path, key), "expected one of " + list + ", got " + Describe(json(s)));
            return false;
        }
        out = s;
        return true;
    }

    // [n0, n1, ...] of exactly `count` numbers, each within ±limit (or 0..limit when positive).
    bool Numbers(const json& obj, std::string_view path, std::string_view key, float* out, size_t count,
                 std::string_view shape, float lo, float hi, bool required = true) {
        const json* v = Member(obj, path, key, required);
        if (!v) return !failed_;
        // The element test runs only when the value is a list of the right length, so the index
        // below stays in range and the later get<double> meets numbers only.
        bool ok = v->is_array() && v->size() == count;
        for (size_t i = 0; ok && i < count; ++i) ok = (*v)[i].is_number();
        if (!ok) {
            Fail(Join(path, key), "expected " + std::string(shape) + " numbers, got " + Describe(*v));
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            double d = (*v)[i].get<double>();
            if (!std::isfinite(d) || d < lo || d > hi) {
                Fail(Join(path, key), "entry " + std::to_string(i) + " is " + FormatNumber(d) + ", outside " +
                                          FormatNumber(lo) + ".." + FormatNumber(hi));
                return false;
            }
            // Entries are stored one at a time, so a range fault at entry 2 leaves entries 0 and 1
            // already written. Callers pass a local array and copy it on success.
            out[i] = static_cast<float>(d);
        }
        return true;
    }

    bool Vector3(const json& obj, std::string_view path, std::string_view key, Vec3& out, bool required = true,
                 float lo = -kMaxCoordinate, float hi = kMaxCoordinate) {
        // Seeded from `out` so that an absent optional key, for which Numbers returns true without
        // writing, copies the old values back unchanged.
        float v[3] = {out.x, out.y, out.z};
        if (!Numbers(obj, path, key, v, 3, "[x, y, z]", lo, hi, required)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }

    // Reads three extents of 0..kMaxSize and then refuses zeros. With allowFlat the height y may
    // be 0, which a plane needs. `out` already holds the refused extents when that second test
    // fails, so callers must discard the object on false.
    bool Size3(const json& obj, std::string_view path, std::string_view key, Vec3& out, bool allowFlat = false) {
        if (!Vector3(obj, path, key, out, true, 0, kMaxSize)) return false;
        bool flat = out.x <= 0 || out.z <= 0 || (!allowFlat && out.y <= 0);
        if (flat) {
            Fail(Join(path, key), "every extent must be above 0");
            return false;
        }
        return true;
    }

    bool Vector2(const json& obj, std::string_view path, std::string_view key, Vec2& out) {
        // May stay uninitialised because the key is required: a true result from Numbers means
        // both entries were filled.
        float v[2];
        if (!Numbers(obj, path, key, v, 2, "[x, z]", -kMaxCoordinate, kMaxCoordinate)) return false;
        out = {v[0], v[1]};
        return true;
    }

    // Takes the value itself rather than an object and a key, since colours also occur as list
    // elements that have no key. Three components get alpha 1, so [1, 0, 0] is read as {1, 0, 0,
    // 1}.
    bool ColorValue(const json& v, std::string_view field, Color& out) {
        bool ok = v.is_array() && (v.size() == 3 || v.size() == 4);
        // The number test stands first in the chain because get<double> throws on a text or a
        // list.
        for (size_t i = 0; ok && i < v.size(); ++i) ok = v[i].is_number() && v[i].get<double>() >= 0 && v[i].get<double>() <= 1;
        if (!ok) {
            Fail(field, "expected [r, g, b] or [r, g, b, a] numbers 0..1, got " + Describe(v));
            return false;
        }
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() == 4 ? v[3].get<float>() : 1.0f};
        return true;
    }

    bool PoseValue(const json& obj, std::string_view path, std::string_view key, Pose& out,
                   std::string_view missingNote = {}) {
        // The position is required. The rotation may be left out and then keeps the value already
        // in `out`; its angles are limited to -360..360.
        const json* p = Object(obj, path, key, true, missingNote);
        if (!p) return false;
        std::string at = Join(path, key);
        return Vector3(*p, at, "position", out.position) &&
               Vector3(*p, at, "rotation", out.rotation, false, -360, 360);
    }

    // A render description; `colorsKey` names the colour list, whose entries start at material
    // slot `reservedSlots` (a hero's first two slots are its mat1 pair).
    bool Render(const json& obj, std::string_view path, std::string_view key, RenderDesc& out,
                std::string_view colorsKey = "colors", int reservedSlots = 0) {
        const json* r = Object(obj, path, key);
        if (!r) return false;
        std::string at = Join(path, key);
        // Filled locally and moved to `out` at the end, so a fault in a later part leaves the
        // caller's description as it was.
        RenderDesc desc;
        const json* colors = Array(*r, at, colorsKey);
        if (!colors) return false;
        // With reserved slots an empty list is fine, because the caller supplies those colours
        // itself and material 0 will exist.
        if (colors->empty() && reservedSlots == 0) {
            Fail(Join(at, colorsKey), "must hold at least one colour");
            return false;
        }
        for (size_t i = 0; i < colors->size(); ++i) {
            Color c;
            if (!ColorValue((*colors)[i], Join(at, colorsKey) + "[" + std::to_string(i) + "]", c)) return false;
            desc.colors.push_back(c);
        }
        // Parts may refer to the reserved slots too. A hero has 2 of them, so one extra colour
        // makes 3 materials, numbered 0 to 2, and the extra colour is material 2. desc.colors
        // holds only the listed colours; the caller has to put the reserved ones in front.
        const int materialCount = reservedSlots + static_cast<int>(desc.colors.size());
        // Shared by both layouts: an element of "parts" must give a size, while a description that
        // is itself a single shape may omit it.
        auto readPart = [&](const json& p, const std::string& pat, bool needSize) {
            RenderPart part;
            if (!String(p, pat, "name", part.name, false)) return false;
            std::string shape;
            if (!Choice(p, pat, "shape", shape, {"box", "sphere", "cylinder", "capsule", "plane"})) return false;
            part.shape = shape == "box"        ? ShapeKind::Box
                         : shape == "sphere"   ? ShapeKind::Sphere
                         : shape == "cylinder" ? ShapeKind::Cylinder
                         : shape == "capsule"  ? ShapeKind::Capsule
                                               : ShapeKind::Plane;
            if (!Vector3(p, pat, "offset", part.offset, false)) return false;
            if (needSize && !Size3(p, pat, "size", part.size, part.shape == ShapeKind::Plane)) return false;
            if (!Vector3(p, pat, "rotation", part.rotation, false, -360, 360)) return false;
            if (!Int(p, pat, "material", part.material, 0, std::max(0, materialCount - 1), false)) return false;
            // The range given to Int covers only a number that is present. This test also covers
            // the default that remains in `part` when "material" is left out.
            if (part.material >= materialCount) {
                Fail(Join(pat, "material"), "no colour for material " + std::to_string(part.material));
                return false;
            }
            desc.parts.push_back(part);
            return true;
        };
        // The presence of "parts" selects the layout. When it is there, a "shape" next to it is
        // not read.
        if (r->contains("parts")) {
            const json* parts = Array(*r, at, "parts");
            if (!parts) return false;
            if (parts->empty()) {
                Fail(Join(at, "parts"), "must hold at least one part");
                return false;
            }
            for (size_t i = 0; i < parts->size(); ++i) {
                std::string pat = at + ".parts[" + std::to_string(i) + "]";
                if (!(*parts)[i].is_object()) {
                    Fail(pat, "expected an object, got " + Describe((*parts)[i]));
                    return false;
                }
                if (!readPart((*parts)[i], pat, true)) return false;
            }
        } else {
            // A single shape; its size may come from the object (a road, the ground) instead.
            if (!readPart(*r, at, r->contains("size"))) return false;
        }
        // Reached only when the colours and the parts were accepted, so `out` never receives half
        // a description.
        out = std::move(desc);
        return true;
    }

private:
    // Shared by the entries of one load, which is how their lines end up in one list in the order
    // of discovery.
    Report& report_;
    std::string file_;
    std::string where_;
    bool failed_ = false;
};

// Parses a document; nullopt after one line saying why.
std::optional<json> ParseDocument(Report& report, const char* file, const std::optional<std::string>& text) {
    // No text means that the caller could not read the file. An empty text is different: it goes
    // on to the parser and is reported as bad JSON.
    if (!text) {
        report.Line(file, "cannot read the file; nothing of it is used");
        return std::nullopt;
    }
    json doc;
    try {
        doc = json::parse(*text);
    } catch (const json::parse_error& e) {
        // This handler must come before the general one, since parse_error derives from
        // std::exception; only parse_error carries the byte position.
        report.Line(file, "bad JSON at byte " + std::to_string(e.byte) + "; nothing of it is used");
        return std::nullopt;
    } catch (const std::exception&) {
        // Other failures of the parser land here, for example a number too large for a double,
        // which the library reports as out_of_range.
        report.Line(file, "bad JSON; nothing of it is used");
        return std::nullopt;
    }
    // Valid JSON may be a bare list or number. Later lookups by key assume an object, so the
    // document is refused as a whole.
    if (!doc.is_object()) {
        report.Line(file, "expected a JSON object, got " + Describe(doc) + "; nothing of it is used");
        return std::nullopt;
    }
    return doc;
}

// A top-level list of a document: missing or not a list is one line and an empty list.
const json* Section(Report& report, const char* file, const json& doc, const char* key, const char* label) {
    // The label gives nested lists their full path in messages: the key "nodes" inside "roads" is
    // reported as "roads.nodes".
    const std::string name = label ? label : key;
    auto it = doc.find(key);
    if (it == doc.end()) {
        report.Line(file, name + ": missing");
        return nullptr;
    }
    if (!it->is_array()) {
        report.Line(file, name + ": expected a list, got " + Describe(*it));
        return nullptr;
    }
    return &*it;
}

// Prefix for an Entry, zero-based like the JSON list: ("water", 2) gives "water[2]: ".
std::string ListWhere(const char* list, size_t i) { return std::string(list) + "[" + std::to_string(i) + "]: "; }

// Reads the fields shared by buildings, water and landing markers. The chain stops at the first
// fault and may leave `box` half filled, so callers store it only after a true result.
bool ReadBox(Entry& e, const json& item, BoxVolume& box) {
    return e.String(item, "", "name", box.name) && e.Vector3(item, "", "position", box.position) &&
           e.Size3(item, "", "size", box.size) && e.Render(item, "", "render", box.render);
}

// Calls `read(entry, item, index)` for each entry of a top-level list, each with its own Entry.
template <typename Read>
void EachEntry(Report& report, const char* file, const json& doc, const char* key, Read read,
               const char* label = nullptr) {
    const json* list = Section(report, file, doc, key, label);
    if (!list) return;
    for (size_t i = 0; i < list->size(); ++i) {
        // A new Entry for each item keeps the failed state from spreading: a fault in item 3
        // neither silences nor skips item 4.
        Entry e(report, file, ListWhere(label ? label : key, i));
        const json& item = (*list)[i];
        if (!item.is_object()) {
            // `read` is never called for such an item, so the callbacks may take for granted that
            // they get an object.
            e.Fail("", "expected an object, got " + Describe(item) + "; left out");
            continue;
        }
        read(e, item, i);
    }
}

// Reads the town in independent pieces. Each block has its own Entry, so a fault in the bounds
// does not stop the flight height or the ground from being read or reported. A piece that cannot
// be read keeps the value `town` came with.
void ParseTown(Report& report, const json& doc, TownData& town) {
    {
        Entry e(report, kTownFile, "");
        if (const json* b = e.Object(doc, "", "bounds")) {
            // "max" is read only after a good "min". Vec2 holds x and z here, so boundsMin.y is
            // the southern or northern limit on the z axis, not a height.
            if (e.Vector2(*b, "bounds", "min", town.boundsMin)) e.Vector2(*b, "bounds", "max", town.boundsMax);
            if (!e.failed() && (town.boundsMin.x >= town.boundsMax.x || town.boundsMin.y >= town.boundsMax.y))
                e.Fail("bounds", "min must lie below max");
        }
    }
    {
        Entry e(report, kTownFile, "");
        e.Number(doc, "", "maxFlightHeight", town.maxFlightHeight, 1, kMaxSize);
    }
    {
        Entry e(report, kTownFile, "");
        if (const json* g = e.Object(doc, "", "ground")) {
            float size[2];
            // Read into a local pair first, so groundSize changes only when both numbers are good.
            // The limit is ten times kMaxSize.
            if (e.Numbers(*g, "ground", "size", size, 2, "[x, z]", 1, kMaxSize * 10)) town.groundSize = {size[0], size[1]};
            e.Render(*g, "ground", "render", town.groundRender);
        }
    }

    // Roads: nodes by id, segments between them.
    {
        Entry e(report, kTownFile, "");
        const json* roads = e.Object(doc, "", "roads");
        // A fault in the road's look does not lose the network, because nodes and segments below
        // report through entries of their own.
        if (roads) e.Render(*roads, "roads", "render", town.roads.render);
        if (roads) {
            // Maps a node id to its index in town.roads.nodes. Only accepted nodes enter it, and
            // it must be complete before the segments are read, since they are resolved through
            // it.
            std::map<std::string, int> ids;
            EachEntry(report, kTownFile, *roads, "nodes", [&](Entry& ne, const json& item, size_t) {
                RoadNode node;
                if (!ne.String(item, "", "id", node.id) || !ne.Vector3(item, "", "position", node.position)) return;
                // The first node with an id wins. Replacing it instead would leave two nodes in
                // the list under one id.
                if (ids.count(node.id)) {
                    ne.Fail("id", "\"" + node.id + "\" used twice; left out");
                    return;
                }
                // The index is the list's size before the push, so these two statements must keep
                // their order.
                ids[node.id] = static_cast<int>(town.roads.nodes.size());
                town.roads.nodes.push_back(node);
            }, "roads.nodes");
            EachEntry(report, kTownFile, *roads, "segments", [&](Entry& se, const json& item, size_t) {
                RoadSegment seg;
                std::string from, to;
                if (!se.String(item, "", "from", from) || !se.String(item, "", "to", to) ||
                    !se.Number(item, "", "width", seg.width, 1, 100) ||
                    !se.Number(item, "", "deckHeight", seg.deckHeight, 0, 100, false))
                    return;
                // Resolves both ends by the same steps; each tuple holds the field name for the
                // message, the id text and the index to fill. Returning from inside the loop drops
                // the segment.
                for (auto [field, id, slot] : {std::tuple{"from", &from, &seg.from}, std::tuple{"to", &to, &seg.to}}) {
                    auto it = ids.find(*id);
                    if (it == ids.end()) {
                        se.Fail(field, "\"" + *id + "\" is no road node; left out");
                        return;
                    }
                    *slot = it->second;
                }
                // Catches one node used for both ends. Two different nodes at the same spot still
                // pass, so the geometry code has to cope with zero length.
                if (seg.from == seg.to) {
                    se.Fail("to", "the segment starts and ends at \"" + from + "\"; left out");
                    return;
                }
                // From here on `from` and `to` are valid, distinct node indices. The geometry
                // functions index the node list with them without checking.
                town.roads.segments.push_back(seg);
            }, "roads.segments");
        }
    }

    EachEntry(report, kTownFile, doc, "buildings", [&](Entry& e, const json& item, size_t) {
        BoxVolume b;
        if (ReadBox(e, item, b)) town.buildings.push_back(std::move(b));
    });
    EachEntry(report, kTownFile, doc, "water", [&](Entry& e, const json& item, size_t) {
        WaterVolume w;
        // ReadBox fills the part that water shares with a plain box; the two texts after it must
        // match their choices exactly. A fault in any field drops the whole volume.
        if (ReadBox(e, item, w) && e.Choice(item, "", "kind", w.kind, {"river", "harbour"}) &&
            e.Choice(item, "", "layer", w.layer, {"Liquid"}))
            town.water.push_back(std::move(w));
    });
    EachEntry(report, kTownFile, doc, "landingMarkers", [&](Entry& e, const json& item, size_t) {
        LandingMarker m;
        if (ReadBox(e, item, m) && e.Choice(item, "", "layer", m.layer, {"GreenCP"}))
            town.landingMarkers.push_back(std::move(m));
    });
    EachEntry(report, kTownFile, doc, "dropSites", [&](Entry& e, const json& item, size_t) {
        DropSite s;
        if (!e.String(item, "", "name", s.name) || !e.Choice(item, "", "kind", s.kind, {"hospital", "safePlace"}) ||
            !e.Vector3(item, "", "position", s.position))
            return;
        // Levels refer to drop sites by name and FindDropSite returns the first match, so a second
        // site of the same name could not be reached.
        if (town.FindDropSite(s.name)) {
            e.Fail("name", "\"" + s.name + "\" used twice; left out");
            return;
        }
        town.dropSites.push_back(std::move(s));
    });
    EachEntry(report, kTownFile, doc, "respawnPoints", [&](Entry& e, const json& item, size_t) {
        Pose p;
        if (e.Vector3(item, "", "position", p.position) &&
            e.Vector3(item, "", "rotation", p.rotation, false, -360, 360))
            town.respawnPoints.push_back(p);
    });
    // Section has already reported an absent key, so this line is for a key that is present but
    // gave no usable point. RespawnPointsFor then falls back to the level's start poses.
    if (doc.contains("respawnPoints") && town.respawnPoints.empty())
        report.Line(kTownFile, "respawnPoints: empty; a fall into water respawns at the level's own start points");
    EachEntry(report, kTownFile, doc, "props", [&](Entry& e, const json& item, size_t) {
        Prop p;
        if (!e.String(item, "", "name", p.name) || !e.Vector3(item, "", "position", p.pose.position) ||
            !e.Vector3(item, "", "rotation", p.pose.rotation, false, -360, 360))
            return;
        // Without "levels" the list stays empty. A value that is not a list also gives nullptr,
        // but then the entry has failed, so the Render call below returns false and the prop is
        // dropped.
        if (const json* levels = e.Array(item, "", "levels", false)) {
            for (size_t i = 0; i < levels->size(); ++i) {
                const json& n = (*levels)[i];
                // The type test must come first, since get<long long> throws on a text and would
                // truncate a fraction.
                if (!n.is_number_integer() || n.get<long long>() < 1 || n.get<long long>() > kContentLevelCount) {
                    e.Fail("levels[" + std::to_string(i) + "]", "expected a level number 1..20, got " + Describe(n));
                    return;
                }
                p.levels.push_back(n.get<int>());
            }
        }
        if (e.Render(item, "", "render", p.render)) town.props.push_back(std::move(p));
    });
}

HeroData DefaultHero(int index) {
    HeroData h;
    h.index = index;
    h.render.parts = {RenderPart{"body", ShapeKind::Capsule, {0, 0.95f, 0}, {0.5f, 1.9f, 0.4f}, {}, 0},
                      RenderPart{"trim", ShapeKind::Box, {0, 1.3f, 0.2f}, {0.3f, 0.3f, 0.05f}, {}, 1}};
    return h;
}

VehicleData DefaultVehicle(int index) {
    VehicleData v;
    v.index = index;
    v.render.parts = {RenderPart{"body", ShapeKind::Box, {0, 0.75f, 0}, v.size, {}, 0}};
    v.render.colors = {Color{0.8f, 0.8f, 0.8f, 1}};
    return v;
}

// Reads the shared materials first, then the heroes, then gives each hero its final colour list.
// The last loop needs both lists complete, because a hero's first two colours are looked up in
// mat1 by hero index.
void ParseHeroes(Report& report, const json& doc, GameContent& content) {
    EachEntry(report, kHeroesFile, doc, "mat1", [&](Entry& e, const json& item, size_t) {
        NamedMaterial m;
        // A missing colour marks the entry failed here, so the String call below returns false and
        // the pointer is not used.
        const json* c = e.Member(item, "", "color");
        if (e.String(item, "", "name", m.name) && c && e.ColorValue(*c, "color", m.color))
            content.mat1.push_back(m);
    });
    if (content.mat1.size() < static_cast<size_t>(kMat1Count))
        report.Line(kHeroesFile, "mat1: " + std::to_string(content.mat1.size()) + " usable entries, expected " +
                                     std::to_string(kMat1Count) +
                                     "; a hero without its second material wears its first one twice");

    // Holds each hero's own extra colours until the last loop, which rebuilds the colour list with
    // the mat1 pair in front of them.
    std::array<std::vector<Color>, kContentHeroCount> extras;
    std::array<bool, kContentHeroCount> seen{};
    EachEntry(report, kHeroesFile, doc, "heroes", [&](Entry& e, const json& item, size_t) {
        HeroData h;
        if (!e.Int(item, "", "index", h.index, 0, kContentHeroCount - 1)) return;
        if (seen[h.index]) {
            e.Fail("index", std::to_string(h.index) + " listed again; left out");
            return;
        }
        // Marked before the other fields are read. A faulty hero is then not reported as missing
        // as well, and a second entry for the same index is refused even if the first was bad.
        seen[h.index] = true;
        content.heroes[h.index].index = h.index;
        if (!e.String(item, "", "name", h.name) || !e.String(item, "", "displayName", h.displayName) ||
            !e.Int(item, "", "price", h.price, 0, 100000000) || !e.Number(item, "", "flySpeed", h.flySpeed, 0.1, 1000) ||
            !e.Number(item, "", "height", h.height, 0.1, 100) ||
            !e.Render(item, "", "render", h.render, "extraColors", 2)) {
            // Of a faulty entry only the name is kept; the last loop puts it on the default hero.
            content.heroes[h.index].name = h.name;
            return;
        }
        // Copied before the move below empties `h`.
        extras[h.index] = h.render.colors;
        h.usable = true;
        content.heroes[h.index] = std::move(h);
    });
    for (int c = 0; c < kContentHeroCount; ++c) {
        if (!seen[c])
            report.Line(kHeroesFile, "hero " + std::to_string(c) + ": missing; the default look is used");
        HeroData& h = content.heroes[c];
        // Rebuilt from the defaults so that nothing but the name survives from an entry that did
        // not load.
        if (!h.usable) {
            HeroData d = DefaultHero(c);
            d.name = h.name;
            h = d;
        }
        const Color fallback{0.6f, 0.6f, 0.6f, 1};
        const size_t n = content.mat1.size();
        // Hero c takes mat1[c] and mat1[c + 4]: hero 2 gets entries 2 and 6. With 8 usable entries
        // hero 4 finds no entry 8 and uses entry 4 twice; with none at all both colours are grey.
        Color first = static_cast<size_t>(c) < n ? content.mat1[c].color : fallback;
        Color second = static_cast<size_t>(c + 4) < n ? content.mat1[c + 4].color : first;
        // The pair fills materials 0 and 1 and the extras follow from 2. Render checked the part
        // materials against this layout when it was told of 2 reserved slots, so the order must
        // not change.
        h.render.colors = {first, second};
        h.render.colors.insert(h.render.colors.end(), extras[c].begin(), extras[c].end());
    }
}

// Used for numbered vehicles and the ambulance alike. On false `v` may be half filled and must be
// dropped.
bool ReadVehicle(Entry& e, const json& item, VehicleData& v) {
    return e.String(item, "", "name", v.name) && e.Size3(item, "", "size", v.size) &&
           e.Number(item, "", "mass", v.mass, 1, 1000000) && e.Number(item, "", "topSpeed", v.topSpeed, 0.1, 200) &&
           e.Render(item, "", "render", v.render);
}

// Reads the numbered vehicles and then the ambulance. A slot without a usable vehicle keeps its
// default box, and VehicleFor hands out the ambulance in its place.
void ParseVehicles(Report& report, const json& doc, GameContent& content) {
    std::array<bool, kContentHeroCount> seen{};
    EachEntry(report, kVehiclesFile, doc, "vehicles", [&](Entry& e, const json& item, size_t) {
        VehicleData v;
        if (!e.Int(item, "", "index", v.index, 0, kContentHeroCount - 1)) return;
        if (seen[v.index]) {
            e.Fail("index", std::to_string(v.index) + " listed again; left out");
            return;
        }
        // Set before the remaining fields are read, so a faulty vehicle gives its own fault line
        // and not a second one saying it is missing.
        seen[v.index] = true;
        if (!ReadVehicle(e, item, v)) return;
        v.usable = true;
        content.vehicles[v.index] = std::move(v);
    });
    for (int c = 0; c < kContentHeroCount; ++c)
        if (!seen[c])
            report.Line(kVehiclesFile, "vehicle " + std::to_string(c) + ": missing; character " + std::to_string(c) +
                                           " drives the ambulance");
    // Two entries are at work: this one reports a missing or mistyped "ambulance" member, and the
    // inner one prefixes faults of its fields with "ambulance: ". After a fault in either, the
    // default ambulance set by ParseGameContent stays.
    Entry e(report, kVehiclesFile, "");
    if (const json* a = e.Object(doc, "", "ambulance", true, "; a plain default car stands in")) {
        Entry ae(report, kVehiclesFile, "ambulance: ");
        VehicleData v;
        if (ReadVehicle(ae, *a, v)) {
            v.usable = true;
            content.ambulance = std::move(v);
        }
    }
}

// `length` is the scene's duration in seconds and the upper limit for key times and activations,
// so it must have been read before. `out` is assigned only when the whole scene is good.
bool ReadCutScene(Entry& e, const json& level, const char* key, float length, CutSceneData& out) {
    const json* cs = e.Object(level, "", key);
    if (!cs) return false;
    CutSceneData data;
    const json* tracks = e.Array(*cs, key, "tracks");
    if (!tracks) return false;
    for (size_t t = 0; t < tracks->size(); ++t) {
        std::string at = std::string(key) + ".tracks[" + std::to_string(t) + "]";
        const json& tr = (*tracks)[t];
        if (!tr.is_object()) {
            e.Fail(at, "expected an object, got " + Describe(tr));
            return false;
        }
        CutSceneTrack track;
        if (!e.Choice(tr, at, "target", track.target, {"camera", "actor"})) return false;
        const json* keys = e.Array(tr, at, "keys");
        if (!keys) return false;
        if (keys->empty()) {
            e.Fail(Join(at, "keys"), "must hold at least one key");
            return false;
        }
        for (size_t k = 0; k < keys->size(); ++k) {
            std::string kat = at + ".keys[" + std::to_string(k) + "]";
            const json& kj = (*keys)[k];
            if (!kj.is_object()) {
                e.Fail(kat, "expected an object, got " + Describe(kj));
                return false;
            }
            CutSceneKey key;
            if (!e.Number(kj, kat, "time", key.time, 0, length) || !e.Vector3(kj, kat, "position", key.position) ||
                !e.Vector3(kj, kat, "rotation", key.rotation, false, -360, 360))
                return false;
            // Times may repeat but not go back: 0, 1.5, 1.5, 3 is accepted, 0, 2, 1 is not. Each
            // key needs comparing only with the one before it, since those before are already in
            // order.
            if (!track.keys.empty() && key.time < track.keys.back().time) {
                e.Fail(Join(kat, "time"), "keys must be in time order");
                return false;
            }
            track.keys.push_back(key);
        }
        data.tracks.push_back(std::move(track));
    }
    // Activations may be left out. Each one needs an object name and a start and end within the
    // scene; an end equal to its start is accepted.
    if (const json* acts = e.Array(*cs, key, "activations", false)) {
        for (size_t i = 0; i < acts->size(); ++i) {
            std::string at = std::string(key) + ".activations[" + std::to_string(i) + "]";
            const json& aj = (*acts)[i];
            if (!aj.is_object()) {
                e.Fail(at, "expected an object, got " + Describe(aj));
                return false;
            }
            CutSceneActivation a;
            if (!e.String(aj, at, "object", a.object) || !e.Number(aj, at, "start", a.start, 0, length) ||
                !e.Number(aj, at, "end", a.end, 0, length))
                return false;
            if (a.end < a.start) {
                e.Fail(Join(at, "end"), "ends before it starts");
                return false;
            }
            data.activations.push_back(a);
        }
    }
    // Needed for "activations" of the wrong type: Array then returns nullptr just as for an absent
    // key, and only the failed state tells them apart.
    if (e.failed()) return false;
    out = std::move(data);
    return true;
}

// Fills `level` field by field and returns true only if nothing failed; after false the contents
// are partial and the caller replaces them. `town` is nullptr when the town document could not be
// used.
bool ReadLevel(Entry& e, const json& item, const TownData* town, LevelData& level) {
    if (!e.PoseValue(item, "", "heroStart", level.heroStart, "(child 0 of the level root)") ||
        !e.PoseValue(item, "", "vehicleStart", level.vehicleStart, "(child 1 of the level root)"))
        return false;
    // There is no else branch: a missing "pickUp" marks the entry failed, and the reads after it
    // then return false by themselves.
    if (const json* p = e.Object(item, "", "pickUp")) {
        if (!e.Choice(*p, "pickUp", "tag", level.pickUp.tag, {"PikUpChild", "AmbulancePickPoint"}) ||
            !e.Vector3(*p, "pickUp", "position", level.pickUp.pose.position) ||
            !e.Vector3(*p, "pickUp", "rotation", level.pickUp.pose.rotation, false, -360, 360) ||
            !e.Size3(*p, "pickUp", "size", level.pickUp.size) || !e.Render(*p, "pickUp", "render", level.pickUp.render))
            return false;
    }
    if (const json* d = e.Object(item, "", "dropPoint")) {
        if (!e.Choice(*d, "dropPoint", "tag", level.dropPoint.tag, {"DropPoint"}) ||
            !e.String(*d, "dropPoint", "site", level.dropPoint.site) ||
            !e.Vector3(*d, "dropPoint", "position", level.dropPoint.pose.position) ||
            !e.Vector3(*d, "dropPoint", "rotation", level.dropPoint.pose.rotation, false, -360, 360) ||
            !e.Size3(*d, "dropPoint", "size", level.dropPoint.size) ||
            !e.Render(*d, "dropPoint", "render", level.dropPoint.render))
            return false;
        // Skipped without a town, since otherwise one unreadable town document would make every
        // level with a drop point unusable.
        if (town && !town->FindDropSite(level.dropPoint.site)) {
            e.Fail("dropPoint.site", "\"" + level.dropPoint.site + "\" is no drop site of town.json");
            return false;
        }
    }
    // The mission text must be present but may be empty. The two durations are read before the cut
    // scenes because they limit the times inside them.
    if (!e.String(item, "", "missionText", level.missionText, true, true) ||
        !e.Number(item, "", "firstCutSceneTime", level.firstCutSceneTime, 0.1, 120) ||
        !e.Number(item, "", "lastCutSceneTime", level.lastCutSceneTime, 0.1, 120))
        return false;
    if (!ReadCutScene(e, item, "firstCutScene", level.firstCutSceneTime, level.firstCutScene) ||
        !ReadCutScene(e, item, "lastCutScene", level.lastCutSceneTime, level.lastCutScene))
        return false;
    // The completion count-up starts at rewardCash - 30, so a reward below 30 would count from
    // below zero.
    return e.Int(item, "", "rewardCash", level.rewardCash, 30, 100000000) &&
           e.Int(item, "", "maxPikAndDrops", level.maxPikAndDrops, 1, 1000) &&
           e.Number(item, "", "gameTimer", level.gameTimer, 1, 3600) && !e.failed();
}

// Places each level by its "level" number rather than by its position in the list, so the list may
// be in any order.
void ParseLevels(Report& report, const json& doc, const TownData* town, GameContent& content) {
    std::array<bool, kContentLevelCount> seen{};
    EachEntry(report, kLevelsFile, doc, "levels", [&](Entry& e, const json& item, size_t) {
        int number = 0;
        // Accepts the full int range so that a number such as 0 or 99 reaches the test below and
        // gets the message that the entry is ignored.
        if (!e.Int(item, "", "level", number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) return;
        if (number < 1 || number > kContentLevelCount) {
            e.Fail("level", std::to_string(number) + " outside 1..20; entry ignored");
            return;
        }
        if (seen[number - 1]) {
            e.Fail("level", std::to_string(number) + " listed again; entry ignored");
            return;
        }
        // Set even if the level then fails to load, so it is neither reported as missing nor
        // replaced by a later entry of the same number.
        seen[number - 1] = true;
        // From here faults are reported under the level number, as "level 7: ...", instead of the
        // position in the list.
        Entry le(report, kLevelsFile, "level " + std::to_string(number) + ": ");
        LevelData level;
        level.number = number;
        level.usable = ReadLevel(le, item, town, level);
        if (!level.usable) {
            // Discards the partly read fields, so an unusable level holds its number and defaults
            // only.
            LevelData blank;
            blank.number = number;
            level = blank;
        }
        content.levels[number - 1] = std::move(level);
    });
    for (int n = 1; n <= kContentLevelCount; ++n) {
        if (seen[n - 1]) continue;
        content.levels[n - 1].number = n;
        report.Line(kLevelsFile, "level " + std::to_string(n) + ": missing; the level cannot be played");
    }
}

// ---- geometry of the completability check

float DistanceXZ(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Nearest point of a road segment's centre line to some point, seen from above. The defaults mean
// that no segment was found.
struct Projection {
    float distance = std::numeric_limits<float>::infinity();  // from the segment's centre line
    float t = 0;                                               // 0 at `from`, 1 at `to`
    int segment = -1;
};

// Works in x and z only. With a segment from (0, 0) to (10, 0), the point (4, 3) gives t = 40 /
// 100 = 0.4 and distance 3; the point (14, 3) gives 1.4, clamped to 1, and distance 5 from the
// end.
Projection Project(const TownData& town, int s, Vec3 p) {
    const RoadSegment& seg = town.roads.segments[s];
    Vec3 a = town.roads.nodes[seg.from].position, b = town.roads.nodes[seg.to].position;
    float dx = b.x - a.x, dz = b.z - a.z;
    float len2 = dx * dx + dz * dz;
    // Two nodes at the same spot give len2 = 0; t = 0 then avoids the division and measures from
    // the `from` node.
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
    Vec3 q{a.x + t * dx, 0, a.z + t * dz};
    return {DistanceXZ(p, q), t, s};
}

// The segment whose carriageway edge is nearest to p (negative distances: on it).
Projection NearestRoad(const TownData& town, Vec3 p, float* edgeDistance = nullptr) {
    // With no segments this is returned as it is, with segment -1, so callers that index with the
    // result must test for an empty network first.
    Projection best;
    float bestEdge = std::numeric_limits<float>::infinity();
    for (int s = 0; s < static_cast<int>(town.roads.segments.size()); ++s) {
        Projection pr = Project(town, s, p);
        // Compares carriageway edges, not centre lines: a road 10 m wide with its centre 6 m away
        // (edge at 1 m) beats one 2 m wide with its centre 3 m away (edge at 2 m).
        float edge = pr.distance - town.roads.segments[s].width / 2;
        if (edge < bestEdge) {
            bestEdge = edge;
            best = pr;
        }
    }
    if (edgeDistance) *edgeDistance = bestEdge;
    return best;
}

// Labels each node so that two nodes have equal labels exactly when roads connect them, using
// union-find. With segments 0-1 and 2-3 the result is {1, 1, 3, 3}. The label is just some node of
// the group and has no other meaning.
std::vector<int> RoadComponents(const TownData& town) {
    std::vector<int> parent(town.roads.nodes.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    // Follows parents to the root, which is its own parent, and shortens the path on the way so
    // that later lookups are quicker.
    auto find = [&](int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    for (const RoadSegment& s : town.roads.segments) parent[find(s.from)] = find(s.to);
    // Flattens the tree: before this pass a node may still point to an intermediate parent, and
    // comparing entries directly would be wrong.
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = find(static_cast<int>(i));
    return parent;
}

// Horizontal length between the end nodes; a ramp's climb is not included.
float SegmentLength(const TownData& town, const RoadSegment& s) {
    return DistanceXZ(town.roads.nodes[s.from].position, town.roads.nodes[s.to].position);
}

// Smallest horizontal gap between a road segment's carriageway and a box (0 when they overlap).
float RoadToBoxGap(const TownData& town, const RoadSegment& s, const BoxVolume& box) {
    // Walks the centre line in steps of at most 0.5 m and keeps the smallest distance to the box
    // seen from above. The closest spot may fall between two samples, so the gap can come out
    // slightly too large. Heights play no part.
    Vec3 a = town.roads.nodes[s.from].position, b = town.roads.nodes[s.to].position;
    float len = DistanceXZ(a, b);
    // A length of 10.2 m gives 21 steps. The minimum of 1 keeps a zero-length segment from
    // dividing 0 by 0 below.
    int steps = std::max(1, static_cast<int>(std::ceil(len / 0.5f)));
    float hx = box.size.x / 2, hz = box.size.z / 2;
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        float x = a.x + (b.x - a.x) * t, z = a.z + (b.z - a.z) * t;
        // Distance beyond the box's half extent on this axis, 0 while within it. With 3 in x and 4
        // in z the sample is 5 m from the corner; on a road 8 m wide the gap is then 5 - 4 = 1 m.
        float dx = std::max(0.0f, std::fabs(x - box.position.x) - hx);
        float dz = std::max(0.0f, std::fabs(z - box.position.z) - hz);
        best = std::min(best, std::hypot(dx, dz));
    }
    return std::max(0.0f, best - s.width / 2);
}

// Returns the first box that contains p, as a pointer into `boxes`, or nullptr. A point on a face
// is not inside.
const BoxVolume* InsideAny(const std::vector<BoxVolume>& boxes, Vec3 p) {
    for (const BoxVolume& b : boxes)
        if (b.ContainsStrictly(p)) return &b;
    return nullptr;
}

const WaterVolume* InsideWater(const TownData& town, Vec3 p) {
    for (const WaterVolume& w : town.water)
        if (w.ContainsStrictly(p)) return &w;
    return nullptr;
}

// The limits belong to the town, and the bounds' y is compared with p.z. Height is not looked at;
// OpenAirProblem tests it separately.
bool InBounds(const TownData& town, Vec3 p) {
    return p.x >= town.boundsMin.x && p.x <= town.boundsMax.x && p.z >= town.boundsMin.y && p.z <= town.boundsMax.y;
}

// Why a flying hero cannot be at p, or "".
std::string OpenAirProblem(const TownData& town, Vec3 p) {
    // The order of the tests decides which reason is given when several apply, since only the
    // first is returned.
    if (!InBounds(town, p)) return "outside the town";
    if (p.y > town.maxFlightHeight) return "above the highest a hero can fly";
    if (const BoxVolume* b = InsideAny(town.buildings, p)) return "inside building \"" + b->name + "\"";
    if (const WaterVolume* w = InsideWater(town, p)) return "in the water of \"" + w->name + "\"";
    return "";
}

// Like ListWhere but with the entry's name, for checks on data already loaded: "water[0] (name):
// ". The index counts accepted entries, so it can be lower than the index in the document when
// some were left out.
std::string Where(const char* list, size_t i, const std::string& name) {
    return std::string(list) + "[" + std::to_string(i) + "]" + (name.empty() ? "" : " (" + name + ")") + ": ";
}

}  // namespace

// Height of a segment's surface at one of its nodes. A positive deckHeight overrides the node
// heights and makes the whole segment level; otherwise the node's own height counts. An index
// outside the node list gives 0.
float RoadEndHeight(const RoadNetwork& roads, const RoadSegment& s, int node) {
    if (s.deckHeight > 0) return s.deckHeight;
    if (node < 0 || static_cast<size_t>(node) >= roads.nodes.size()) return 0;
    return roads.nodes[static_cast<size_t>(node)].position.y;
}

// True when the ends differ by more than a millimetre. A segment with a positive deckHeight is
// never a ramp, because both ends then return that same height.
bool IsRamp(const RoadNetwork& roads, const RoadSegment& s) {
    return std::fabs(RoadEndHeight(roads, s, s.from) - RoadEndHeight(roads, s, s.to)) > 1e-3f;
}

// True when the segment is level and each segment meeting it at `node` is level at the same
// height, within a millimetre; a dead end also qualifies. `index` must be a valid segment index.
bool ReachesPastEnd(const RoadNetwork& roads, size_t index, int node) {
    const RoadSegment& self = roads.segments[index];
    if (IsRamp(roads, self)) return false;
    const float height = RoadEndHeight(roads, self, node);
    for (const RoadSegment& other : roads.segments) {
        // The segment itself is not skipped. It passes the test below, since it is no ramp and its
        // height equals its own.
        if (other.from != node && other.to != node) continue;
        if (IsRamp(roads, other) || std::fabs(RoadEndHeight(roads, other, node) - height) > 1e-3f) return false;
    }
    return true;
}

// position is the centre of the box in x and z but its bottom in y. The margin shrinks the box on
// every side: with size.x = 4 and a margin of 0.5, p.x must lie less than 1.5 from the centre.
// Points on the limit are outside.
bool BoxVolume::ContainsStrictly(Vec3 p, float margin) const {
    return std::fabs(p.x - position.x) < size.x / 2 - margin && std::fabs(p.z - position.z) < size.z / 2 - margin &&
           p.y > position.y + margin && p.y < position.y + size.y - margin;
}

// Points into dropSites, so adding a site afterwards may invalidate the result.
const DropSite* TownData::FindDropSite(std::string_view name) const {
    for (const DropSite& s : dropSites)
        if (s.name == name) return &s;
    return nullptr;
}

int GameContent::UsableLevelCount() const {
    return static_cast<int>(std::count_if(levels.begin(), levels.end(), [](const LevelData& l) { return l.usable; }));
}

// Level numbers start at 1 while the array starts at 0. The result may be an unusable level, so
// callers have to look at `usable`.
const LevelData* GameContent::Level(int number) const {
    if (number < 1 || number > kContentLevelCount) return nullptr;
    return &levels[number - 1];
}

// Levels 1 and 2 use the ambulance whatever the character. Elsewhere an index out of range or a
// vehicle that did not load falls back to it too, so the returned reference is valid for every
// input; it lives as long as this content.
const VehicleData& GameContent::VehicleFor(int levelNumber, int characterIndex) const {
    if (levelNumber == 1 || levelNumber == 2) return ambulance;
    if (characterIndex < 0 || characterIndex >= kContentHeroCount || !vehicles[characterIndex].usable) return ambulance;
    return vehicles[characterIndex];
}

// The result is never empty: the town's points come first, then the level's two start poses, and
// for an unknown level number a single default pose.
std::vector<Pose> GameContent::RespawnPointsFor(int levelNumber) const {
    if (!town.respawnPoints.empty()) return town.respawnPoints;
    const LevelData* level = Level(levelNumber);
    if (!level) return {Pose{}};
    return {level->heroStart, level->vehicleStart};
}

// Reads one render description outside a full load, with the same rules and messages. The fault
// goes to the log; the local list of lines is discarded on return.
std::optional<RenderDesc> ParseRenderDesc(const json& object, std::string_view file, std::string_view path,
                                          std::string_view key) {
    std::vector<std::string> lines;
    Report report(lines);
    Entry entry(report, std::string(file), "");
    RenderDesc desc;
    if (!object.is_object() || !entry.Render(object, path, key, desc)) {
        // Render reports its own faults, so the list is empty only if `object` was not a JSON
        // object and Render was not called.
        if (lines.empty()) report.Line(file, Join(path, key) + ": not a render description");
        return std::nullopt;
    }
    return desc;
}

GameContent ParseGameContent(const ContentTexts& texts, ContentLoadOptions options) {
    GameContent content;
    // Writes straight into content.errors, so `content` must stay in place until parsing has
    // finished.
    Report report(content.errors);
    // Defaults go in before any document is read, so each slot has its index and a look to show
    // even if a document is missing or broken.
    for (int c = 0; c < kContentHeroCount; ++c) {
        content.heroes[c] = DefaultHero(c);
        content.vehicles[c] = DefaultVehicle(c);
    }
    // Index -1 marks the ambulance as belonging to no character.
    content.ambulance = DefaultVehicle(-1);
    content.ambulance.name = "Ambulance";
    for (int n = 1; n <= kContentLevelCount; ++n) content.levels[n - 1].number = n;

    auto townDoc = ParseDocument(report, kTownFile, texts.town);
    if (townDoc) ParseTown(report, *townDoc, content.town);
    if (auto doc = ParseDocument(report, kHeroesFile, texts.heroes)) {
        ParseHeroes(report, *doc, content);
    } else {
        // ParseHeroes, which normally adds the colours, did not run. The default hero's parts use
        // materials 0 and 1, so two colours are needed.
        for (int c = 0; c < kContentHeroCount; ++c)
            content.heroes[c].render.colors = {Color{0.6f, 0.6f, 0.6f, 1}, Color{0.6f, 0.6f, 0.6f, 1}};
    }
    if (auto doc = ParseDocument(report, kVehiclesFile, texts.vehicles)) ParseVehicles(report, *doc, content);
    // Passes the town only if its document was parsed; otherwise the drop site names cannot be
    // checked and ReadLevel skips that test.
    if (auto doc = ParseDocument(report, kLevelsFile, texts.levels))
        ParseLevels(report, *doc, townDoc ? &content.town : nullptr, content);

    // The checks only return their lines, so logging and storing them happens here. They do not
    // change `usable`; a level that fails a check stays in the content.
    if (options.checkCompletable)
        for (const std::string& line : CheckCompletable(content)) {
            engine::Log::Error(line);
            content.errors.push_back(line);
        }
    return content;
}

GameContent LoadGameContent(const std::filesystem::path& dir, ContentLoadOptions options) {
    // Gives nullopt for a missing file, a directory or a read error, which ParseDocument reports.
    // The error_code form of is_regular_file returns false on failure instead of throwing.
    auto read = [&](const char* file) -> std::optional<std::string> {
        std::error_code ec;
        const std::filesystem::path path = dir / file;
        if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
        // Binary mode keeps line ends as they are, so the byte position in a JSON error matches
        // the file on disk.
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) return std::nullopt;
        return text.str();
    };
    // The texts are given by position, so this order must match the members of ContentTexts.
    return ParseGameContent({read(kTownFile), read(kHeroesFile), read(kVehiclesFile), read(kLevelsFile)}, options);
}

// Turns a stored selection into an index that is usable for the hero and vehicle arrays; anything
// out of range becomes 0 and is logged.
int ResolveCharacterIndex(int stored) {
    if (stored >= 0 && stored < kContentHeroCount) return stored;
    engine::Log::Error("Content: SelectedPlayer " + std::to_string(stored) + " outside 0..4; character 0 is used");
    return 0;
}

// Clamps to the nearest level: 0 or -3 becomes 1, and a number that is too high becomes
// kContentLevelCount. Level() gives nullptr for such numbers instead.
int ResolveLevelNumber(int selected) {
    if (selected >= 1 && selected <= kContentLevelCount) return selected;
    int clamped = selected < 1 ? 1 : kContentLevelCount;
    engine::Log::Error("Content: level number " + std::to_string(selected) + " outside 1..20; level " +
                       std::to_string(clamped) + " is built");
    return clamped;
}

// Shortest way along the roads in metres, by Dijkstra's algorithm over the nodes. Both points are
// first moved to their nearest road, and the distance off the road is not counted. Gives nullopt
// when there are no roads or no connection.
std::optional<float> RoadDistance(const TownData& town, Vec3 from, Vec3 to) {
    if (town.roads.segments.empty()) return std::nullopt;
    Projection a = NearestRoad(town, from), b = NearestRoad(town, to);
    const RoadSegment& sa = town.roads.segments[a.segment];
    const RoadSegment& sb = town.roads.segments[b.segment];
    // On a shared segment the way is the stretch between the two: t = 0.2 and t = 0.7 on 50 m give
    // 25 m. The node search below would go by way of an end and come out too long.
    if (a.segment == b.segment) return std::fabs(a.t - b.t) * SegmentLength(town, sa);

    const size_t n = town.roads.nodes.size();
    // Each segment is entered at both ends, so roads can be driven in either direction.
    std::vector<std::vector<std::pair<int, float>>> adjacent(n);
    for (const RoadSegment& s : town.roads.segments) {
        float len = SegmentLength(town, s);
        adjacent[s.from].push_back({s.to, len});
        adjacent[s.to].push_back({s.from, len});
    }
    std::vector<float> dist(n, std::numeric_limits<float>::infinity());
    using Item = std::pair<float, int>;
    // std::greater turns the queue into a min-heap, so the nearest open node comes out first;
    // distance stands first in the pair for that reason.
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    const float lenA = SegmentLength(town, sa);
    // The start lies within a segment, so the search begins at both its ends: t = 0.25 on 40 m
    // puts 10 m at `from` and 30 m at `to`.
    for (auto [node, d] : {std::pair{sa.from, a.t * lenA}, std::pair{sa.to, (1 - a.t) * lenA}})
        if (d < dist[node]) {
            dist[node] = d;
            open.push({d, node});
        }
    while (!open.empty()) {
        auto [d, node] = open.top();
        open.pop();
        // A node is pushed again whenever a shorter way to it is found; entries with the older,
        // longer distance are skipped here.
        if (d > dist[node]) continue;
        for (auto [next, len] : adjacent[node])
            if (d + len < dist[next]) {
                dist[next] = d + len;
                open.push({d + len, next});
            }
    }
    const float lenB = SegmentLength(town, sb);
    // The goal is also within a segment and can be entered from either end, so the rest of the way
    // is added to each and the smaller sum wins. If neither end was reached both sums are
    // infinite, which the next test turns into nullopt.
    float best = std::min(dist[sb.from] + b.t * lenB, dist[sb.to] + (1 - b.t) * lenB);
    if (!std::isfinite(best)) return std::nullopt;
    return best;
}

// Flight to the pick-up in a straight line, the switch, then the drive to the drop point. With 60
// m at 20 m/s and 150 m of road at 15 m/s that is 3 + 2 + 10 = 15 s. Gives nullopt without a road
// connection or with a speed of 0 or less.
std::optional<float> EstimateRescueSeconds(const TownData& town, const LevelData& level, float flySpeed,
                                           float driveSpeed) {
    auto drive = RoadDistance(town, level.vehicleStart.position, level.dropPoint.pose.position);
    if (!drive || flySpeed <= 0 || driveSpeed <= 0) return std::nullopt;
    float fly = Vec3::Distance(level.heroStart.position, level.pickUp.pose.position);
    return fly / flySpeed + kSwitchSeconds + *drive / driveSpeed;
}

// Looks for faults in the town that concern all levels and returns them as finished lines, without
// logging them. An empty result means that none of these tests found anything.
std::vector<std::string> CheckTown(const TownData& town) {
    std::vector<std::string> out;
    auto line = [&](const std::string& text) { out.push_back(std::string("Content ") + kTownFile + ": " + text); };
    if (town.roads.segments.empty()) line("roads: no road segments");
    if (town.water.empty()) line("water: no water volume");
    for (size_t i = 0; i < town.respawnPoints.size(); ++i) {
        Vec3 p = town.respawnPoints[i].position;
        // The respawn lifts the player 3 m; the point itself must be clear of water and walls.
        std::string problem = OpenAirProblem(town, p);
        if (!problem.empty()) line(Where("respawnPoints", i, "") + problem);
    }
    for (size_t i = 0; i < town.buildings.size(); ++i)
        for (const RoadSegment& s : town.roads.segments)
            if (RoadToBoxGap(town, s, town.buildings[i]) <= 0) {
                line(Where("buildings", i, town.buildings[i].name) + "stands on the road " +
                     town.roads.nodes[s.from].id + " - " + town.roads.nodes[s.to].id);
                // One line for each building is enough, even if it stands on several roads.
                break;
            }
    const RoadNetwork& roads = town.roads;
    for (size_t n = 0; n < roads.nodes.size(); ++n) {
        // A node without roads keeps low at infinity and high at minus infinity; their difference
        // is minus infinity, so it gives no line.
        float low = std::numeric_limits<float>::infinity(), high = -low;
        for (const RoadSegment& s : roads.segments) {
            if (s.from != static_cast<int>(n) && s.to != static_cast<int>(n)) continue;
            const float h = RoadEndHeight(roads, s, static_cast<int>(n));
            low = std::min(low, h), high = std::max(high, h);
        }
        if (high - low > kMaxRoadStep)
            line("roads.nodes \"" + roads.nodes[n].id + "\": roads meet at heights " + FormatCentimetres(low) + " and " +
                 FormatCentimetres(high) + " m, a step no car climbs (at most " + FormatNumber(kMaxRoadStep) + " m)");
    }
    for (const RoadSegment& s : roads.segments) {
        const float rise = std::fabs(RoadEndHeight(roads, s, s.from) - RoadEndHeight(roads, s, s.to));
        const float run = SegmentLength(town, s);
        // Multiplying instead of dividing keeps this defined for a run of 0, where any rise at all
        // is reported.
        if (rise > kMaxRampSlope * run)
            line("roads.segments " + roads.nodes[s.from].id + " - " + roads.nodes[s.to].id + ": climbs " +
                 FormatCentimetres(rise) + " m in " + FormatCentimetres(run) + " m, steeper than a car climbs (1 in " +
                 FormatNumber(1 / kMaxRampSlope) + ")");
    }
    for (size_t i = 0; i < town.water.size(); ++i) {
        const WaterVolume& w = town.water[i];
        // Only a road near ground level counts: no raised deck, no ramp, and an end height of at
        // most kMaxRoadStep. It must also pass within kRoadReach of the water.
        bool touches = false;
        for (const RoadSegment& s : town.roads.segments)
            if (s.deckHeight <= 0 && !IsRamp(roads, s) && RoadEndHeight(roads, s, s.from) <= kMaxRoadStep &&
                RoadToBoxGap(town, s, w) <= kRoadReach)
                touches = true;
        if (!touches)
            line(Where("water", i, w.name) + "no road within " + FormatNumber(kRoadReach) +
                 " m, so no vehicle can drive into it");
        // Open to the sky somewhere: the centre or a corner of its surface is under no building.
        const float top = w.position.y + w.size.y - 0.05f;
        bool open = false;
        // Fractions of the water's size, for the centre and four points near the corners. On water
        // 20 m wide, 0.45 puts a probe 9 m from the centre, 1 m inside the edge.
        static constexpr float kProbes[5][2] = {{0, 0}, {-0.45f, -0.45f}, {0.45f, -0.45f}, {-0.45f, 0.45f}, {0.45f, 0.45f}};
        for (const auto& [fx, fz] : kProbes) {
            Vec3 p{w.position.x + fx * w.size.x, top, w.position.z + fz * w.size.z};
            bool covered = false;
            // A building covers the probe if its footprint contains it and its top is higher than
            // the water's surface, whatever the height of its base.
            for (const BoxVolume& b : town.buildings)
                if (std::fabs(p.x - b.position.x) < b.size.x / 2 && std::fabs(p.z - b.position.z) < b.size.z / 2 &&
                    b.position.y + b.size.y > top)
                    covered = true;
            // One good probe is enough. It must also lie in the town's bounds and no higher than a
            // hero can fly.
            if (!covered && InBounds(town, p) && top <= town.maxFlightHeight) open = true;
        }
        if (!open) line(Where("water", i, w.name) + "covered by buildings or out of reach, so no hero can reach it");
    }
    return out;
}

// Tests whether one level can be played through in this town: the hero can reach the pick-up, the
// vehicle starts on a road, and that road leads to the drop point. The findings are returned as
// lines and, apart from the two early returns, the tests go on after a fault.
std::vector<std::string> CheckLevelCompletable(const TownData& town, const LevelData& level) {
    std::vector<std::string> out;
    auto line = [&](std::string_view field, const std::string& text) {
        out.push_back(std::string("Content ") + kLevelsFile + ": level " + std::to_string(level.number) + ": " +
                      std::string(field) + ": " + text);
    };
    if (!level.usable) {
        line("level", "not usable");
        return out;
    }
    // The pick-up's position is at its base, so half its height is added to test the middle of the
    // volume.
    const Vec3 pickCentre = level.pickUp.pose.position + Vec3{0, level.pickUp.size.y / 2, 0};
    if (auto p = OpenAirProblem(town, level.heroStart.position); !p.empty()) line("heroStart", p);
    if (auto p = OpenAirProblem(town, pickCentre); !p.empty()) line("pickUp", p + "; the hero cannot fly there");
    if (level.maxPikAndDrops != 1)
        line("maxPikAndDrops", std::to_string(level.maxPikAndDrops) + ", but a level has one drop point");

    if (town.roads.segments.empty()) {
        line("vehicleStart", "the town has no roads");
        // The rest needs a nearest road. With an empty network NearestRoad gives segment -1, which
        // must not be used as an index.
        return out;
    }
    const std::vector<int> component = RoadComponents(town);
    float edge = 0;
    Projection start = NearestRoad(town, level.vehicleStart.position, &edge);
    const RoadSegment& startSeg = town.roads.segments[start.segment];
    // `edge` is negative on the carriageway and 0 at its border; the centimetre of tolerance
    // absorbs float rounding.
    if (edge > 0.01f)
        line("vehicleStart", "not on a road (" + FormatNumber(edge) + " m off the carriageway)");
    else if (level.vehicleStart.position.y < -0.5f || level.vehicleStart.position.y > startSeg.deckHeight + 2)
        line("vehicleStart", "not at the height of the road");
    else if (InsideWater(town, level.vehicleStart.position))
        line("vehicleStart", "in the water");

    const Vec3 drop = level.dropPoint.pose.position;
    bool reached = false;
    for (int s = 0; s < static_cast<int>(town.roads.segments.size()); ++s) {
        const RoadSegment& seg = town.roads.segments[s];
        // Skips roads that cannot be driven to from the start. Comparing the `from` nodes is
        // enough, because both ends of a segment are in the same group.
        if (component[seg.from] != component[startSeg.from]) continue;
        // The drop point counts as reached within kRoadReach of the carriageway's edge, hence the
        // half width on top. Any connected road will do, not just the nearest one.
        if (Project(town, s, drop).distance <= seg.width / 2 + kRoadReach) reached = true;
    }
    if (!reached)
        line("dropPoint", "no road connected to the vehicle start within " + FormatNumber(kRoadReach) + " m");
    // Tested at half the height of the drop volume, for the same reason as the pick-up.
    if (auto p = OpenAirProblem(town, drop + Vec3{0, level.dropPoint.size.y / 2, 0}); !p.empty()) line("dropPoint", p);
    const DropSite* site = town.FindDropSite(level.dropPoint.site);
    if (!site)
        line("dropPoint.site", "\"" + level.dropPoint.site + "\" is no drop site of town.json");
    else if (DistanceXZ(site->position, drop) > kDropSiteReach)
        line("dropPoint", "more than " + FormatNumber(kDropSiteReach) + " m from its site \"" + site->name + "\"");
    return out;
}

// Lines for the town come first, then those of each usable level in level order, with the level's
// cut scene shots after its own checks.
std::vector<std::string> CheckCompletable(const GameContent& content) {
    std::vector<std::string> out = CheckTown(content.town);
    for (const LevelData& level : content.levels) {
        if (!level.usable) continue;  // already reported when it was loaded
        auto lines = CheckLevelCompletable(content.town, level);
        out.insert(out.end(), lines.begin(), lines.end());
        lines = CheckCutSceneShots(content.town, level);
        out.insert(out.end(), lines.begin(), lines.end());
    }
    return out;
}

}  // namespace game
