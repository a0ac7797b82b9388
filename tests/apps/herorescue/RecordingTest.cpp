// --record: a scripted play recorded headless, then the recording replayed as a script, ends
// with the same store and the same log lines; recording changes nothing of the play; a file
// that cannot be written is one error line and the game goes on.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/PreferenceStore.h"
#include "tests/apps/herorescue/GameBinary.h"

namespace {

namespace fs = std::filesystem;

// Every key of the store with its integer value, one "KEY=VALUE" line each.
std::string StoreContents(const fs::path& file) {
    auto store = engine::PreferenceStore::Open(file);
    std::string out;
    for (const std::string& key : store->Keys()) out += key + "=" + std::to_string(store->GetInt(key, -1)) + "\n";
    return out;
}

// The log lines that tell what the play did: the scenes loaded, the level's own lines and the
// ad SDK's answers (not the failed connections, which say how long they took).
std::vector<std::string> PlayLines(const fs::path& log) {
    std::vector<std::string> lines;
    std::istringstream in(hrtest::ReadFile(log));
    for (std::string line; std::getline(in, line);)
        for (const char* kind : {"Scene loaded: ", "GameController_", "unity-script: "})
            if (line.find(kind) != std::string::npos) lines.push_back(line);
    return lines;
}

// Level 1 from a fresh install: the objective panel, a tap of Fly, a walk, a jump while
// walking across, a turn of the camera, the countdown run out, a retry, a pause and home.
const char* kPlay =
    "wait scene GamePlay 6\n"
    "wait active okBtn 15\n"
    "tap okBtn\n"
    "hold button Fly 0\n"
    "run 1\n"
    "hold axis Vertical 1 2\n"
    "set axis Horizontal 0.5\n"
    "hold button Jump 0.4\n"
    "set axis Horizontal 0\n"
    "hold axis Analog_X -0.25 0.5\n"
    "run 45\n"
    "tap Retry(true)\n"
    "wait scene GamePlay 10\n"
    "wait active okBtn 15\n"
    "tap okBtn\n"
    "tap pauseButton\n"
    "run 0.5\n"
    "tap HomeBtnAnayltics(true)\n"
    "run 3\n"
    "quit\n";

TEST(Recording, AReplayedRecordingEndsWithTheSameStoreAndLog) {
    hrtest::TempDir dir;
    hrtest::WriteFile(dir / "play.txt", kPlay);
    const std::string common = "--headless --seed 7 --frame-ms 20";
    auto run = [&](const std::string& name, const std::string& script, const std::string& more = "") {
        hrtest::Outcome o = hrtest::RunGame(common + " --prefs " + (dir / (name + ".sqlite")).string() + " --log " +
                                                (dir / (name + ".log")).string() + " --script " + script + " " + more,
                                            dir.path());
        EXPECT_EQ(o.status, 0) << name << ": " << o.err;
    };
    run("played", (dir / "play.txt").string(), "--record " + (dir / "rec.txt").string());
    run("unrecorded", (dir / "play.txt").string());
    run("replayed", (dir / "rec.txt").string());

    const std::string recording = hrtest::ReadFile(dir / "rec.txt");
    EXPECT_EQ(recording.rfind("# Hero Rescue input recording", 0), 0u) << recording;
    EXPECT_NE(recording.find("--seed 7 --frame-ms 20"), std::string::npos) << recording;
    for (const char* line : {"\ntap okBtn\n", "\nhold button Fly 0\n", "\nhold axis Vertical 1 2\n", "\nset axis Horizontal 0.5\n",
                             "\nhold button Jump 0.4\n", "\nset axis Horizontal 0\n", "\nhold axis Analog_X -0.25 0.5\n",
                             "\ntap Retry(true)\n", "\ntap HomeBtnAnayltics(true)\n", "\nquit\n"})
        EXPECT_NE(recording.find(line), std::string::npos) << line << " in\n" << recording;

    const std::string store = StoreContents(dir / "played.sqlite");
    EXPECT_NE(store.find("LevelNo=1"), std::string::npos) << store;
    EXPECT_EQ(StoreContents(dir / "replayed.sqlite"), store);
    EXPECT_EQ(StoreContents(dir / "unrecorded.sqlite"), store);
    const std::vector<std::string> lines = PlayLines(dir / "played.log");
    bool lost = false;
    for (const std::string& line : lines) lost = lost || line.find("the countdown reached 0; the level is lost") != std::string::npos;
    EXPECT_TRUE(lost);
    EXPECT_GT(lines.size(), 10u);
    EXPECT_EQ(PlayLines(dir / "replayed.log"), lines);
    EXPECT_EQ(PlayLines(dir / "unrecorded.log"), lines);
}

// The autopilot steers inside the frames, through the same inputs: the game's own doing, not
// the script's, so none of its writes is in the recording.
TEST(Recording, WhatTheGameWritesInsideAFrameIsNotRecorded) {
    hrtest::TempDir dir;
    hrtest::WriteFile(dir / "play.txt", "wait active okBtn 15\ntap okBtn\ngoto pickup\nhold axis Throttle 1 0.1\n");
    hrtest::Outcome o = hrtest::RunGame("--headless --seed 3 --scene GamePlay --level 1 --script " + (dir / "play.txt").string() +
                                            " --record " + (dir / "rec.txt").string(),
                                        dir.path());
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string recording = hrtest::ReadFile(dir / "rec.txt");
    std::string commands;
    std::istringstream in(recording);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("#", 0) != 0 && line.rfind("frames ", 0) != 0) commands += line + "\n";
    EXPECT_EQ(commands, "tap okBtn\nhold axis Throttle 1 0.1\n") << recording;
}

TEST(Recording, AFileThatCannotBeWrittenIsOneErrorLineAndTheGameGoesOn) {
    hrtest::TempDir dir;
    hrtest::WriteFile(dir / "play.txt", "run 0.5\nexpect scene Splash\n");
    for (const char* target : {"missing/rec.txt", "/dev/full"}) {
        const std::string path = target[0] == '/' ? std::string(target) : (dir / target).string();
        hrtest::Outcome o = hrtest::RunGame("--headless --script " + (dir / "play.txt").string() + " --log " +
                                                (dir / "log.txt").string() + " --record " + path,
                                            dir.path());
        EXPECT_EQ(o.status, 0) << target << ": " << o.err;
        const std::string log = hrtest::ReadFile(dir / "log.txt");
        const std::string said = "[error] Recording: cannot write " + path;
        EXPECT_NE(log.find(said), std::string::npos) << log;
        EXPECT_EQ(log.find(said), log.rfind(said)) << "said once\n" << log;
    }
}

}  // namespace
