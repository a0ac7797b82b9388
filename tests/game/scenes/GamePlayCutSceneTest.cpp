// The game scene's cut scenes as built from levels.json: the shot (a virtual camera the real
// cut-scene camera follows) and the actor move through their keys in real time, the figures
// show for their spans, and a cut scene that names nothing of its level is logged and skipped.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/LevelController.h"
#include "game/scenes/GameScenes.h"
#include "platform/camera_rig/CameraRig.h"
#include "platform/timeline/Timeline.h"
#include "platform/tween/Tween.h"
#include "platform/virtual_input/VirtualInput.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vec3;
using ::testing::HasSubstr;

const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

GameObject* Child(GameObject* parent, const std::string& name) {
    if (!parent) return nullptr;
    for (engine::Transform* t : parent->transform().children())
        if (t->gameObject().name() == name) return &t->gameObject();
    return nullptr;
}

// Where a track puts its target at `time`, from the content's keys.
Vec3 KeyedPosition(const CutSceneTrack& track, float time) {
    const auto& k = track.keys;
    if (time <= k.front().time) return k.front().position;
    for (std::size_t i = 1; i < k.size(); ++i)
        if (time <= k[i].time) {
            const float u = (time - k[i - 1].time) / (k[i].time - k[i - 1].time);
            return k[i - 1].position + (k[i].position - k[i - 1].position) * u;
        }
    return k.back().position;
}

const CutSceneTrack& TrackOf(const CutSceneData& data, const char* target) {
    for (const CutSceneTrack& t : data.tracks)
        if (t.target == target) return t;
    throw std::logic_error("no such track");
}

class GamePlayCutScene : public ::testing::Test {
protected:
    GamePlayCutScene() {
        world.AddSystem<platform::virtual_input::VirtualInput>();
        world.AddSystem<engine::PhysicsSystem>(world);
        world.AddSystem<engine::AudioSystem>();
        world.AddSystem<platform::tween::TweenSystem>();
        world.AddSystem<engine::UISystem>(world);
    }
    void Register(const fs::path& assets = kAssets) { RegisterGameScenes(world, AppSettings{}, assets); }
    ~GamePlayCutScene() override { LevelController::SelectedLevel = 0; }

    // Builds the game scene with `level` (after Register).
    void Launch(int level) {
        LevelController::SelectedLevel = level;
        engine::PlayerPrefs::SetInt(PrefKey::FirstTimePlay, 1);  // else the first play builds level 1
        ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
        world.Tick(0);
    }
    GameObject* CutScene(int level, const char* which) {
        auto roots = world.FindAllByName("LevelList[" + std::to_string(level - 1) + "]", true);
        return roots.empty() ? nullptr : Child(Child(roots.front(), "cutScenes"), which);
    }
    // Frames of 1/60 s until `seconds` of real time have passed since `from`.
    void RunFor(double seconds, double from) {
        while (world.time().unscaledTime - from + 1e-9 < seconds) world.Tick(1.0 / 60);
    }
    int Errors() const {
        int n = 0;
        for (const auto& line : log.lines()) n += line.level == engine::LogLevel::Error;
        return n;
    }

    engine::ScopedLogCapture log;
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
};

TEST_F(GamePlayCutScene, TheOpeningShotAndActorMoveThroughTheLevelsKeys) {
    const GameContent content = LoadGameContent(kAssets / "gameplay");
    Register();
    for (int level : {1, 9, 18}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const LevelData& data = *content.Level(level);
        Launch(level);
        const double launched = world.time().unscaledTime;
        GameObject* scene = CutScene(level, "firstCutScene");
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(scene->activeInHierarchy());
        GameObject* camera = Child(scene, "cutSceneCamera");
        GameObject* shot = Child(scene, "cutSceneShot");
        GameObject* actor = Child(scene, level == 9 ? "pickUpBomb" : "pickUpPerson");
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(shot, nullptr);
        ASSERT_NE(actor, nullptr);
        auto* brain = camera->GetComponent<platform::camera_rig::CameraBrain>();
        ASSERT_NE(brain, nullptr);

        const CutSceneTrack& cameraTrack = TrackOf(data.firstCutScene, "camera");
        const float half = data.firstCutSceneTime / 2;
        RunFor(half, launched);
        const double t = world.time().unscaledTime - launched;
        // The brain follows the live shot; a frame's worth of the shot's move is the slack.
        EXPECT_EQ(brain->live(), shot->GetComponent<platform::camera_rig::VirtualCamera>());
        EXPECT_LT(Vec3::Distance(camera->transform().position(), KeyedPosition(cameraTrack, static_cast<float>(t))), 0.1f);
        EXPECT_GT(Vec3::Distance(camera->transform().position(), cameraTrack.keys.front().position), 1.0f);
        // The actor turns as its keys say (from 180 degrees towards 200), not held at its first key.
        const engine::Quat start = engine::Quat::Euler(0, 180, 0);
        EXPECT_LT(std::fabs(actor->transform().rotation().Dot(start)), 0.99999f);
        EXPECT_TRUE(actor->activeInHierarchy());

        RunFor(data.firstCutSceneTime + 0.1, launched);
        EXPECT_FALSE(scene->activeInHierarchy());
    }
    EXPECT_EQ(Errors(), 0);
}

TEST_F(GamePlayCutScene, TheClosingCutSceneHoldsTheLevelsVehicleAndTheActorWalksToTheDrop) {
    const GameContent content = LoadGameContent(kAssets / "gameplay");
    Register();
    Launch(3);
    GameObject* scene = CutScene(3, "lastCutScene");
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->activeInHierarchy());
    GameObject* vehicle = Child(scene, "vehicle");
    GameObject* actor = Child(scene, "pickUpPerson");
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(actor, nullptr);
    auto* timeline = scene->GetComponent<platform::timeline::Timeline>();
    ASSERT_NE(timeline, nullptr);
    EXPECT_DOUBLE_EQ(timeline->duration, content.Level(3)->lastCutSceneTime);

    scene->SetActive(true);  // as the drop does
    const CutSceneTrack& walk = TrackOf(content.Level(3)->lastCutScene, "actor");
    const double shown = world.time().unscaledTime;
    // Near the end the actor stands where its keys say, beside the vehicle; at the end both go.
    RunFor(content.Level(3)->lastCutSceneTime - 0.25, shown);
    const float t = static_cast<float>(world.time().unscaledTime - shown);
    EXPECT_TRUE(vehicle->activeInHierarchy());
    EXPECT_TRUE(actor->activeInHierarchy());
    EXPECT_LT(Vec3::Distance(actor->transform().position(), KeyedPosition(walk, t)), 0.05f);
    EXPECT_LT(Vec3::Distance(actor->transform().position(), content.Level(3)->dropPoint.pose.position), 0.05f);
    // Parked behind where the actor set out, clear of it.
    EXPECT_GT(Vec3::Distance(vehicle->transform().position(), walk.keys.front().position), 3.0f);
    RunFor(content.Level(3)->lastCutSceneTime + 0.05, shown);
    EXPECT_FALSE(vehicle->activeSelf());
    EXPECT_FALSE(actor->activeSelf());
}

TEST_F(GamePlayCutScene, AnActivationOfSomethingTheLevelDoesNotHoldIsLoggedAndSkipped) {
    hrtest::TempDir dir{"hr-cutscene-assets"};
    fs::copy(kAssets, dir.path(), fs::copy_options::recursive);
    const fs::path levels = dir.path() / "gameplay" / "levels.json";
    nlohmann::json doc = nlohmann::json::parse(hrtest::ReadFile(levels));
    doc["levels"][1]["firstCutScene"]["activations"].push_back({{"object", "Helicopter"}, {"start", 0}, {"end", 1}});
    hrtest::WriteFile(levels, doc.dump());

    Register(dir.path());
    Launch(2);
    int lines = 0;
    for (const auto& line : log.lines())
        if (line.level == engine::LogLevel::Error) {
            ++lines;
            EXPECT_THAT(line.text, HasSubstr("Content levels.json: level 2: firstCutScene.activations[2].object: "
                                             "\"Helicopter\" is no figure of the cut scene"));
        }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(Errors(), 1);
    // The rest of the cut scene is built and plays.
    GameObject* scene = CutScene(2, "firstCutScene");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->activeInHierarchy());
    EXPECT_TRUE(Child(scene, "pickUpPerson")->activeInHierarchy());
    EXPECT_EQ(scene->GetComponent<platform::timeline::Timeline>()->activationTracks.size(), 1u);
}

}  // namespace
}  // namespace game
