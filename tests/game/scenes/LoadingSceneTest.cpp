// The loading-screen scene as its builder makes it from content: the timeline at 2, 5.5 and
// 10 s with the real layout (the ball reaches the pane), and content that is missing or bad.
#include "game/scenes/LoadingScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/gameplay/brokenGlassVR.h"
#include "game/gameplay/hitDetect.h"
#include "game/gameplay/SceneNames.h"
#include "game/scenes/GameScenes.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;

const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

// The one object of that name, active or not; null when there is none or several.
GameObject* FindIn(const engine::World& world, const char* name) {
    const auto found = world.FindAllByName(name, /*includeInactive=*/true);
    return found.size() == 1 ? found[0] : nullptr;
}
// A fixed step makes the timeline repeatable: a moment at t seconds is frame 60 * t, so 5.5 s is
// frame 330.
constexpr double kFrame = 1.0 / 60;

// Tests call Launch once and then move forward with RunUntil. The game scene is a small substitute
// with one object, so the switch at the end can be seen by scene name without building a level.
class LoadingSceneTest : public ::testing::Test {
protected:
    LoadingSceneTest() : audio(world.AddSystem<engine::AudioSystem>()) {
        world.AddSystem<engine::PhysicsSystem>(world);
        world.RegisterScene(kSceneGamePlay, kSceneNameGamePlay, [](engine::World& w) { w.CreateObject("Level"); });
    }
    void Launch(const fs::path& assets) {
        // The path is captured by value because the world keeps this function after Launch has
        // returned.
        world.RegisterScene(kSceneNameLoading, [assets](engine::World& w) { BuildLoading(w, assets); });
        ASSERT_TRUE(world.LoadSceneNow(kSceneNameLoading));
        // A tick of zero length runs a first frame without moving the clock, so frames_ rightly
        // starts at 0.
        world.Tick(0);
    }
    // Runs whole frames until `seconds` have passed since the launch.
    void RunUntil(double seconds) {
        // Time is the frame count times the step, not a running sum, so rounding does not build
        // up; the small margin stops one frame too many. RunUntil(2) stops at frame 120 and
        // RunUntil(2 - kFrame) at 119. Later calls carry on from there, and an earlier time does
        // nothing.
        while (frames_ * kFrame < seconds - 1e-9) {
            world.Tick(kFrame);
            ++frames_;
        }
    }
    GameObject* Find(const char* name) { return FindIn(world, name); }
    bool Loaded() const { return world.activeSceneName() == kSceneNameGamePlay; }
    // Null when the pane is absent or not unique; a caller that dereferences the result relies on
    // the pane being there.
    brokenGlassVR* Glass() {
        GameObject* pane = Find("GlassPane");
        return pane ? pane->GetComponent<brokenGlassVR>() : nullptr;
    }

    // Must stay declared before audio: members are built in this order, and the reference is bound
    // to a system that the world creates.
    engine::World world;
    engine::AudioSystem& audio;
    long long frames_ = 0;
};

TEST_F(LoadingSceneTest, TheContentsTimelineThrowsTheBallThroughThePaneAndLoadsTheGameAtTen) {
    // Capturing starts before the launch, so errors logged while the scene is being built are seen
    // too.
    engine::ScopedLogCapture log;
    Launch(kAssets);
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    ASSERT_NE(Glass(), nullptr);
    EXPECT_NE(Find("GlassPane")->GetComponent<hitDetect>(), nullptr);
    EXPECT_TRUE(Find("superHeroCharacter")->activeSelf());
    EXPECT_FALSE(Find("magicBallDummy")->activeSelf());
    EXPECT_FALSE(Find("canvasObj")->activeSelf());
    EXPECT_EQ(LoadingScreenManager::Instance(world), Find("LoadingScreenManager")->GetComponent<LoadingScreenManager>());

    // Each moment is checked on both sides: still hidden at frame 119, shown at frame 120. The
    // same is done for 5.5 s with frames 329 and 330.
    RunUntil(2 - kFrame);
    EXPECT_FALSE(Find("magicBallDummy")->activeSelf());
    RunUntil(2);
    EXPECT_TRUE(Find("magicBallDummy")->activeSelf());
    RunUntil(5.5 - kFrame);
    EXPECT_FALSE(Find("magicBallOriginal")->activeSelf());
    EXPECT_TRUE(Find("particlesObject")->activeSelf());
    RunUntil(5.5);
    EXPECT_TRUE(Find("magicBallOriginal")->activeSelf());
    EXPECT_FALSE(Find("particlesObject")->activeSelf());
    // At 5.5 s the ball has only just appeared; a pane already cracked here would mean that
    // something other than its flight broke it.
    EXPECT_FALSE(Glass()->_cracked);

    // The ball reaches the pane well before the load: crack, sound, canvas, ball gone.
    RunUntil(7);
    EXPECT_TRUE(Glass()->_cracked);
    EXPECT_GT(Glass()->_distortion, 0);
    EXPECT_EQ(Find("GlassPane")->transform().localScale, (engine::Vec3{5, 5, 5}));
    EXPECT_TRUE(audio.Played("brokenGlass"));
    EXPECT_TRUE(Find("canvasObj")->activeSelf());
    EXPECT_FALSE(Find("magicBallOriginal")->activeSelf());

    // Frame 599 must still be the loading screen. The check after it is at frame 601, which leaves
    // one frame past ten seconds for the load to happen.
    RunUntil(10 - kFrame);
    EXPECT_FALSE(Loaded());
    RunUntil(10 + kFrame);
    EXPECT_TRUE(Loaded());
}

TEST_F(LoadingSceneTest, WithoutItsContentTheScreenStillPlaysAndLoadsTheGame) {
    hrtest::TempDir empty;
    engine::ScopedLogCapture log;
    Launch(empty.path());
    // The folder has no scenes/Loading.json. That is logged as an error, yet the scene is built
    // from defaults and runs through to the load.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Loading.json"));
    ASSERT_NE(Find("canvasObj"), nullptr);
    RunUntil(7);
    EXPECT_TRUE(Glass()->_cracked) << "the defaults put the pane in the ball's path";
    EXPECT_TRUE(Find("canvasObj")->activeSelf());
    RunUntil(10 + kFrame);
    EXPECT_TRUE(Loaded());
}

TEST_F(LoadingSceneTest, BadValuesAreSaidAndKeepTheirDefaults) {
    struct Case {
        const char* content;
        const char* error;
    };
    // Each content is wrong in one place and leaves other sections out. Values of the right type
    // but out of range are refused as well: a pane size of 0, a repair speed of -4, a colour
    // channel of 2. The last case is valid JSON that is not an object, so its camera counts as
    // missing.
    const Case cases[] = {
        {R"({"camera": {"position": [0, 1]}})", "camera.position: expected three numbers"},
        {R"({"pane": {"position": [0, "a", 8]}})", "pane.position: expected three numbers"},
        {R"({"pane": {"size": [8, 5, 0]}})", "pane.size: expected three numbers"},
        {R"({"pane": {"repairSpeed": -4}})", "pane.repairSpeed: expected a number"},
        {R"({"ball": {"throwSpeed": "fast"}})", "ball.throwSpeed: expected a number"},
        {R"({"ball": {"color": [2, 0, 0]}})", "ball.color: expected three or four numbers from 0 to 1"},
        {R"({"hero": 3})", "hero: expected an object"},
        {R"({"hero": {"figure": "chosen"}})", "hero.figure: expected \"selected\"; the capsule is used"},
        {R"({"camera": {"position": [0, 1.5, 10], "turn": [0, "x", 0]}})", "camera.turn: expected three numbers"},
        {R"({"set": {"parts": 4}})", "set"},
        {R"({"ui": {"name": "other"}})", "ui: the root is not named \"canvasObj\""},
        {R"([1, 2])", "camera: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // Declared before the world, so the folder outlives it; the scene function below holds
        // this variable by reference.
        hrtest::TempDir assets;
        hrtest::WriteFile(assets / "scenes/Loading.json", c.content);
        engine::ScopedLogCapture log;
        // A new world for each case and not the fixture's, so no scene or object carries over from
        // the case before.
        engine::World w;
        w.AddSystem<engine::AudioSystem>();
        w.AddSystem<engine::PhysicsSystem>(w);
        w.RegisterScene(kSceneGamePlay, kSceneNameGamePlay, [](engine::World& ww) { ww.CreateObject("Level"); });
        w.RegisterScene(kSceneNameLoading, [&assets](engine::World& ww) { BuildLoading(ww, assets.path()); });
        ASSERT_TRUE(w.LoadSceneNow(kSceneNameLoading));
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("Content Loading.json: ") + c.error));
        GameObject* canvas = FindIn(w, "canvasObj");
        ASSERT_NE(canvas, nullptr);
        EXPECT_FALSE(canvas->activeSelf());
        // Up to 421 frames, about 7 s, ending as soon as the canvas shows. That stays short of the
        // load at ten seconds, so the canvas pointer still belongs to the running scene.
        for (int frame = 0; frame <= 60 * 7 && !canvas->activeSelf(); ++frame) w.Tick(kFrame);
        EXPECT_TRUE(canvas->activeSelf()) << "the ball still breaks the pane";
    }
}

// The game's content stands the selected hero, as the menu shows it, on the rooftop set.
TEST_F(LoadingSceneTest, TheContentDressesTheSelectedHeroOnItsSet) {
    engine::ScopedLogCapture log;
    Launch(kAssets);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "Loading.json"));
    GameObject* hero = Find("superHeroCharacter");
    ASSERT_NE(hero, nullptr);
    // Counts the object itself and its direct children; deeper descendants are not included.
    auto renderersUnder = [](GameObject& o) {
        int n = o.GetComponent<engine::MeshRenderer>() ? 1 : 0;
        for (engine::Transform* c : o.transform().children())
            n += c->gameObject().GetComponent<engine::MeshRenderer>() ? 1 : 0;
        return n;
    };
    // The hero's root may have no renderer of its own when the figure is made of child parts, so
    // null is accepted and only a capsule fails.
    const auto* own = hero->GetComponent<engine::MeshRenderer>();
    EXPECT_TRUE(!own || own->shape != engine::PrimitiveShape::Capsule) << "the capsule stand-in is gone";
    EXPECT_GT(renderersUnder(*hero), 3) << "a figure of parts, as the menu's hero";
    GameObject* set = Find("loadingSet");
    ASSERT_NE(set, nullptr);
    // Lower bounds instead of exact counts, so parts can be added to the figure or the set without
    // changing this test.
    EXPECT_GT(renderersUnder(*set), 10);
    // The timeline still plays: the ball breaks the pane and the canvas shows.
    RunUntil(7);
    EXPECT_TRUE(Glass()->_cracked);
    EXPECT_TRUE(Find("canvasObj")->activeSelf());
}

TEST(LoadingSceneRegistration, TheGameRegistersTheLoadingScreenByName) {
    engine::World world;
    world.AddSystem<engine::AudioSystem>();
    world.AddSystem<engine::PhysicsSystem>(world);
    // Uses the game's own registration where the fixture registers the scene itself, so this
    // covers the link between the scene's name and its builder.
    RegisterGameScenes(world, AppSettings{}, kAssets);
    ASSERT_TRUE(world.LoadSceneNow(kSceneNameLoading));
    // No tick is needed: the hero exists as soon as the scene has been built.
    EXPECT_NE(FindIn(world, "superHeroCharacter"), nullptr);
}

}  // namespace
}  // namespace game
