// The town's floor in the game scene: the height comes from the scene's content (GamePlay.json,
// "fallFloorHeight") to the hero's mission and to every vehicle, a bad value is logged and the
// default used; and the level's vehicle driven off the town's edge comes back to a respawn point.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/DropCheckPoint.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/PikUpAndDropCheck.h"
#include "game/scenes/GameScenes.h"
#include "game/session/GameSession.h"
#include "platform/tween/Tween.h"
#include "platform/vehicle/InputNames.h"
#include "platform/virtual_input/VirtualInput.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vec3;

const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

// The game scene of level 1 built from a copy of the content whose scene document has
// `floor` as its "fallFloorHeight" (none: the key left out).
class GamePlayFall {
public:
    explicit GamePlayFall(std::optional<nlohmann::json> floor) {
        fs::copy(kAssets, content.path(), fs::copy_options::recursive);
        const fs::path scene = content / "scenes/GamePlay.json";
        auto document = nlohmann::json::parse(hrtest::ReadFile(scene));
        if (floor)
            document["fallFloorHeight"] = *floor;
        else
            document.erase("fallFloorHeight");
        hrtest::WriteFile(scene, document.dump());
        world.AddSystem<platform::virtual_input::VirtualInput>();
        world.AddSystem<engine::PhysicsSystem>(world);
        world.AddSystem<engine::AudioSystem>();
        world.AddSystem<platform::tween::TweenSystem>();
        world.AddSystem<engine::UISystem>(world);
        RegisterGameScenes(world, AppSettings{}, content.path());
        GameSession::Of(world).selectedLevel = 1;
        engine::PlayerPrefs::SetInt(PrefKey::FirstTimePlay, 1);
        EXPECT_TRUE(world.LoadSceneNow("GamePlay"));
        world.Tick(0);
    }

    // The floors of every hero's mission and every vehicle, active or not, each value once;
    // `watchers` counts them.
    std::vector<float> Floors(int& watchers) const {
        std::vector<float> floors;
        watchers = 0;
        for (const auto& object : world.objects()) {
            for (const auto* m : object->GetComponents<PikUpAndDropCheck>()) floors.push_back(m->fallFloorHeight), ++watchers;
            for (const auto* d : object->GetComponents<DropCheckPoint>()) floors.push_back(d->fallFloorHeight), ++watchers;
        }
        std::sort(floors.begin(), floors.end());
        floors.erase(std::unique(floors.begin(), floors.end()), floors.end());
        return floors;
    }

    engine::ScopedLogCapture log;
    engine::ScopedPlayerPrefs prefs;
    hrtest::TempDir content{"hr-fall"};
    engine::World world;
};

TEST(GamePlayFall, TheFloorComesFromTheScenesContentAndABadOneIsLoggedWithTheDefaultUsed) {
    struct Case {
        const char* what;
        std::optional<nlohmann::json> floor;
        float used;
        std::string error;  // part of the one content error line, or empty for none
    };
    const Case cases[] = {
        {"set", -33.5, -33.5f, ""},
        {"above the ground", 5, kDefaultFallFloorHeight, "fallFloorHeight: expected a number from -10000 to -10, got 5"},
        {"not a number", "deep", kDefaultFallFloorHeight, "fallFloorHeight: expected a number"},
        {"missing", std::nullopt, kDefaultFallFloorHeight, "fallFloorHeight: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GamePlayFall scene(c.floor);
        int watchers = 0;
        EXPECT_EQ(scene.Floors(watchers), std::vector<float>{c.used});
        EXPECT_EQ(watchers, 5 + 6) << "five heroes; five vehicles and the ambulance";
        int errors = 0;
        for (const auto& line : scene.log.lines())
            errors += line.level == engine::LogLevel::Error && line.text.find("GamePlay.json: fallFloorHeight") != std::string::npos;
        EXPECT_EQ(errors, c.error.empty() ? 0 : 1);
        if (!c.error.empty()) {
            EXPECT_TRUE(scene.log.Contains(engine::LogLevel::Error, c.error));
        }
    }
}

TEST(GamePlayFall, TheLevelsVehicleDrivenOffTheTownsEdgeComesBackToARespawnPoint) {
    GamePlayFall scene(-20);
    GameController_* controller = GameController_::Instance(scene.world);
    ASSERT_NE(controller, nullptr);
    scene.world.time().timeScale = 1;
    controller->EnableVehicleControls();
    GameObject& vehicle = *controller->currentVehicle;
    auto* body = vehicle.GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    // Full throttle across the last metres of the ground, east (x = 200 is its edge).
    vehicle.transform().SetPosition({180, 0.5f, 20});
    vehicle.transform().localRotation = engine::Quat::Euler(0, 90, 0);
    body->velocity = {8, 0, 0};
    auto* input = scene.world.GetSystem<platform::virtual_input::VirtualInput>();
    float lowest = 1e9f;
    for (int frame = 0; frame < 12 * 60; ++frame) {
        input->SetAxis(platform::vehicle::kThrottleAxis, 1);
        scene.world.Tick(1.0 / 60);
        lowest = std::min(lowest, vehicle.transform().position().y);
        if (lowest < -20 && vehicle.transform().position().y > 0) break;
    }
    const Vec3 at = vehicle.transform().position();
    EXPECT_LT(lowest, -20) << "it went over the edge; it is at " << at.x << " " << at.y << " " << at.z;
    EXPECT_GT(lowest, -60) << "and fell no further than the respawn's second";
    const GameObject* point = vehicle.GetComponent<DropCheckPoint>()->restartTransform.Get();
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(at.x, point->transform().position().x, 0.5);
    EXPECT_NEAR(at.z, point->transform().position().z, 0.5);
    EXPECT_LT(std::abs(at.x), 200.0f);
}

}  // namespace
}  // namespace game
