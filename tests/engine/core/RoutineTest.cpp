/*
 * Runs routines in a real World and checks in which frame each one resumes and what ends it. A
 * test starts routines on a component, ticks whole frames, then compares counters or log lines
 * stamped with the frame number, and the number of routines still running. StartCoroutine runs a
 * routine at once up to its first wait, so what is written before the first tick carries frame 0.
 * The routines hold the world, the log and the counters by reference, so these must stay alive
 * while frames are ticked.
 */
#include "engine/core/Routine.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/engine/core/Recorder.h"

namespace engine {
namespace {

using hrtest::CountFrames;
using hrtest::EventLog;
using hrtest::kFrame;
using hrtest::Recorder;
using hrtest::Steps;
using hrtest::TickFrames;
using Lines = std::vector<std::string>;
using Wait = decltype(NextFrame());

std::string At(const World& world, const std::string& what) {
    return what + "@" + std::to_string(world.time().frameCount);
}

// Takes a function instead of a finished wait, so the wait is made inside the routine's first
// step, in the frame that starts it. `resumedAt` keeps its starting 0 for as long as the wait has
// not ended.
Routine AwaitOnce(std::function<Wait()> wait, World& world, long long& resumedAt) {
    co_await wait();
    resumedAt = world.time().frameCount;
}

TEST(Routine, EachWaitResumesInTheFrameItsConditionHolds) {
    // Every routine is started in the Update of frame 1.
    struct Case {
        const char* what;
        float timeScale;
        // The wait functions in the table share one return type, so a single signature serves them
        // all.
        std::function<Wait(World&)> wait;
        long long expectedFrame;  // 0: never within 600 frames
    };
    const std::vector<Case> cases = {
        {"NextFrame", 1, [](World&) { return NextFrame(); }, 2},
        {"WaitForEndOfFrame", 1, [](World&) { return WaitForEndOfFrame(); }, 1},
        {"WaitUntil", 1, [](World& w) { return WaitUntil([&w] { return w.time().frameCount >= 5; }); }, 5},
        {"WaitUntil already true", 1, [](World&) { return WaitUntil([] { return true; }); }, 2},
        {"WaitWhile", 1, [](World& w) { return WaitWhile([&w] { return w.time().frameCount < 5; }); }, 5},
        // 1 s of game time: 60 frames at scale 1, 100 s of real time at 0.01, never at 0.
        {"WaitForSeconds at 1", 1, [](World&) { return WaitForSeconds(1); }, 61},
        {"WaitForSeconds at 0.01", 0.01f, [](World&) { return WaitForSeconds(1); }, 6001},
        {"WaitForSeconds at 0", 0, [](World&) { return WaitForSeconds(1); }, 0},
        // 1 s of real time whatever the scale.
        {"WaitForSecondsRealtime at 1", 1, [](World&) { return WaitForSecondsRealtime(1); }, 61},
        {"WaitForSecondsRealtime at 0.01", 0.01f, [](World&) { return WaitForSecondsRealtime(1); }, 61},
        {"WaitForSecondsRealtime at 0", 0, [](World&) { return WaitForSecondsRealtime(1); }, 61},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventLog log;
        long long resumedAt = 0;
        World world;
        world.time().timeScale = c.timeScale;
        Recorder* owner = world.CreateObject("o").AddComponent<Recorder>(log, "o");
        // Starting from Update puts the start inside frame 1, ahead of that frame's later steps.
        // This tells the waits apart: WaitForEndOfFrame still resumes in frame 1, NextFrame only
        // in frame 2, and 60 frames of waiting end in frame 61.
        owner->on["Update"] = [&] {
            owner->StartCoroutine(AwaitOnce([&] { return c.wait(world); }, world, resumedAt));
            owner->on.erase("Update");
        };
        // The 5 spare frames let a late resume show its real frame number instead of 0. A case
        // expected at 61 may run up to frame 66.
        const int frames = c.expectedFrame ? static_cast<int>(c.expectedFrame) + 5 : 600;
        for (int i = 0; i < frames && resumedAt == 0; ++i) world.Tick(kFrame);
        EXPECT_EQ(resumedAt, c.expectedFrame);
        // A wait that does not end leaves its routine running, here WaitForSeconds at scale 0.
        EXPECT_EQ(world.runningRoutineCount(), c.expectedFrame ? 0 : 1);
    }
}

TEST(Routine, EndsWithItsObjectButNotWhenOnlyTheComponentIsDisabled) {
    struct Case {
        const char* what;
        std::function<void(World&, Component&)> act;
        std::function<void(World&, Component&)> undo;  // brings the owner back, when it can come back
        // The act comes between frames, so 5 means the routine missed nothing, 0 that it ended
        // before the next routine step, and 1 that it had one last step.
        int expectedCountAfter;  // of the five frames that follow the act
    };
    const std::vector<Case> cases = {
        {"component disabled", [](World&, Component& c) { c.SetEnabled(false); },
         [](World&, Component& c) { c.SetEnabled(true); }, 5},
        {"object deactivated", [](World&, Component& c) { c.gameObject().SetActive(false); },
         [](World&, Component& c) { c.gameObject().SetActive(true); }, 0},
        {"object deactivated and at once reactivated",
         [](World&, Component& c) {
             // Both calls come between two frames, so no tick sees the object inactive. The
             // expected 0 shows that deactivation ends the routine at once, not at the next frame.
             c.gameObject().SetActive(false);
             c.gameObject().SetActive(true);
         },
         nullptr, 0},
        {"parent deactivated", [](World&, Component& c) { c.transform().parent()->gameObject().SetActive(false); },
         [](World&, Component& c) { c.transform().parent()->gameObject().SetActive(true); }, 0},
        // A destroy is applied at the end of the frame, so the routine runs once more in that frame.
        {"object destroyed", [](World& w, Component& c) { w.Destroy(c.gameObject()); }, nullptr, 1},
        {"component destroyed", [](World& w, Component& c) { w.Destroy(c); }, nullptr, 1},
        {"scene loaded", [](World& w, Component&) { w.LoadScene("Empty"); }, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int count = 0;
        World world;
        world.RegisterScene("Empty", nullptr);
        GameObject& parent = world.CreateObject("parent");
        // The owner sits under a parent so that one case can deactivate it through the hierarchy.
        auto* owner = world.CreateObject("o", &parent.transform()).AddComponent<Component>();
        owner->StartCoroutine(CountFrames(count));
        TickFrames(world, 3);
        ASSERT_EQ(count, 3);

        c.act(world, *owner);
        TickFrames(world, 2);
        // Cases that destroy the owner have no undo, so `owner` is not touched once it may be
        // gone. For the others, three more frames show whether coming back revives the routine:
        // after a deactivation it does not.
        if (c.undo) c.undo(world, *owner);
        TickFrames(world, 3);
        EXPECT_EQ(count - 3, c.expectedCountAfter);
        // Only the routine that counted all 5 frames is still running.
        EXPECT_EQ(world.runningRoutineCount(), c.expectedCountAfter == 5 ? 1 : 0);
    }
}

Routine DeactivateOwnObject(Component& self, EventLog& log, bool waitFirst) {
    if (waitFirst) co_await NextFrame();
    log.Add("before");
    // OnDisable is called inside this call, so its line falls between "before" and "after". The
    // step then goes on to the next co_await, where the routine ends.
    self.gameObject().SetActive(false);
    log.Add("after");
    co_await NextFrame();
    log.Add("never");
}

TEST(Routine, DeactivatingItsOwnObjectFinishesTheCurrentStepAndEndsIt) {
    for (bool waitFirst : {false, true}) {
        SCOPED_TRACE(waitFirst ? "after a wait" : "in its first step");
        EventLog log;
        World world;
        // Records OnDisable alone, so the OnEnable of the later reactivation does not show up in a
        // log expected to be empty.
        Recorder* self = world.CreateObject("o").AddComponent<Recorder>(log, "o", Steps{"OnDisable"});
        RoutineId id = self->StartCoroutine(DeactivateOwnObject(*self, log, waitFirst));
        // The id is valid even when the routine has already ended itself during StartCoroutine.
        EXPECT_TRUE(id);
        TickFrames(world, 3);
        EXPECT_EQ(log.Take(), (Lines{"before", "o:OnDisable", "after"}));
        EXPECT_EQ(world.runningRoutineCount(), 0);
        self->gameObject().SetActive(true);
        TickFrames(world, 3);
        EXPECT_EQ(log.Take(), Lines{}) << "reactivation does not bring the routine back";
    }
}

// Begins in frame 0, so its two waits end in frame 2.
Routine Grandchild(World& world, EventLog& log) {
    log.Add(At(world, "grandchild begins"));
    co_await NextFrame();
    co_await NextFrame();
    log.Add(At(world, "grandchild ends"));
}

// Ends without waiting, so the parent goes on within the same step and no frame passes.
Routine Instant(World& world, EventLog& log) {
    log.Add(At(world, "instant child runs"));
    co_return;
}

Routine Child(World& world, EventLog& log) {
    log.Add(At(world, "child begins"));
    co_await Grandchild(world, log);
    log.Add(At(world, "child resumes"));
    // Begins in frame 2, as soon as the grandchild ends, and so is over in frame 5.
    co_await WaitForSeconds(0.05);  // 3 frames
    log.Add(At(world, "child ends"));
}

Routine Parent(World& world, EventLog& log) {
    log.Add(At(world, "parent begins"));
    co_await Instant(world, log);
    log.Add(At(world, "parent goes on"));
    co_await Child(world, log);
    log.Add(At(world, "parent resumes"));
    co_await NextFrame();
    log.Add(At(world, "parent ends"));
}

TEST(Routine, AwaitedChildRunsToItsEndAndTheParentResumesRightAfter) {
    EventLog log;
    World world;
    auto* owner = world.CreateObject("o").AddComponent<Component>();
    owner->StartCoroutine(Parent(world, log));
    // Parent, child and grandchild all begin inside StartCoroutine: awaiting a child runs it at
    // once, down to the first real wait.
    EXPECT_EQ(log.Take(), (Lines{"parent begins@0", "instant child runs@0", "parent goes on@0", "child begins@0",
                                 "grandchild begins@0"}));
    TickFrames(world, 10);
    // The end of a child and the resume of its parent share a frame number at both levels, 2 and
    // 5. A frame lost at each return would move the last line from 6 to 8.
    EXPECT_EQ(log.Take(),
              (Lines{"grandchild ends@2", "child resumes@2", "child ends@5", "parent resumes@5", "parent ends@6"}));
    EXPECT_EQ(world.runningRoutineCount(), 0);
}

// Any awaitable may suspend a routine; one the scheduler does not know counts as a wait for the
// next frame, in the routine itself as in an awaited child.
Routine SuspendPlainly(World& world, EventLog& log) {
    // Suspends without telling the scheduler what to wait for.
    co_await std::suspend_always{};
    log.Add(At(world, "child after plain suspend"));
}

Routine AwaitForeign(World& world, EventLog& log) {
    log.Add(At(world, "begins"));
    co_await std::suspend_always{};
    log.Add(At(world, "after plain suspend"));
    co_await SuspendPlainly(world, log);
    log.Add(At(world, "after child"));
    // Does not suspend at all, so it costs no frame: the routine is still in frame 2 here, and the
    // NextFrame below ends in frame 3.
    co_await std::suspend_never{};
    co_await NextFrame();
    log.Add(At(world, "ends"));
}

TEST(Routine, AForeignAwaitableWaitsForTheNextFrame) {
    EventLog log;
    World world;
    auto* owner = world.CreateObject("o").AddComponent<Component>();
    owner->StartCoroutine(AwaitForeign(world, log));
    EXPECT_EQ(log.Take(), (Lines{"begins@0"}));
    TickFrames(world, 6);
    EXPECT_EQ(log.Take(), (Lines{"after plain suspend@1", "child after plain suspend@2", "after child@2", "ends@3"}));
    EXPECT_EQ(world.runningRoutineCount(), 0);
}

TEST(Routine, StopCoroutineEndsOnlyThatRoutine) {
    int stoppedCount = 0, runningCount = 0;
    World world;
    auto* owner = world.CreateObject("o").AddComponent<Component>();
    RoutineId stopped = owner->StartCoroutine(CountFrames(stoppedCount));
    RoutineId running = owner->StartCoroutine(CountFrames(runningCount));
    ASSERT_TRUE(stopped && running);
    // Two routines of the same component need different ids, or StopCoroutine could not tell them
    // apart.
    EXPECT_NE(stopped.value, running.value);
    TickFrames(world, 2);
    owner->StopCoroutine(stopped);
    TickFrames(world, 3);
    // The stop comes after 2 frames, so the first count stays there while the other goes on to 2 +
    // 3 = 5.
    EXPECT_EQ(stoppedCount, 2);
    EXPECT_EQ(runningCount, 5);
    EXPECT_EQ(world.runningRoutineCount(), 1);
}

TEST(Routine, CannotStartOnAnInactiveObject) {
    int count = 0;
    ScopedLogCapture capture;
    World world;
    GameObject& object = world.CreateObject("sleeper");
    auto* owner = object.AddComponent<Component>();
    object.SetActive(false);
    // A refused start returns an id that tests false, and the error names the object.
    EXPECT_FALSE(owner->StartCoroutine(CountFrames(count)));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "sleeper"));
    // The refused routine is not kept for later: after reactivation it still does not run.
    object.SetActive(true);
    TickFrames(world, 3);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(world.runningRoutineCount(), 0);
}

}  // namespace
}  // namespace engine
