/*
 * Assembles the scene's cars, walkers and traffic lights from level content and two JSON files.
 * BuildAmbientLife loads the data, fills the AmbientLife component with roads, water and
 * keep-clear boxes, then attaches the crowds and the signals. The signals take their keep-clear
 * list from that component, so the list has to be complete before they are set up.
 */
#include "game/scenes/AmbientLifeScene.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/graphics/MeshBatch.h"
#include "engine/graphics/ModelCrowd.h"
#include "game/gameplay/TrafficSignals.h"
#include "game/scenes/TownDecoration.h"

namespace game {

namespace {

// The box a zone standing on `position` (its base's middle) with `size` fills, square seen
// from above so that its turn does not matter.
AmbientBox StandingBox(engine::Vec3 position, engine::Vec3 size) {
    // The larger horizontal side serves both axes: size {4, 2, 6} at {10, 0, 5} gives centre {10,
    // 1, 5} and half extents {3, 1, 3}.
    const float half = std::max(size.x, size.z) / 2;
    return {position + engine::Vec3{0, size.y / 2, 0}, {half, size.y / 2, half}};
}

// The box a volume standing on `position` fills; the town's volumes are not turned.
AmbientBox VolumeBox(engine::Vec3 position, engine::Vec3 size) {
    return {position + engine::Vec3{0, size.y / 2, 0}, size * 0.5f};
}

}  // namespace

AmbientData LoadTownAmbientData(const std::filesystem::path& gameplayDir) {
    AmbientData data = LoadAmbientData(gameplayDir / "ambient.json");
    std::optional<std::string> text;
    // A file that cannot be opened leaves text without a value, which the parser can tell apart
    // from an empty file.
    if (std::ifstream in{gameplayDir / "towndecor.json", std::ios::binary}) {
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    std::vector<std::string> errors;  // the decoration reports them
    const TownDecorStyle style = ParseTownDecorStyle(text, errors);
    // These three assignments replace whatever LoadAmbientData put in the fields, so they must
    // come after it.
    data.people.pavementHeight = style.pavementHeight;
    data.people.drawnPavementWidth = style.pavementWidth;
    data.people.crossingDepth = style.crossingDepth;
    return data;
}

AmbientLife& BuildAmbientLife(engine::World& world, const GameContent& content, const std::filesystem::path& gameplayDir,
                              int levelNumber) {
    engine::GameObject& root = world.CreateObject("ambientLife");
    auto* life = root.AddComponent<AmbientLife>();
    life->data = LoadTownAmbientData(gameplayDir);
    life->roads = content.town.roads;
    for (const WaterVolume& w : content.town.water) life->water.push_back(VolumeBox(w.position, w.size));
    // A level number without content adds no zones; everything else is still built.
    if (const LevelData* level = content.Level(levelNumber)) {
        life->keepClear.push_back(StandingBox(level->pickUp.pose.position, level->pickUp.size));
        life->keepClear.push_back(StandingBox(level->dropPoint.pose.position, level->dropPoint.size));
    }
    life->carCrowd = engine::HandleOf(world.CreateObject("ambientCars", &root.transform()).AddComponent<engine::ModelCrowd>());
    life->peopleCrowd = engine::HandleOf(world.CreateObject("ambientPeople", &root.transform()).AddComponent<engine::ModelCrowd>());
    engine::GameObject& lights = world.CreateObject("trafficSignals", &root.transform());
    auto* signals = lights.AddComponent<TrafficSignals>();
    // Held by address, so this AmbientLife must stay in place while the signals use its traffic.
    signals->traffic = &life->traffic();
    signals->keepClear = life->keepClear;
    signals->posts = engine::HandleOf(world.CreateObject("signalPosts", &lights.transform()).AddComponent<engine::MeshBatch>());
    signals->lamps = engine::HandleOf(world.CreateObject("signalLamps", &lights.transform()).AddComponent<engine::MeshBatch>());
    return *life;
}

}  // namespace game
