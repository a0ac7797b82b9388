// What the builders of the story scenes (the opening cut scene, the ending) share: their
// document read from scenes/<file>, the checked readers of its paths, times, vectors and
// colours, the town shown for the eye only, and the timeline their tracks go on. Every bad value
// is one error line naming the file and where in it the value sits, and is skipped; a document
// that cannot be read is said once, and its parts are then not said missing each.
//
//   KEY: {"time": s, "position": [x, y, z], "rotation": [x, y, z]}   (Euler degrees, time order)
//   "props": ["BurningCarWest"]   props of the town shown besides those of every level
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"
#include "game/scenes/UiBuilder.h"
#include "platform/timeline/Timeline.h"

namespace game {

class StoryBuilder {
protected:
    // Reads scenes/`file` under `contentDir`; the story lasts `length` s until the content says.
    StoryBuilder(engine::World& world, const std::filesystem::path& contentDir, const std::string& file, double length);

    // object[key] when it is of the wanted kind; null, with an error line when present but not.
    const nlohmann::json* Member(const nlohmann::json& object, const std::string& where, const char* key,
                                 bool (nlohmann::json::*kind)() const, const char* expected);
    // An error line for a part the document lacks, unless the whole document was unreadable.
    void Missing(const std::string& where, const std::string& fallback);
    static std::string Join(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }
    static std::string Seconds(double s);

    // Three numbers from min to max; null, with an error line, otherwise.
    std::optional<engine::Vec3> ReadVec3(const nlohmann::json& object, const std::string& where, const char* key, float min,
                                         float max);
    // A time from 0 to the story's length; null, with an error line, when missing or outside.
    std::optional<double> ReadTime(const nlohmann::json& object, const std::string& where, const char* key);
    // A path's "keys", in time order; bad keys are left out.
    std::vector<platform::timeline::Timeline::TransformKey> ReadKeys(const nlohmann::json& part, const std::string& where);
    engine::Color ReadColor(const nlohmann::json& object, const std::string& where, engine::Color fallback);
    // The document's "length" from 1 to 600 s (said missing when absent; the default kept).
    void ReadLength();

    // A primitive shape of one colour on `object`.
    static void Render(engine::GameObject& object, engine::PrimitiveShape shape, engine::Vec3 size, engine::Color color);
    // Moves `target` along the keys of `part` on the timeline.
    void Track(engine::GameObject& target, const nlohmann::json& part, const std::string& where);
    // The town of assets/gameplay as the game scene shows it, with the document's "props".
    void BuildTown();
    // The inactive object "cutSceneTimeline" with the timeline of `length_`; shown by the caller
    // once every track is wired, so that it plays from the start.
    engine::GameObject& MakeTimeline();

    engine::World& world_;
    std::filesystem::path contentDir_;
    UiBuilder ui_;
    nlohmann::json content_;
    bool unread_ = false;
    double length_;
    platform::timeline::Timeline* timeline_ = nullptr;
};

}  // namespace game
