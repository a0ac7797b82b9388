/*
 * Checks the world's frame: the order of its steps, how many fixed steps a given time yields, and
 * when destroys take effect. Recorders on objects and systems write the hooks they receive to one
 * log, which a test empties with Take and compares with the exact list expected. Requests are
 * often made from an Update hook, because a destroy or a load asked for there must wait for the
 * end of that frame.
 */
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/core/Recorder.h"

namespace engine {
namespace {

using hrtest::EventLog;
using hrtest::kFrame;
using hrtest::Recorder;
using hrtest::Steps;
using hrtest::SystemRecorder;
using hrtest::TickFrames;
using Lines = std::vector<std::string>;

// Waits before it writes, so it logs nothing when started and one line in each frame after that.
// It ends only from outside.
Routine LogEveryFrame(EventLog& log) {
    for (;;) {
        co_await NextFrame();
        log.Add("routine");
    }
}

// Resumes after drawing but before the frame's destroys and scene load, as the expected list below
// shows.
Routine LogAtEveryEndOfFrame(EventLog& log) {
    for (;;) {
        co_await WaitForEndOfFrame();
        log.Add("end-of-frame routine");
    }
}

// Three objects take different ways through the frame: "a" is persistent and stays, "d" is
// destroyed by request and "e" goes with the scene load. So the log shows both destroy phases, the
// requested one first.
TEST(WorldFrame, RunsEveryStepOfAFrameInOrder) {
    EventLog log;
    World world;
    world.AddSystem<SystemRecorder>(log);
    world.RegisterScene("Next", [&](World&) { log.Add("scene Next built"); });
    world.AddSceneLoadedListener([&](const std::string& name) { log.Add("scene " + name + " loaded"); });

    GameObject& stays = world.CreateObject("a");
    world.DontDestroyOnLoad(stays);
    Recorder* a = stays.AddComponent<Recorder>(log, "a");
    GameObject& destroyed = world.CreateObject("d");
    destroyed.AddComponent<Recorder>(log, "d", Steps{"OnDisable", "OnDestroy"});
    world.CreateObject("e").AddComponent<Recorder>(log, "e", Steps{"OnDisable", "OnDestroy"});
    a->StartCoroutine(LogEveryFrame(log));
    a->StartCoroutine(LogAtEveryEndOfFrame(log));
    // Due after 0.01 s, within the first frame's 0.045 s. It fires once, so the second frame has
    // no such line.
    a->Invoke([&] { log.Add("invoke"); }, 0.01);
    // Asks for the destroy and the load in the first frame, then removes itself so that the second
    // frame asks for nothing.
    a->on["Update"] = [&] {
        world.Destroy(destroyed);
        world.LoadScene("Next");
        a->on.erase("Update");
    };
    // Drops what the setup has logged, so the comparison starts with the frame.
    log.Take();

    world.Tick(0.045);  // two fixed steps of 0.02; 0.005 s carried to the next frame
    EXPECT_EQ(log.Take(), (Lines{
                              "sys:OnFrameBegin",
                              "a:Start",
                              "sys:OnFixedStep",
                              "a:FixedUpdate",
                              "sys:OnFixedStep",
                              "a:FixedUpdate",
                              "a:Update",
                              "invoke",
                              "routine",
                              "a:LateUpdate",
                              "a:OnGUI",
                              "sys:OnDraw",
                              "end-of-frame routine",
                              "d:OnDisable",
                              "d:OnDestroy",
                              "sys:OnObjectDestroyed d",
                              "e:OnDisable",
                              "e:OnDestroy",
                              "sys:OnObjectDestroyed e",
                              "scene Next built",
                              "scene Next loaded",
                          }));

    world.Tick(0.015);  // 0.005 + 0.015 makes one more fixed step
    EXPECT_EQ(log.Take(), (Lines{"sys:OnFrameBegin", "sys:OnFixedStep", "a:FixedUpdate", "a:Update", "routine",
                                 "a:LateUpdate", "a:OnGUI", "sys:OnDraw", "end-of-frame routine"}));
}

// A system that, on its first OnFrameBegin, adds further systems (as a service may on its
// first frame); each writes its hooks to the log under its own name.
class AddingSystem : public WorldSystem {
public:
    AddingSystem(EventLog& log, std::string name, bool adds) : log_(&log), name_(std::move(name)), adds_(adds) {}
    void OnFrameBegin(World& world) override {
        log_->Add(name_ + ":OnFrameBegin");
        // Eight: enough to make the list of systems grow, and move, while it is walked.
        if (std::exchange(adds_, false))
            for (int i = 0; i < 8; ++i) world.AddSystem<AddingSystem>(*log_, name_ + "+" + std::to_string(i), false);
    }
    void OnDraw(World&) override { log_->Add(name_ + ":OnDraw"); }

private:
    EventLog* log_;
    std::string name_;
    bool adds_;
};

// The first frame shows that a system added while the systems are walked is left out of that walk
// but takes part in the next one, OnDraw in the same frame.
TEST(WorldFrame, SystemAddedFromAHookJoinsFromTheNextWalkOn) {
    EventLog log;
    World world;
    world.AddSystem<AddingSystem>(log, "a", true);
    world.AddSystem<AddingSystem>(log, "b", false);  // walked after the list has moved
    world.Tick(kFrame);
    Lines expected = {"a:OnFrameBegin", "b:OnFrameBegin", "a:OnDraw", "b:OnDraw"};
    for (int i = 0; i < 8; ++i) expected.push_back("a+" + std::to_string(i) + ":OnDraw");
    EXPECT_EQ(log.Take(), expected) << "added in OnFrameBegin: no OnFrameBegin this frame, OnDraw already";
    world.Tick(kFrame);
    Lines lines = log.Take();
    // Ten systems with two hooks each. The first ten lines are OnFrameBegin in the order added: a,
    // b, then a+0 to a+7 at indexes 2 to 9.
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], "a:OnFrameBegin");
    EXPECT_EQ(lines[1], "b:OnFrameBegin");
    EXPECT_EQ(lines[2], "a+0:OnFrameBegin");
    EXPECT_EQ(lines[9], "a+7:OnFrameBegin");
    EXPECT_EQ(lines[10], "a:OnDraw");
}

// The steps are the scaled time divided by 0.02 s, in whole steps. At scale 0.01, 6000 frames are
// 100 real seconds but 1 s of game time, so 50 steps. The frame of 5 s is cut to 1/3 s, so 16.
TEST(WorldTime, RunsFixedStepsForTheScaledTimeAccumulated) {
    struct Case {
        float timeScale;
        double frameSeconds;
        int frames;
        int expectedSteps;
    };
    const Case cases[] = {
        {1.0f, kFrame, 60, 50},   // one second of game time
        {0.5f, kFrame, 60, 25},
        {2.0f, kFrame, 60, 100},
        {0.01f, kFrame, 6000, 50},
        {0.0f, kFrame, 600, 0},   // paused: no fixed steps at all
        {1.0f, 0.045, 1, 2},
        {1.0f, 5.0, 1, 16},       // a long frame catches up at most a third of a second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << ", " << c.frames << " frames of " << c.frameSeconds << " s");
        EventLog log;
        World world;
        auto& system = world.AddSystem<SystemRecorder>(log);
        // Components must get as many fixed steps as systems do, so both are counted.
        world.CreateObject("o").AddComponent<Recorder>(log, "o", Steps{"FixedUpdate"});
        world.time().timeScale = c.timeScale;
        TickFrames(world, c.frames, c.frameSeconds);
        EXPECT_EQ(system.fixedSteps, c.expectedSteps);
        EXPECT_EQ(static_cast<int>(std::count(log.lines.begin(), log.lines.end(), "o:FixedUpdate")), c.expectedSteps);
        // Real time is neither scaled nor capped: it moves on while paused, and the long frame
        // counts its full 5 s.
        EXPECT_NEAR(world.time().unscaledTime, c.frames * c.frameSeconds, 1e-9);
    }
}

// Destroying an object takes its children along. They are freed at the end of the frame, and each
// object is reported to the systems once, even when it was also queued by itself.
TEST(WorldDestroy, TakesEffectAtTheEndOfTheFrameAndNullsHandles) {
    EventLog log;
    World world;
    world.AddSystem<SystemRecorder>(log, Steps{"OnObjectDestroyed"});
    GameObject& killer = world.CreateObject("killer");
    // Logs Awake only, and that is dropped with the setup. Its Update hook still runs, as a hook
    // in "on" does not depend on the step being logged.
    Recorder* k = killer.AddComponent<Recorder>(log, "k", Steps{"Awake"});
    GameObject& parent = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parent.transform());
    GameObject& grandchild = world.CreateObject("grandchild", &child.transform());
    world.CreateObject("bystander");
    Handle<GameObject> parentHandle(&parent), childHandle(&child), grandchildHandle(&grandchild);
    Handle<Recorder> grandchildRecorder(grandchild.AddComponent<Recorder>(log, "g", Steps{"LateUpdate", "OnDisable", "OnDestroy"}));
    world.Tick(kFrame);
    log.Take();

    // Runs in Update, ahead of the grandchild's LateUpdate in the same frame. That line in the log
    // therefore proves that a pending object is still updated.
    k->on["Update"] = [&] {
        world.Destroy(grandchild);  // queued before its ancestor: still destroyed once
        world.Destroy(parent);
        // Pending is set by the call itself, and the references are still good because nothing is
        // freed before the frame ends.
        EXPECT_TRUE(parent.destroyPending());
        EXPECT_TRUE(grandchild.destroyPending());
        k->on.erase("Update");
    };
    world.Tick(kFrame);
    // Freed in the order queued: the grandchild first, then the parent followed by the child that
    // was left under it.
    EXPECT_EQ(log.Take(), (Lines{"g:LateUpdate", "g:OnDisable", "g:OnDestroy", "sys:OnObjectDestroyed grandchild",
                                 "sys:OnObjectDestroyed parent", "sys:OnObjectDestroyed child"}))
        << "still updated in the frame of its Destroy";
    EXPECT_FALSE(parentHandle);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(grandchildHandle);
    EXPECT_FALSE(grandchildRecorder);
    std::vector<std::string> left;
    for (auto& o : world.objects()) left.push_back(o->name());
    EXPECT_EQ(left, (Lines{"killer", "bystander"}));
}

// A single component goes by the same timing as an object: it still gets this frame's Update and
// is removed at the end.
TEST(WorldDestroy, DestroyingAComponentLeavesItsObjectAndSiblings) {
    EventLog log;
    World world;
    GameObject& object = world.CreateObject("o");
    Recorder* a = object.AddComponent<Recorder>(log, "a", Steps{"Update", "OnDisable", "OnDestroy"});
    object.AddComponent<Recorder>(log, "b", Steps{"Update", "OnDisable", "OnDestroy"});
    // Null once the component is freed, whereas the pointer a may not be used after the second
    // Tick.
    Handle<Recorder> handle(a);
    world.Tick(kFrame);
    log.Take();

    world.Destroy(*a);
    EXPECT_EQ(object.GetComponent<Recorder>(), a) << "still there until the end of the frame";
    world.Tick(kFrame);
    EXPECT_EQ(log.Take(), (Lines{"a:Update", "b:Update", "a:OnDisable", "a:OnDestroy"}));
    EXPECT_FALSE(handle);
    // The object and its other recorder live on, and GetComponent now returns b, the first one
    // left.
    ASSERT_EQ(object.components().size(), 1u);
    EXPECT_EQ(object.GetComponent<Recorder>()->label(), "b");
    world.Tick(kFrame);
    EXPECT_EQ(log.Take(), (Lines{"b:Update"}));
}

}  // namespace
}  // namespace engine
