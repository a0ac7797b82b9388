/*
 * Checks how a world replaces its scene: by index or by name, at once or at the end of a frame.
 * Most tests fill a fresh world from one shared scene table, ask for a load, run a frame and
 * compare the paths of the objects left. A load asked for with LoadScene takes effect only in a
 * Tick, while LoadSceneNow works at once and may not be called from inside a frame. The tests also
 * cover what outlives a load, what a refused load leaves alone, and what listeners are told.
 */
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/engine/core/Recorder.h"

namespace engine {
namespace {

using hrtest::CountFrames;
using hrtest::kFrame;
using hrtest::TickFrames;
using Lines = std::vector<std::string>;

// A marker without data, so that the searches by type find exactly what these tests and the menu
// scene put there.
struct Beacon : Component {};

// Paths in the order the world keeps its objects, a child written as "parent/child", so that a
// comparison covers nesting and order as well as presence.
Lines ObjectPaths(const World& world) {
    Lines names;
    for (auto& o : world.objects()) names.push_back(o->Path());
    return names;
}

// The game's scene table: three by build index, one by name only.
void RegisterScenes(World& world) {
    world.RegisterScene(0, "Splash", [](World& w) {
        w.CreateObject("splashLogo");
        GameObject& root = w.CreateObject("splashRoot");
        w.CreateObject("splashChild", &root.transform());
    });
    world.RegisterScene(1, "MainMenu", [](World& w) {
        w.CreateObject("hidden").AddComponent<Beacon>();
        // The inactive Beacon belongs to an object created before "menuPanel". A search that did
        // not skip it would return it ahead of the menu's.
        w.FindAllByName("hidden", true).front()->SetActive(false);
        w.CreateObject("menuPanel").AddComponent<Beacon>();
    });
    world.RegisterScene(2, "GamePlay", [](World& w) { w.CreateObject("level"); });
    world.RegisterScene("Bonus", [](World& w) { w.CreateObject("bonusRoom"); });
}

TEST(WorldScene, LoadByIndexOrNameReplacesEverythingNotPersistentAtTheEndOfTheFrame) {
    struct Case {
        const char* what;
        std::function<bool(World&)> load;
    };
    const std::vector<Case> cases = {
        {"by index", [](World& w) { return w.LoadScene(1); }},
        {"by name", [](World& w) { return w.LoadScene("MainMenu"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int count = 0;
        World world;
        RegisterScenes(world);
        // Counts as the first load, which is why the count is 2 after MainMenu.
        ASSERT_TRUE(world.LoadSceneNow("Splash"));
        GameObject& services = world.CreateObject("services");
        GameObject& servicesChild = world.CreateObject("servicesChild", &services.transform());
        world.DontDestroyOnLoad(servicesChild);  // marks its root
        servicesChild.AddComponent<Component>()->StartCoroutine(CountFrames(count));
        // Follows an object the load must free, so the test can tell when that happens without
        // touching the object.
        Handle<GameObject> logo(world.FindAllByName("splashLogo").front());
        world.Tick(kFrame);
        ASSERT_EQ(count, 1);

        ASSERT_TRUE(c.load(world));
        EXPECT_TRUE(logo) << "a load waits for the end of the frame";
        EXPECT_EQ(world.activeSceneName(), "Splash");

        // The load comes at the end of this frame. The persistent root and its child stay in
        // front, and the new scene's objects follow.
        world.Tick(kFrame);
        EXPECT_FALSE(logo);
        EXPECT_EQ(ObjectPaths(world), (Lines{"services", "services/servicesChild", "hidden", "menuPanel"}));
        EXPECT_EQ(world.activeSceneName(), "MainMenu");
        EXPECT_EQ(world.activeSceneIndex(), 1);
        EXPECT_EQ(world.sceneLoadCount(), 2);
        TickFrames(world, 2);
        // One from the frame before the load, one from the frame of the load and two since: the
        // routine missed no frame.
        EXPECT_EQ(count, 4) << "the persistent object's routine goes on across the load";
    }
}

TEST(WorldScene, UnknownSceneIsRefusedWithAnErrorAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<bool(World&)> load;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"unknown index", [](World& w) { return w.LoadScene(7); }, "build index 7"},
        {"negative index", [](World& w) { return w.LoadScene(-1); }, "build index -1"},
        {"unknown name", [](World& w) { return w.LoadScene("Nowhere"); }, "'Nowhere'"},
        {"unknown name now", [](World& w) { return w.LoadSceneNow("Nowhere"); }, "'Nowhere'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        RegisterScenes(world);
        ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
        // Starts after GamePlay is loaded, so the line logged for that load does not count towards
        // the single error expected.
        ScopedLogCapture capture;
        EXPECT_FALSE(c.load(world));
        // A refused request must leave nothing queued, and this frame would carry out anything
        // that was.
        world.Tick(kFrame);
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
        EXPECT_NE(capture.lines()[0].text.find(c.logged), std::string::npos) << capture.lines()[0].text;
        EXPECT_EQ(world.activeSceneName(), "GamePlay");
        EXPECT_EQ(world.sceneLoadCount(), 1);
        EXPECT_EQ(ObjectPaths(world), (Lines{"level"}));
    }
}

TEST(WorldSceneDeathTest, LoadSceneNowFromInsideAFrameAsksForLoadScene) {
#ifdef NDEBUG
    GTEST_SKIP() << "asserts are compiled out in this build";
#else
    // Must be set before the death test. In this style the child process starts the test program
    // anew and runs up to the statement, instead of going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    World world;
    RegisterScenes(world);
    world.LoadSceneNow("Splash");
    // The statement runs in the child process, so the world here is not touched. The child must
    // die with the given words on its error output.
    EXPECT_DEATH(
        {
            hrtest::EventLog log;
            auto* r = world.CreateObject("r").AddComponent<hrtest::Recorder>(log, "r");
            r->on["Update"] = [&] { world.LoadSceneNow("MainMenu"); };
            world.Tick(kFrame);
        },
        "use LoadScene");
#endif
}

// The object count shows when the notice comes: the old scene's objects are gone and the new one's
// are built. Splash makes 3, and GamePlay then has 1, not 4.
TEST(WorldScene, ListenersHearEveryLoadInOrder) {
    Lines heard;
    World world;
    RegisterScenes(world);
    world.AddSceneLoadedListener([&](const std::string& name) { heard.push_back("first " + name); });
    world.AddSceneLoadedListener([&](const std::string& name) {
        heard.push_back("second " + name + " with " + std::to_string(world.objects().size()) + " objects");
    });
    world.LoadSceneNow("Splash");
    world.LoadScene(2);
    world.Tick(kFrame);
    world.LoadScene("Bonus");
    world.Tick(kFrame);
    EXPECT_EQ(heard, (Lines{"first Splash", "second Splash with 3 objects", "first GamePlay",
                            "second GamePlay with 1 objects", "first Bonus", "second Bonus with 1 objects"}));
}

TEST(WorldScene, FindObjectOfTypeSearchesActiveObjectsIncludingPersistentOnes) {
    World world;
    RegisterScenes(world);
    // Created before the menu's objects, so its Beacon comes first in the results.
    GameObject& keeper = world.CreateObject("keeper");
    world.DontDestroyOnLoad(keeper);
    Beacon* kept = keeper.AddComponent<Beacon>();
    world.LoadScene("MainMenu");
    world.Tick(kFrame);
    Beacon* menu = world.FindAllByName("menuPanel").front()->GetComponent<Beacon>();
    EXPECT_EQ(world.FindObjectsOfType<Beacon>(), (std::vector<Beacon*>{kept, menu})) << "the inactive one is skipped";

    // GamePlay has no Beacon, so only the persistent one can still be found.
    world.LoadScene(2);
    world.Tick(kFrame);
    EXPECT_EQ(world.FindObjectOfType<Beacon>(), kept);
    keeper.SetActive(false);
    EXPECT_EQ(world.FindObjectOfType<Beacon>(), nullptr);
}

TEST(WorldScene, LoadQueuedBeforeMoreScenesAreRegisteredStillLoadsTheSceneAsked) {
    World world;
    RegisterScenes(world);
    ASSERT_TRUE(world.LoadScene("Bonus"));
    // The load stays pending while the table grows by 64 scenes, so what it remembers of "Bonus"
    // must still be good afterwards. No builder is needed, as none of these is loaded.
    for (int i = 0; i < 64; ++i) world.RegisterScene("Extra" + std::to_string(i), nullptr);
    world.Tick(kFrame);
    EXPECT_EQ(world.activeSceneName(), "Bonus");
    EXPECT_EQ(ObjectPaths(world), (Lines{"bonusRoom"}));
}

}  // namespace
}  // namespace engine
