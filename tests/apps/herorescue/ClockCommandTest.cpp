// The calendar clock as a launched game sees it: pinned for scripts, moved by `clock forward`
// without frames and by the frames' real time.
#include "apps/herorescue/RunnerCommands.h"
#include "apps/herorescue/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "engine/core/World.h"

namespace {

// Runs scripts of `clock` commands in-process and checks where the calendar and the frame count
// end up. Play parses the script first and returns early with the parser's message if it is
// refused; otherwise it launches a host on an empty scene, runs the commands at 60 frames a second
// and reads the clock from the world. The tests compare that reading with a pinned start or with
// the machine's own time.
struct Played {
    // Starts at 2, the status expected for a refused script, because a failed parse returns before
    // Run can assign one.
    int status = 2;
    std::string err;
    double calendarNow = 0;
    long long frames = 0;  // frames run after the launch's first
};

// The default pins the calendar, so a reading can be compared exactly; nullopt leaves it on the
// system clock.
Played Play(const std::string& script, std::optional<double> calendarStart = app::kScriptCalendarStart) {
    std::ostringstream out, err;
    app::ScenarioRunner runner(out, err);
    std::vector<app::ScenarioRunner::Command> commands;
    Played played;
    if (!runner.Parse("t.txt", script, commands)) {
        played.err = err.str();
        return played;
    }
    app::HostConfig config;
    config.seed = 1;
    config.startScene = "Empty";
    config.calendarStart = calendarStart;
    config.extraScenes = [](engine::World& w) { w.RegisterScene("Empty", [](engine::World&) {}); };
    app::GameHost host(config);
    std::string error;
    EXPECT_TRUE(host.Launch(error)) << error;
    // Launching already counts a frame, so the baseline is taken here, after Launch and before the
    // script.
    const long long framesAtLaunch = host.world().time().frameCount;
    played.status = runner.Run(host, 1.0 / 60, commands);
    played.err = err.str();
    played.calendarNow = host.world().application().calendar().Now();
    played.frames = host.world().time().frameCount - framesAtLaunch;
    return played;
}

TEST(ClockCommand, MovesTheCalendarForwardWithoutRunningFrames) {
    const double start = app::kScriptCalendarStart;
    struct Case {
        const char* script;
        double seconds;  // the calendar's move
        long long frames;
    };
    // 24 h and 0.25 h add up: 24.25 * 3600 = 87,300 s. In the last case `run 2` is 120 frames and
    // `frames 60` is 60 more, 180 in all, while the calendar gains 2 + 3600 + 1 s.
    const Case cases[] = {
        {"", 0, 0},
        {"clock forward 0\n", 0, 0},
        {"clock forward 1.5\n", 5400, 0},
        {"clock forward 24\nclock forward 0.25\n", 87'300, 0},
        {"clock forward 8760\n", 8760.0 * 3600, 0},
        {"run 2\nclock forward 1\nframes 60\n", 2 + 3600 + 1, 180},  // frames keep the pinned calendar's pace
    };
    for (const Case& c : cases) {
        Played p = Play(c.script);
        EXPECT_EQ(p.status, 0) << c.script << p.err;
        EXPECT_NEAR(p.calendarNow, start + c.seconds, 1e-3) << c.script;
        EXPECT_EQ(p.frames, c.frames) << c.script;
    }
}

TEST(ClockCommand, OnTheSystemClockItAddsToTheMachinesTime) {
    Played p = Play("clock forward 48\n", std::nullopt);
    EXPECT_EQ(p.status, 0) << p.err;
    const double system = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The machine's time is read after the run, hence a minute of slack; a lost move would miss by
    // 172,800 s.
    EXPECT_NEAR(p.calendarNow, system + 48 * 3600, 60);
}

TEST(ClockCommand, HoursAreCheckedBeforeTheRun) {
    struct Case {
        const char* script;
        const char* err;
    };
    // Two kinds of refusal: a number outside the range, including nan, inf and the overflowing
    // 1e400, gets the message with the bounds, while a word, a missing value or an extra one gets
    // the bare usage.
    const Case cases[] = {
        {"clock forward 8760.5\n", "t.txt:1: usage: clock forward HOURS (a number from 0 to 8760): clock forward 8760.5\n"},
        {"clock forward -1\n", "t.txt:1: usage: clock forward HOURS (a number from 0 to 8760): clock forward -1\n"},
        {"clock forward nan\n", "t.txt:1: usage: clock forward HOURS (a number from 0 to 8760): clock forward nan\n"},
        {"clock forward inf\n", "t.txt:1: usage: clock forward HOURS (a number from 0 to 8760): clock forward inf\n"},
        {"clock forward 1e400\n", "t.txt:1: usage: clock forward HOURS (a number from 0 to 8760): clock forward 1e400\n"},
        {"clock forward soon\n", "t.txt:1: usage: clock forward HOURS: clock forward soon\n"},
        {"clock forward\n", "t.txt:1: usage: clock forward HOURS: clock forward\n"},
        {"clock forward 1 2\n", "t.txt:1: usage: clock forward HOURS: clock forward 1 2\n"},
        {"clock back 1\n", "t.txt:1: unknown command \"clock back\" (clock takes forward): clock back 1\n"},
    };
    for (const Case& c : cases) {
        Played p = Play(c.script);
        EXPECT_EQ(p.status, 2) << c.script;
        EXPECT_EQ(p.err, c.err) << c.script;
    }
    Played p = Play("clock forward 1\nclock forward 9000\n");
    EXPECT_EQ(p.err, "t.txt:2: usage: clock forward HOURS (a number from 0 to 8760): clock forward 9000\n");
    EXPECT_NE(app::CommandHelp(1.0 / 60).find("  HOURS: a number from 0 to 8760\n"), std::string::npos);
}

}  // namespace
