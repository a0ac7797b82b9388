// The game scene's cut scenes as built from levels.json: the shot (a virtual camera the real
// cut-scene camera follows) and the actor move through their keys in real time, the figures
// show for their spans, the closing cut scene's parked vehicle takes the place of the one the
// player drove, and a cut scene that names nothing of its level is logged and skipped.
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
#include "game/gameplay/CutSceneController.h"
#include "game/gameplay/DropCheckPoint.h"
#include "game/gameplay/DrivenVehicleStandIn.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/LevelContent.h"
#include "game/session/GameSession.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/Pause.h"
#include "game/gameplay/PikUpAndDropCheck.h"
#include "game/scenes/GameScenes.h"
#include "platform/camera_rig/CameraRig.h"
#include "platform/minimap/Minimap.h"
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

    // Builds the game scene with `level` (after Register).
    void Launch(int level) {
        GameSession::Of(world).selectedLevel = level;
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
    GameController_& Controller() {
        GameController_* controller = GameController_::Instance(world);
        EXPECT_NE(controller, nullptr);
        return *controller;
    }
    // The hero touches the level's pick-up point, as its collider does: from here on the player
    // drives `currentVehicle`.
    void PickUp() {
        GameController_& c = Controller();
        GameObject* point = c.levelManager->GetPickPoint();
        ASSERT_NE(point, nullptr);
        c.currentPlayer->GetComponent<PikUpAndDropCheck>()->OnCollisionEnter(*point);
    }
    // The driven vehicle touches the drop point, as its collider does.
    void DropByVehicle() {
        GameController_& c = Controller();
        GameObject* point = c.levelManager->GetDropPoint();
        ASSERT_NE(point, nullptr);
        c.currentVehicle->GetComponent<DropCheckPoint>()->OnCollisionEnter(*point);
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

// Level 1 (the ambulance) played from its load through the closing cut scene to the
// completion panel, then replayed: one vehicle is seen at a time.
TEST_F(GamePlayCutScene, TheClosingCutSceneHidesTheVehicleThePlayerDrove) {
    const GameContent content = LoadGameContent(kAssets / "gameplay");
    Register();
    for (int play = 1; play <= 2; ++play) {
        SCOPED_TRACE("play " + std::to_string(play));
        if (play == 1) Launch(1);
        const double launched = world.time().unscaledTime;
        GameObject* scene = CutScene(1, "lastCutScene");
        ASSERT_NE(scene, nullptr);
        auto* standIn = scene->GetComponent<DrivenVehicleStandIn>();
        ASSERT_NE(standIn, nullptr);
        GameObject* parked = Child(scene, "vehicle");
        ASSERT_NE(parked, nullptr);
        GameObject* driven = Controller().currentVehicle.Get();
        ASSERT_NE(driven, nullptr);
        EXPECT_EQ(driven->name(), "ambulance");
        EXPECT_EQ(world.FindAllByName("ambulance", true).size(), 1u);

        // Nothing of the closing cut scene runs while the level loads, opens and is driven.
        RunFor(content.Level(1)->firstCutSceneTime + 0.5, launched);
        EXPECT_FALSE(scene->activeInHierarchy());
        EXPECT_FALSE(driven->activeSelf());  // as built, until the pick-up
        PickUp();
        const double picked = world.time().unscaledTime;
        RunFor(1, picked);
        EXPECT_TRUE(driven->activeInHierarchy());
        EXPECT_FALSE(standIn->hiddenVehicle());

        DropByVehicle();
        world.Tick(1.0 / 60);
        EXPECT_TRUE(scene->activeInHierarchy());
        EXPECT_TRUE(parked->activeInHierarchy());
        EXPECT_FALSE(driven->activeInHierarchy());
        EXPECT_EQ(standIn->hiddenVehicle().Get(), driven);
        // The minimap goes on showing the place, from the parked copy.
        ASSERT_NE(Controller().miniMapFollow.Get(), nullptr);
        EXPECT_EQ(Controller().miniMapFollow->target(), parked);

        // Through the end of the cut scene to the completion panel, the driven one stays away.
        const double dropped = world.time().unscaledTime;
        RunFor(content.Level(1)->lastCutSceneTime + 0.5, dropped);
        ASSERT_TRUE(Controller().levelCompleted());
        EXPECT_FALSE(driven->activeInHierarchy());
        if (play == 1) {
            Controller().uiController->Retry_OnComplet();
            world.Tick(1.0 / 60);  // the reload takes effect at the end of the frame
            world.Tick(0);
        }
    }
    EXPECT_EQ(Errors(), 0);
}

// The closing cut scene hidden again during play gives back the vehicle it hid, and the minimap
// to it, and only that: a vehicle that was never driven (a drop on foot) stays hidden, and the
// minimap on the hero.
TEST_F(GamePlayCutScene, HidingTheClosingCutSceneGivesBackOnlyTheVehicleItHid) {
    struct Case {
        const char* name;
        bool drove;
    };
    Register();
    for (const Case& c : {Case{"after driving", true}, Case{"on foot", false}}) {
        SCOPED_TRACE(c.name);
        Launch(4);
        RunFor(6, world.time().unscaledTime);
        if (c.drove) PickUp();
        world.Tick(1.0 / 60);
        GameObject* driven = Controller().currentVehicle.Get();
        ASSERT_NE(driven, nullptr);
        ASSERT_EQ(driven->activeInHierarchy(), c.drove);
        GameObject* scene = CutScene(4, "lastCutScene");
        ASSERT_NE(scene, nullptr);
        auto* map = Controller().miniMapFollow.Get();
        ASSERT_NE(map, nullptr);
        GameObject* followed = c.drove ? driven : Controller().currentPlayer.Get();
        ASSERT_EQ(map->target(), followed);

        Controller().levelManager->GetCutScene()->StartLastCutScene();
        world.Tick(1.0 / 60);
        EXPECT_FALSE(driven->activeInHierarchy());
        scene->SetActive(false);
        world.Tick(1.0 / 60);
        EXPECT_EQ(driven->activeInHierarchy(), c.drove);
        EXPECT_EQ(map->target(), followed);
        EXPECT_FALSE(scene->GetComponent<DrivenVehicleStandIn>()->hiddenVehicle());
    }
    EXPECT_EQ(Errors(), 0);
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
