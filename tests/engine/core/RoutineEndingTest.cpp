// Routines that end early: stopped with StopAllCoroutines, or left by an exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "tests/engine/core/Recorder.h"

namespace engine {
namespace {

using hrtest::CountFrames;
using hrtest::EventLog;
using hrtest::Recorder;
using hrtest::Steps;
using hrtest::TickFrames;
using Lines = std::vector<std::string>;

// The awaited child loops without end, so this routine stays suspended in its co_await for as long
// as it lives, and `count` is raised by the child. Stopping the owner has to end the whole chain:
// if only the outer routine ended, the child would count on.
Routine CountInAChild(int& count) { co_await CountFrames(count); }

// ---- StopAllCoroutines ---------------------------------------------------------------------

TEST(RoutineStopAll, EndsEveryRoutineOfThatComponentAndNoOther) {
    struct Case {
        const char* what;
        const char* step;   // of another component, from which the stop is called; null: between frames
        // A stop from a hook falls in frame 3. From Update it comes before that frame's routine
        // step, so the count stays 2; from LateUpdate the step has already raised it to 3.
        int expectedCount;  // of the stopped component's routines, which counted 2 frames before
    };
    const std::vector<Case> cases = {
        {"between frames", nullptr, 2},
        {"from another component's Update, before the routines' step", "Update", 2},
        {"from another component's LateUpdate, after the routines' step", "LateUpdate", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the world, so it is destroyed after it and outlives the recorder that
        // keeps a pointer to it.
        EventLog log;
        World world;
        auto* stopped = world.CreateObject("stopped").AddComponent<Component>();
        auto* sibling = stopped->gameObject().AddComponent<Component>();
        Recorder* other = world.CreateObject("other").AddComponent<Recorder>(log, "other");
        int first = 0, second = 0, nested = 0, ofSibling = 0, ofOther = 0;
        // CountFrames waits before it counts, so starting leaves the counters at 0 and two ticks
        // bring each to 2.
        stopped->StartCoroutine(CountFrames(first));
        stopped->StartCoroutine(CountFrames(second));
        stopped->StartCoroutine(CountInAChild(nested));
        sibling->StartCoroutine(CountFrames(ofSibling));
        other->StartCoroutine(CountFrames(ofOther));
        TickFrames(world, 2);
        // A routine and the child it awaits count as one: three on `stopped`, one on `sibling`,
        // one on `other`.
        ASSERT_EQ(world.runningRoutineCount(), 5);

        if (!c.step) {
            stopped->StopAllCoroutines();
        } else {
            other->on[c.step] = [&] {
                stopped->StopAllCoroutines();
                // Without the erase the hook would stop the component again in later frames, and
                // `fresh` below could not reach 2. Recorder calls a copy of the hook, so the
                // captures stay valid while the map entry goes away.
                other->on.erase(c.step);
            };
        }
        TickFrames(world, 3);
        EXPECT_EQ(first, c.expectedCount);
        EXPECT_EQ(second, c.expectedCount);
        EXPECT_EQ(nested, c.expectedCount);
        // The survivors count 2 frames before the stop and 3 from it on.
        EXPECT_EQ(ofSibling, 5) << "another component of the same object keeps its routines";
        EXPECT_EQ(ofOther, 5);
        EXPECT_EQ(world.runningRoutineCount(), 2);

        int fresh = 0;
        EXPECT_TRUE(stopped->StartCoroutine(CountFrames(fresh))) << "the component can start routines again";
        TickFrames(world, 2);
        EXPECT_EQ(fresh, 2);
        // Starting a new routine on the component does not revive the stopped ones.
        EXPECT_EQ(first, c.expectedCount);
    }
}

// Stops every routine of its owner (itself included), then goes on to the end of its step:
// either ending there or waiting again.
Routine StopsItsOwner(Component& owner, EventLog& log, bool waitFirst, bool endAfterStop) {
    // Without this wait the stop happens inside StartCoroutine, before any frame; with it, in the
    // routine step of frame 1.
    if (waitFirst) co_await NextFrame();
    owner.StopAllCoroutines();
    // The stop does not cut the running step short: the code goes on to its next co_await or to
    // its end. So this line is written, and the one after the wait is not.
    log.Add("stopper finishes its step");
    if (endAfterStop) co_return;
    co_await NextFrame();
    log.Add("stopper resumed");
}

// Has no wait, so its line would appear at once if the body ran. Its absence from the log shows
// that a stopped routine does not begin a child it awaits.
Routine Logs(EventLog& log) {
    log.Add("child ran");
    co_return;
}

Routine StopsThenAwaitsAChild(Component& owner, EventLog& log) {
    owner.StopAllCoroutines();
    log.Add("stopper finishes its step");
    co_await Logs(log);
    log.Add("after the child");
}

Routine AwaitsAStopper(Component& owner, EventLog& log, bool waitFirst, bool endAfterStop) {
    // The child can end normally with co_return right after the stop. Even then this routine,
    // stopped along with its owner, is not resumed.
    co_await StopsItsOwner(owner, log, waitFirst, endAfterStop);
    log.Add("parent went on");
}

TEST(RoutineStopAll, FromInsideItsOwnRoutineTheCurrentStepEndsAndNothingMoreRuns) {
    struct Case {
        const char* what;
        // Called inside the loop, because the owner and the log it needs are made anew for each
        // case.
        std::function<Routine(Component&, EventLog&)> routine;
        // It is 0 when the stop comes during StartCoroutine and 1 when it comes in frame 1: the
        // counter was started first, so it is resumed before the stopper in that frame.
        int expectedCount;  // of a routine of the same component started before the stopper
    };
    const std::vector<Case> cases = {
        {"in its first step", [](Component& o, EventLog& l) { return StopsItsOwner(o, l, false, false); }, 0},
        {"after a wait", [](Component& o, EventLog& l) { return StopsItsOwner(o, l, true, false); }, 1},
        {"in an awaited child that ends at once",
         [](Component& o, EventLog& l) { return AwaitsAStopper(o, l, false, true); }, 0},
        {"in an awaited child that ends after a wait",
         [](Component& o, EventLog& l) { return AwaitsAStopper(o, l, true, true); }, 1},
        {"in an awaited child that waits again",
         [](Component& o, EventLog& l) { return AwaitsAStopper(o, l, true, false); }, 1},
        {"then awaiting a child", [](Component& o, EventLog& l) { return StopsThenAwaitsAChild(o, l); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventLog log;
        World world;
        auto* owner = world.CreateObject("o").AddComponent<Component>();
        auto* bystander = world.CreateObject("b").AddComponent<Component>();
        int count = 0, bystanderCount = 0;
        owner->StartCoroutine(CountFrames(count));
        bystander->StartCoroutine(CountFrames(bystanderCount));
        owner->StartCoroutine(c.routine(*owner, log));
        TickFrames(world, 4);
        // One line fits all the cases: a resumed stopper, a child that ran or a parent that went
        // on would each add another.
        EXPECT_EQ(log.Take(), Lines{"stopper finishes its step"});
        EXPECT_EQ(count, c.expectedCount);
        EXPECT_EQ(bystanderCount, 4);
        EXPECT_EQ(world.runningRoutineCount(), 1);
    }
}

// ---- Exceptions ----------------------------------------------------------------------------

Routine Throws(EventLog& log, int waits, const char* what) {
    // With 0 waits the throw happens inside StartCoroutine; with 2 it happens in the routine step
    // of frame 2.
    for (int i = 0; i < waits; ++i) co_await NextFrame();
    log.Add("throws");
    throw std::runtime_error(what);
}

// An int carries no what() text, so the test looks for "unknown type" in the error line instead of
// a message.
Routine ThrowsSomethingElse(EventLog& log) {
    co_await NextFrame();
    log.Add("throws");
    throw 42;
}

// The condition is called by the scheduler, outside the routine's own code.
Routine ThrowsInACondition(EventLog& log, const char* what) {
    // Lives in the coroutine's frame, which is kept while the routine is suspended, so the
    // condition can hold it by reference from one check to the next.
    int calls = 0;
    co_await WaitUntil([&] {
        // The first check answers false and the second throws, so the routine has been through an
        // unmet check before it fails.
        if (++calls < 2) return false;
        log.Add("throws");
        throw std::runtime_error(what);
    });
    log.Add("condition held");
}

Routine AwaitsAThrower(EventLog& log, int waits, const char* what) {
    // The child's exception comes out of this co_await. With no handler here it leaves this
    // routine too, and the line below is not written.
    co_await Throws(log, waits, what);
    log.Add("parent went on");
}

// Adds a second level for the exception to pass through; the failure still has to give one error
// line, not one for each level.
Routine AwaitsAThrowerInAChild(EventLog& log, int waits, const char* what) {
    co_await AwaitsAThrower(log, waits, what);
    log.Add("grandparent went on");
}

TEST(RoutineException, EndsTheRoutineWithOneErrorLineNamingItsComponentAndTheFrameGoesOn) {
    struct Case {
        const char* what;
        std::function<Routine(EventLog&)> routine;
        const char* expectedMessage;
    };
    const std::vector<Case> cases = {
        {"in its first step", [](EventLog& l) { return Throws(l, 0, "bad data"); }, "bad data"},
        {"after a wait", [](EventLog& l) { return Throws(l, 2, "lost"); }, "lost"},
        {"with a message of several lines", [](EventLog& l) { return Throws(l, 1, "no\n[error] forged"); },
         "ended with an exception: no\\x0A[error] forged"},
        {"not a std::exception", [](EventLog& l) { return ThrowsSomethingElse(l); }, "unknown type"},
        {"in a WaitUntil condition", [](EventLog& l) { return ThrowsInACondition(l, "no answer"); }, "no answer"},
        {"from an awaited child in its first step", [](EventLog& l) { return AwaitsAThrower(l, 0, "deep"); }, "deep"},
        {"from an awaited child after a wait", [](EventLog& l) { return AwaitsAThrower(l, 1, "deep"); }, "deep"},
        {"through two levels of children", [](EventLog& l) { return AwaitsAThrowerInAChild(l, 1, "deeper"); },
         "deeper"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventLog log;
        ScopedLogCapture capture;
        World world;
        GameObject& holder = world.CreateObject("holder");
        Recorder* owner = world.CreateObject("o", &holder.transform()).AddComponent<Recorder>(log, "o", Steps{"Update"});
        int sameOwnerCount = 0;
        owner->StartCoroutine(CountFrames(sameOwnerCount));
        EXPECT_NO_THROW(owner->StartCoroutine(c.routine(log)));
        EXPECT_NO_THROW(TickFrames(world, 4));

        const Lines lines = log.Take();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "throws"), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "o:Update"), 4) << "its component goes on updating";
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "condition held"), 0);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "parent went on"), 0);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "grandparent went on"), 0);
        ASSERT_EQ(capture.lines().size(), 1u);
        const ScopedLogCapture::Line line = capture.lines()[0];
        EXPECT_EQ(line.level, LogLevel::Error);
        EXPECT_NE(line.text.find("Recorder on 'holder/o'"), std::string::npos) << line.text;
        EXPECT_NE(line.text.find(c.expectedMessage), std::string::npos) << line.text;
        EXPECT_EQ(sameOwnerCount, 4) << "the component's other routines go on";
        EXPECT_EQ(world.runningRoutineCount(), 1);
    }
}

// -1: the condition of a WaitUntil throws; else an awaited child throws after `waits` waits.
Routine Catches(EventLog& log, int waits) {
    try {
        if (waits < 0) co_await ThrowsInACondition(log, "caught one");
        else co_await AwaitsAThrower(log, waits, "caught one");
        log.Add("not reached");
    } catch (const std::runtime_error& e) {
        log.Add(std::string("caught: ") + e.what());
    }
    // C++ does not allow co_await inside a catch block, so the wait comes after it. It also shows
    // that a routine can be suspended and resumed again once it has caught an exception.
    co_await NextFrame();
    log.Add("goes on");
}

TEST(RoutineException, ComesOutOfTheAwaitInTheAwaitingRoutine) {
    // With 0 the throw and the catch happen inside StartCoroutine and "goes on" follows in frame
    // 1; with 1 they happen in frame 1 and it follows in frame 2.
    for (int waits : {0, 1, -1}) {
        SCOPED_TRACE(testing::Message() << "thrown after " << waits << " waits");
        EventLog log;
        ScopedLogCapture capture;
        World world;
        auto* owner = world.CreateObject("o").AddComponent<Component>();
        owner->StartCoroutine(Catches(log, waits));
        TickFrames(world, 4);
        EXPECT_EQ(log.Take(), (Lines{"throws", "caught: caught one", "goes on"}));
        EXPECT_TRUE(capture.lines().empty()) << "a caught exception logs nothing";
        EXPECT_EQ(world.runningRoutineCount(), 0);
    }
}

}  // namespace
}  // namespace engine
