// The game binary's events file: each accepted analytics event one JSON object a line, written
// out at pause and quit; a file that cannot be written is one error line and the game goes on.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <sstream>

#include "tests/support/TestSupport.h"

namespace {

// Launches the real binary through the shell with an --events path and reads back what it left on
// disk. RunGame gives the exit status, with stderr dropped and a 60 s limit, and Events turns the
// file into one JSON value a line. The tests check the order of event names after a pause and a
// quit, and that a path which cannot be written costs one log line and no failure.
int RunGame(const std::string& args) {
    const int raw = std::system(("timeout 60 " + std::string(HR_GAME_BINARY) + " " + args + " 2>/dev/null").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::vector<nlohmann::json> Events(const std::filesystem::path& file) {
    std::vector<nlohmann::json> events;
    std::istringstream in(hrtest::ReadFile(file));
    // With exceptions off, a malformed line becomes a discarded value instead of a throw, and the
    // is_object check in the first test then fails on it.
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line, nullptr, false));
    return events;
}

TEST(EventsFile, AcceptedEventsAreWrittenAtPauseAndQuit) {
    hrtest::TempDir dir;
    hrtest::WriteFile(dir / "s.txt", "analytics ready\nrun 1\npause app\nresume app\nrun 1\nquit\n");
    const auto events = dir / "events.ndjson";
    // No server answers: the packaged copy enables analytics.
    ASSERT_EQ(RunGame("--headless --seed 1 --server http://127.0.0.1:1/ --script " + (dir / "s.txt").string() +
                  " --events " + events.string()),
              0);
    const auto lines = Events(events);
    std::vector<std::string> names;
    for (const auto& e : lines) {
        ASSERT_TRUE(e.is_object());
        ASSERT_TRUE(e["id"].is_string());
        ASSERT_TRUE(e["realTime"].is_number());
        ASSERT_TRUE(e["gameTime"].is_number());
        names.push_back(e["name"]);
    }
    // The session label is not the exact play time: these 2 s and the longer menu run below both
    // end in 0.5_min.
    EXPECT_EQ(names, (std::vector<std::string>{"GameLaunch_com.orin.herorescue", "VersionNo_1.0", "OnApplicationQuit",
                                               "Session_Length_0.5_min"}));
    EXPECT_NE(lines[0]["id"], lines[1]["id"]);
    // OnApplicationQuit comes after two runs of 1 s, so its real time is about 2; the margin
    // allows for frame rounding.
    EXPECT_GT(lines[2]["realTime"].get<double>(), 1.9);
}

TEST(EventsFile, QuittingFromTheMenuSendsOnApplicationQuitTwice) {
    hrtest::TempDir dir;
    // The two prefs are set before the splash ends so that it leads to the main menu. The waits
    // let the panels become active before the taps, and the last run gives the quit frames to take
    // effect.
    hrtest::WriteFile(dir / "s.txt",
                      "analytics ready\nset pref FirstTimePlay 1\nset pref MainCutScene 1\nrun 4.9\nwait scene MainMenu 0.2\n"
                      "wait active mainMenuPanel 1.5\ntap Exit_Panel\nwait active GameQuit 2\nrun 0.5\ntap GameQuit\nrun 0.1\n");
    const auto events = dir / "events.ndjson";
    ASSERT_EQ(RunGame("--headless --seed 1 --server http://127.0.0.1:1/ --script " + (dir / "s.txt").string() +
                      " --events " + events.string()),
              0);
    std::vector<std::string> names;
    for (const auto& e : Events(events)) names.push_back(e["name"]);
    // Once from the button, once when the application quits; then the play time.
    EXPECT_EQ(names, (std::vector<std::string>{"GameLaunch_com.orin.herorescue", "VersionNo_1.0", "OnApplicationQuit",
                                               "OnApplicationQuit", "Session_Length_0.5_min"}));
}

TEST(EventsFile, AnUnwritableFileIsOneErrorLineAndTheGameGoesOn) {
    hrtest::TempDir dir;
    // The `expect event` line shows that the event is accepted in the game even though its file
    // cannot be written.
    hrtest::WriteFile(dir / "s.txt", "analytics ready\nexpect event GameLaunch_com.orin.herorescue\nrun 1\nquit\n");
    // A directory, a full device, and a path under a regular file.
    for (const std::string& events : {dir.path().string(), std::string("/dev/full"), (dir / "s.txt/e.ndjson").string()}) {
        const auto log = dir / "log.txt";
        // The log path is the same for all three cases, so the previous one goes first and the
        // count covers a single run.
        std::filesystem::remove(log);
        // The paths fail at different points: /dev/full can be opened and refuses the data when it
        // is written, while the other two already fail to open.
        EXPECT_EQ(RunGame("--headless --seed 1 --server http://127.0.0.1:1/ --script " + (dir / "s.txt").string() +
                      " --events " + events + " --log " + log.string()),
                  0)
            << events;
        std::istringstream in(hrtest::ReadFile(log));
        int errors = 0;
        for (std::string line; std::getline(in, line);) errors += line.find("Analytics events file") != std::string::npos;
        EXPECT_EQ(errors, 1) << events;
    }
}

}  // namespace
