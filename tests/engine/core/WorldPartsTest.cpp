// The world's parts seen through the facade: the cap on a frame's fixed steps, the per-type
// index behind FindObjectOfType, scene-load subscriptions, the scene-load log line, routines
// ended per object, and the hooks only the engine may call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SystemList.h"
#include "engine/core/World.h"
#include "tests/engine/core/Recorder.h"

namespace engine {
namespace {

using hrtest::EventLog;
using hrtest::kFrame;
using hrtest::SystemRecorder;
using hrtest::TickFrames;
using Lines = std::vector<std::string>;

// ---- the engine-only hooks are private

template <class W>
concept CanTick = requires(W& w) { w.Tick(0.0); };
// Access control takes part in substitution, so naming a private member inside a
// requires-expression makes the concept false instead of stopping the build. That holds only
// because W is a template parameter: written directly against World, the same expression would be
// a plain compile error.
template <class W>
concept CanCallActivationHook = requires(W& w, GameObject& o) { w.OnActivationChanged(o, false); };
template <class W>
concept CanCallComponentAddedHook = requires(W& w, Component& c) { w.OnComponentAdded(c); };
template <class W>
concept CanCallEnabledHook = requires(W& w, Component& c) { w.OnEnabledChanged(c); };
template <class W>
concept CanReachScheduler = requires(W& w) { w.scheduler(); };
// The positive control for the four negated asserts below: a probe that answered false for
// everything would let them all pass, so one concept of the same shape has to find a public
// member.
static_assert(CanTick<World>, "the probe itself must see public members");
static_assert(!CanCallActivationHook<World>, "OnActivationChanged is for GameObject only");
static_assert(!CanCallComponentAddedHook<World>, "OnComponentAdded is for GameObject only");
static_assert(!CanCallEnabledHook<World>, "OnEnabledChanged is for Component only");
static_assert(!CanReachScheduler<World>, "routines are started through Component");

// ---- time

TEST(WorldTime, OneFrameRunsAtMostSeventeenFixedStepsWhateverTheTimeScale) {
    // The first two numbers go in, the last three come out. The step counts follow from a fixed
    // step of 0.02 s: 0.3 s of game time at scale 1 gives 0.3 / 0.02 = 15 steps.
    struct Case {
        float timeScale;
        double frameSeconds;
        int frames;
        double expectedDelta;  // game time of each frame
        int expectedSteps;     // over all frames
        int maxStepsInAFrame;
    };
    // A capped frame is 1/3 s: 16 steps use 0.32 s and carry 0.0133 s over, so the next frame has
    // 0.3467 s and runs 17. Ten such frames hold 3.333 s, hence 166 steps, and sixty hold 20 s,
    // hence 1000. The last row shows that the cap applies after scaling: 1 s at scale 0.5 asks for
    // 0.5 s and gets 1/3, where capping the real time first would give 1/6.
    const Case cases[] = {
        {10.0f, 1.0, 1, 1.0 / 3.0, 16, 16},   // 10 s of game time asked: a third of a second run
        {10.0f, 1.0, 10, 1.0 / 3.0, 166, 17},  // the remainder carried makes some frames 17
        {100.0f, kFrame, 60, 1.0 / 3.0, 1000, 17},
        {10.0f, kFrame, 60, 10.0 / 60.0, 500, 9},  // under the cap: every step of the scaled time
        {1.0f, 0.3, 1, 0.3, 15, 15},
        {0.5f, 1.0, 1, 1.0 / 3.0, 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << ", " << c.frames << " frames of " << c.frameSeconds << " s");
        EventLog log;
        World world;
        auto& system = world.AddSystem<SystemRecorder>(log, hrtest::Steps{"OnFixedStep"});
        world.time().timeScale = c.timeScale;
        int maxInAFrame = 0;
        for (int i = 0; i < c.frames; ++i) {
            const int before = system.fixedSteps;
            world.Tick(c.frameSeconds);
            // fixedSteps is a running total over all frames, so the steps of this frame are its
            // growth across the Tick.
            maxInAFrame = std::max(maxInAFrame, system.fixedSteps - before);
            EXPECT_NEAR(world.time().deltaTime, c.expectedDelta, 1e-9);
        }
        EXPECT_EQ(system.fixedSteps, c.expectedSteps);
        EXPECT_EQ(maxInAFrame, c.maxStepsInAFrame);
        EXPECT_NEAR(world.time().time, c.frames * c.expectedDelta, 1e-6);
        // The two clocks part here. In the first case time ends at 1/3 s while unscaledTime ends
        // at the full 1 s.
        EXPECT_NEAR(world.time().unscaledTime, c.frames * c.frameSeconds, 1e-9) << "real time is never capped";
    }
}

// ---- searches by type

struct Shape : Component {
    explicit Shape(std::string n) : name(std::move(n)) {}
    std::string name;
};
struct Circle final : Shape {
    using Shape::Shape;
};
struct Square : Shape {
    using Shape::Shape;
};
// Two levels below Shape, so a search for Shape has to match a base of a base and not just the
// direct one.
struct Cube final : Square {
    using Square::Square;
};
// Shares only Component with the shapes; no search for a shape may return it.
struct Unrelated final : Component {};

// Keeps the order of `found`, since the order of the results is part of what the searches are
// checked for.
template <class T>
Lines NamesOf(const std::vector<T*>& found) {
    Lines names;
    for (const T* t : found) names.push_back(t->name);
    return names;
}

// The three searches share one set of components but ask at different depths of the type tree, so
// an index filled for one type must not leak into or shadow another. The early miss on Shape
// matters too: the types added after it must still be found.
TEST(WorldFind, ByTypeFollowsCreationThenComponentOrderAcrossDerivedTypes) {
    World world;
    EXPECT_EQ(world.FindObjectOfType<Shape>(), nullptr) << "asked before any component exists";
    GameObject& first = world.CreateObject("first");
    GameObject& second = world.CreateObject("second");
    GameObject& hidden = world.CreateObject("hidden");
    second.AddComponent<Cube>("second cube");
    second.AddComponent<Circle>("second circle");
    hidden.AddComponent<Circle>("hidden circle");
    // Inactive objects are left out of the search without losing their place: once active again,
    // the object comes after "second", as it was created later.
    hidden.SetActive(false);
    world.CreateObject("plain").AddComponent<Unrelated>();
    // Added last, to the object created first: first in every search.
    first.AddComponent<Square>("first square");

    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Shape>()), (Lines{"first square", "second cube", "second circle"}));
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Square>()), (Lines{"first square", "second cube"}));
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Circle>()), (Lines{"second circle"}));
    EXPECT_EQ(world.FindObjectOfType<Shape>()->name, "first square");
    EXPECT_EQ(world.FindObjectOfType<Cube>()->name, "second cube");
    EXPECT_NE(world.FindObjectOfType<Unrelated>(), nullptr);

    hidden.SetActive(true);
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Circle>()), (Lines{"second circle", "hidden circle"}));
    // Destroy only queues the object, yet the searches drop it at once. The Tick further down
    // carries the destruction out, and the same list must come back afterwards.
    world.Destroy(second);
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Shape>()), (Lines{"first square", "hidden circle"}))
        << "an object queued for destruction is not found";
    world.Tick(kFrame);
    EXPECT_EQ(NamesOf(world.FindObjectsOfType<Shape>()), (Lines{"first square", "hidden circle"}));
    EXPECT_EQ(world.FindObjectOfType<Cube>(), nullptr);
}

TEST(WorldFind, ATypeWhoseComponentsAllWentIsFoundAgainWhenOneIsAdded) {
    World world;
    GameObject& o = world.CreateObject("o");
    Cube* cube = o.AddComponent<Cube>("old cube");
    // Destroys the component alone. Its object lives on with no Cube, so the type is known to the
    // world but has no instances left.
    world.Destroy(*cube);
    world.Tick(kFrame);
    // Asked while no Cube exists: the search cannot tell yet whether a Cube is a Square.
    EXPECT_EQ(world.FindObjectOfType<Square>(), nullptr);
    world.CreateObject("p").AddComponent<Cube>("new cube");
    ASSERT_NE(world.FindObjectOfType<Square>(), nullptr);
    EXPECT_EQ(world.FindObjectOfType<Square>()->name, "new cube");
    EXPECT_EQ(world.FindObjectOfType<Circle>(), nullptr) << "nor does it make a Cube a Circle";
}

// ---- scenes

// A system is found by its type or a base of it, the first added first; a type looked for before
// its system was added is found once it is there, and nothing is found after Clear.
TEST(WorldSystems, LookupsFindTheFirstOfATypeAlsoWhenAddedAfterAnEarlierMiss) {
    // A three-type family in which Derived can answer for Base, while Other can answer only for
    // itself.
    struct Base : engine::WorldSystem {};
    struct Derived : Base {};
    struct Other : engine::WorldSystem {};
    engine::SystemList list;
    EXPECT_EQ(list.Get<Base>(), nullptr);
    Derived& first = list.Add<Derived>();
    EXPECT_EQ(list.Get<Base>(), &first) << "a miss is not remembered";
    EXPECT_EQ(list.Get<Derived>(), &first);
    // Now two systems match Base. The earlier Derived must stay the answer, although the new one
    // is the exact type.
    list.Add<Base>();
    EXPECT_EQ(list.Get<Base>(), &first) << "the first added stays the answer";
    EXPECT_EQ(list.Get<Other>(), nullptr);
    Other& other = list.Add<Other>();
    EXPECT_EQ(list.Get<Other>(), &other);
    // Clear must also drop whatever the earlier lookups remembered, or Get would return a pointer
    // to a system that is gone.
    list.Clear();
    EXPECT_EQ(list.Get<Base>(), nullptr);
    EXPECT_EQ(list.Get<Other>(), nullptr);
    engine::SystemList second;  // another list answers for itself
    EXPECT_EQ(second.Get<Derived>(), nullptr);
}

TEST(WorldScene, ListenersCanBeRemovedAndEndWithTheirOwner) {
    World world;
    world.RegisterScene(0, "Splash", [](World&) {});
    Lines heard;
    GameObject& keeper = world.CreateObject("keeper");
    // Both owners survive the scene loads, so a listener of theirs can end only through the
    // owner's own destruction, which happens to `doomed` alone.
    world.DontDestroyOnLoad(keeper);
    GameObject& doomed = world.CreateObject("doomed");
    world.DontDestroyOnLoad(doomed);
    SceneListenerId removed = world.AddSceneLoadedListener([&](const std::string&) { heard.push_back("removed"); });
    // Declared ahead of the listener because the lambda captures it by reference and reads it when
    // the notice arrives, by which time the assignment has stored the real id.
    SceneListenerId self{};
    self = world.AddSceneLoadedListener([&](const std::string&) {
        heard.push_back("once");
        world.RemoveSceneLoadedListener(self);  // from inside a notice
    });
    world.AddSceneLoadedListener(keeper, [&](const std::string&) { heard.push_back("keeper"); });
    world.AddSceneLoadedListener(doomed, [&](const std::string&) { heard.push_back("doomed"); });
    world.AddSceneLoadedListener([&](const std::string& name) { heard.push_back("always " + name); });

    // Removed before the first load, so "removed" never reaches `heard`.
    world.RemoveSceneLoadedListener(removed);
    world.LoadSceneNow("Splash");
    // "once" removes itself during this notice, and the three listeners behind it must still be
    // called, in the order they were added.
    EXPECT_EQ(heard, (Lines{"once", "keeper", "doomed", "always Splash"}));
    heard.clear();
    world.Destroy(doomed);
    world.Tick(kFrame);
    world.LoadSceneNow("Splash");
    EXPECT_EQ(heard, (Lines{"keeper", "always Splash"}));
    world.RemoveSceneLoadedListener(removed);  // twice: nothing happens
    // A default-made id belongs to no listener here and must be accepted quietly.
    world.RemoveSceneLoadedListener({});
}

TEST(WorldScene, EachLoadIsLoggedWithItsNameAndBuildIndex) {
    World world;
    world.RegisterScene(0, "Splash", [](World&) {});
    world.RegisterScene("Bonus", [](World&) {});
    ScopedLogCapture capture;
    world.LoadSceneNow("Splash");
    // LoadScene, unlike LoadSceneNow, is followed by a Tick, within which the load has to happen
    // and be logged.
    world.LoadScene("Bonus");
    world.Tick(kFrame);
    world.LoadSceneNow("Splash");
    EXPECT_EQ(capture.Count("Scene loaded: Splash (build index 0)"), 2);
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "Scene loaded: Bonus (by name only)"));
    for (const auto& line : capture.lines()) EXPECT_EQ(line.level, LogLevel::Info) << line.text;
}

// ---- routines end per object

Routine CountFrames(int& n) {
    // Runs until something ends it. The wait comes before the count, so each Tick after the start
    // adds one per running routine. `n` is a reference kept in the coroutine, so the counter must
    // outlive every resumption.
    for (;;) {
        co_await NextFrame();
        ++n;
    }
}

struct Runner : Component {};

TEST(WorldRoutines, DeactivatingAnObjectEndsTheRoutinesOfAllItsComponentsAndNoOthers) {
    World world;
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent.transform());
    GameObject& other = world.CreateObject("other");
    int parentA = 0, parentB = 0, childFrames = 0, otherFrames = 0;
    Runner* a = parent.AddComponent<Runner>();
    Runner* b = parent.AddComponent<Runner>();
    parent.AddComponent<Runner>();  // runs none
    a->StartCoroutine(CountFrames(parentA));
    b->StartCoroutine(CountFrames(parentB));
    b->StartCoroutine(CountFrames(parentB));
    child.AddComponent<Runner>()->StartCoroutine(CountFrames(childFrames));
    other.AddComponent<Runner>()->StartCoroutine(CountFrames(otherFrames));
    world.Tick(kFrame);
    // One on a, two on b, one on the child and one on the other object.
    EXPECT_EQ(world.runningRoutineCount(), 5);

    parent.SetActive(false);
    EXPECT_EQ(world.runningRoutineCount(), 1) << "the child's routine ends with its parent's deactivation";
    world.Tick(kFrame);
    EXPECT_EQ(parentA, 1);
    // Two routines share this counter, and each ran for the single frame before the deactivation.
    EXPECT_EQ(parentB, 2);
    EXPECT_EQ(childFrames, 1);
    EXPECT_EQ(otherFrames, 2);

    parent.SetActive(true);
    b->StartCoroutine(CountFrames(parentB));
    world.Tick(kFrame);
    // 3 and not 5: reactivating the object does not bring back the two routines that had ended.
    EXPECT_EQ(parentB, 3) << "a routine started after reactivation runs";
    b->StopAllCoroutines();
    // What remains is the routine of `other`, which no step of the test touches.
    EXPECT_EQ(world.runningRoutineCount(), 1);
}

}  // namespace
}  // namespace engine
