// Checked reads of the game's content documents (assets/gameplay and the scenes' render
// descriptions): the engine's JsonEntry with the content's own bounds on coordinates and sizes
// and its own shapes (extents, poses, colours, render descriptions), plus the document-level
// steps the four document readers share. Lines read "Content FILE: …" (see LevelContent.h).
#pragma once

#include "engine/json/CheckedJson.h"
#include "game/gameplay/LevelContent.h"

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace game::detail {

inline constexpr const char* kTownFile = "town.json";
inline constexpr const char* kHeroesFile = "heroes.json";
inline constexpr const char* kVehiclesFile = "vehicles.json";
inline constexpr const char* kLevelsFile = "levels.json";
inline constexpr const char* kContentLinePrefix = "Content ";

inline constexpr float kMaxCoordinate = 100000.0f;
inline constexpr float kMaxSize = 10000.0f;

class ContentEntry : public engine::JsonEntry {
public:
    using engine::JsonEntry::JsonEntry;

    // [x, y, z], by default within the town's coordinate range.
    bool Vector3(const nlohmann::json& obj, std::string_view path, std::string_view key, engine::Vec3& out,
                 bool required = true, float lo = -kMaxCoordinate, float hi = kMaxCoordinate) {
        return JsonEntry::Vector3(obj, path, key, out, required, lo, hi);
    }
    // [x, z] within the town's coordinate range.
    bool Vector2(const nlohmann::json& obj, std::string_view path, std::string_view key, engine::Vec2& out) {
        return JsonEntry::Vector2(obj, path, key, out, -kMaxCoordinate, kMaxCoordinate);
    }
    // A full extent: every axis above 0 (y may be 0 when `allowFlat`).
    bool Size3(const nlohmann::json& obj, std::string_view path, std::string_view key, engine::Vec3& out,
               bool allowFlat = false);
    // [r, g, b] or [r, g, b, a], each 0..1.
    bool ColorValue(const nlohmann::json& v, std::string_view field, Color& out);
    // {"position": [x, y, z], "rotation": [x, y, z]} with an optional rotation.
    bool PoseValue(const nlohmann::json& obj, std::string_view path, std::string_view key, Pose& out,
                   std::string_view missingNote = {});
    // A render description; `colorsKey` names the colour list, whose entries start at material
    // slot `reservedSlots` (a hero's first two slots are its own two materials).
    bool Render(const nlohmann::json& obj, std::string_view path, std::string_view key, RenderDesc& out,
                std::string_view colorsKey = "colors", int reservedSlots = 0);
};

// Parses one document, which must be a JSON object; nullopt after one line saying why (an
// unreadable file, bad JSON, too deep a nesting, not an object).
std::optional<nlohmann::json> ParseContentDocument(engine::JsonReport& report, const char* file,
                                                   const std::optional<std::string>& text);

// A top-level list of a document: missing or not a list is one line and nullptr.
const nlohmann::json* Section(engine::JsonReport& report, const char* file, const nlohmann::json& doc,
                              const char* key, const char* label);

// The number of entries a list of `size` gives: the size when it is 1..max, else `fallback`.
inline int ListedCount(std::size_t size, int max, int fallback) {
    return size >= 1 && size <= static_cast<std::size_t>(max) ? static_cast<int>(size) : fallback;
}

// The list `doc[key]` when it holds at most `max` entries; a longer one is one line and nullptr
// (a missing or bad one too, as Section says).
const nlohmann::json* BoundedSection(engine::JsonReport& report, const char* file, const nlohmann::json& doc,
                                     const char* key, int max);

// "list[i]: ", the opening of an entry's lines.
std::string ListWhere(const char* list, std::size_t i);

// Calls `read(entry, item, index)` for each entry of a top-level list, each with its own entry;
// an entry that is not an object is one line and left out.
template <typename Read>
void EachEntry(engine::JsonReport& report, const char* file, const nlohmann::json& doc, const char* key, Read read,
               const char* label = nullptr) {
    const nlohmann::json* list = Section(report, file, doc, key, label);
    if (!list) return;
    for (std::size_t i = 0; i < list->size(); ++i) {
        ContentEntry e(report, file, ListWhere(label ? label : key, i));
        const nlohmann::json& item = (*list)[i];
        if (!item.is_object()) {
            e.Fail("", "expected an object, got " + engine::DescribeJson(item) + "; left out");
            continue;
        }
        read(e, item, i);
    }
}

}  // namespace game::detail
