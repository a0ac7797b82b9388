// The game binary as QA scripts use it: exit statuses, verdict lines and printed values.
#include <gtest/gtest.h>

#include "tests/apps/herorescue/GameBinary.h"
#include "tests/support/TestSupport.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

namespace {

namespace fs = std::filesystem;

using hrtest::Outcome;

// Drives the built game as a separate process and judges it from outside, by its exit status, its
// output and the files it leaves. A test writes a script into the fixture's folder and runs it,
// and the captured output comes back in an Outcome that later runs do not change. The runs of one
// test share that folder, so a store written by one can be read by the next, while a script or
// capture of the same name is overwritten. Status 0 means the script held, 1 that an expectation
// failed while playing, 2 that the command line, script or scene was refused. Tests that need
// their own environment or another executable build the shell command themselves.
class GameBinary : public ::testing::Test {
protected:
    // Returns the full path because the game starts its script messages with the path it was
    // given, so tests splice this string into the stderr they expect.
    std::string Write(const std::string& name, const std::string& text) {
        auto path = dir_ / name;
        hrtest::WriteFile(path, text);
        return path.string();
    }

    // Runs the game with `args`, capturing stdout and stderr; a run that hangs is stopped
    // after 60 s (status 124).
    Outcome Play(const std::string& args) { return hrtest::RunGame(args, dir_.path()); }
    // The script is always s.txt, so a second call in one test replaces the first script. No store
    // is named here: unless `extra` has --prefs, the run starts from a fresh one. The seed is
    // fixed so that repeated runs play alike.
    Outcome PlayScript(const std::string& script, const std::string& extra = "") {
        return Play("--headless --seed 3 --script " + Write("s.txt", script) + " " + extra);
    }
    // googletest builds a new fixture for each test, so files carry over between the runs of one
    // test but not from one test to another.
    hrtest::TempDir dir_{"hr-bin"};
};

// Compares the whole of stderr, so an additional line fails a case as surely as a wrong one.
// Failed expectations end with 1 and scripts that cannot be understood with 2.
TEST_F(GameBinary, ExitStatusesAndVerdictLines) {
    struct Case {
        const char* script;
        int status;
        const char* err;  // expected stderr (exact), with FILE standing for the script path
    };
    // Line numbers in the messages count blank lines: in the second case the failing command
    // follows an empty line and is reported as FILE:3. A value that is no number at all ("soon")
    // gets the short usage, while a number outside the range (1e18) gets the usage with the
    // limits. In the last case the script holds a backslash and an n, not a line break, and the
    // message shows the text in the same escaped form, which keeps it on one line.
    const Case cases[] = {
        {"expect scene Splash\n# comment\n\nrun 0.5\n", 0, ""},
        {"expect scene Splash\n\nexpect scene MainMenu\n", 1, "FILE:3: expected scene MainMenu, got scene Splash\n"},
        {"expect pref TotalLevelsUnlock 2\n", 1, "FILE:1: expected pref TotalLevelsUnlock 2, got 1\n"},
        {"expect pref TotalStars 0\n", 1, "FILE:1: expected pref TotalStars 0, got absent\n"},
        {"expect timescale 0.5\n", 1, "FILE:1: expected timescale 0.5, got 1\n"},
        {"expect active NoSuchThing\n", 1, "FILE:1: expected NoSuchThing active, got no such object\n"},
        {"wait scene MainMenu 1\n", 1, "FILE:1: expected scene MainMenu loaded within 1 s, got scene Splash\n"},
        {"expect url https://example.com/\n", 1, "FILE:1: expected url \"https://example.com/\" opened, got none\n"},
        {"expect log no such line ever\n", 1, "FILE:1: expected a log line containing \"no such line ever\", got none\n"},
        {"run 1\nfly away\nexpect scene Nowhere\n", 2, "FILE:2: unknown command \"fly\": fly away\n"},
        {"run soon\n", 2, "FILE:1: usage: run SECONDS: run soon\n"},
        {"frames -3\n", 2, "FILE:1: usage: frames N: frames -3\n"},
        {"set pref A 99999999999\n", 2, "FILE:1: usage: set pref KEY VALUE (a 32-bit integer): set pref A 99999999999\n"},
        {"expect text\n", 2, "FILE:1: malformed command (missing TEXT): expect text\n"},
        {"expect pref A\n", 2, "FILE:1: usage: expect pref KEY VALUE|absent: expect pref A\n"},
        {"run 1\nrun 1e18\n", 2, "FILE:2: usage: run SECONDS (seconds from 0 to 86400): run 1e18\n"},
        {"wait scene MainMenu 1e300\n", 2, "FILE:1: usage: wait scene NAME SECONDS (seconds from 0 to 86400): wait scene MainMenu 1e300\n"},
        {"frames 10000001\n", 2, "FILE:1: usage: frames N (a whole number from 0 to 10000000): frames 10000001\n"},
        {"expect text splashImage A\\nB\n", 1, "FILE:1: expected text \"A\\nB\", got \"HERO RESCUE\"\n"},
    };
    for (const auto& c : cases) {
        std::string path = Write("s.txt", c.script);
        Outcome o = Play("--headless --script " + path);
        EXPECT_EQ(o.status, c.status) << c.script << o.err;
        std::string expected = c.err;
        // The path is known only once the script is written, so it is put in here. Only the first
        // FILE is replaced, which is enough as long as an expected text names the script once;
        // cases expecting silence have none.
        if (auto at = expected.find("FILE"); at != std::string::npos) expected.replace(at, 4, path);
        EXPECT_EQ(o.err, expected) << c.script;
    }
}

// The script's last line could not hold, since the run is still in Splash, so status 0 shows that
// nothing after quit is carried out.
TEST_F(GameBinary, PrintsAndPrefsAndTheScriptEndsAtQuit) {
    Outcome o = PlayScript(
        "print scene\nprint pref LevelNo\nprint pref Missing\nset pref Missing -7\nprint pref Missing\n"
        "delete pref LevelNo\nexpect pref LevelNo absent\nprint timescale\nquit\nexpect scene Nowhere\n");
    EXPECT_EQ(o.status, 0) << o.err;
    // The same key is printed before and after it is set, giving "absent" and then -7. The exact
    // comparison also shows that stdout carries nothing but the printed values.
    EXPECT_EQ(o.out, "scene Splash\npref LevelNo 1\npref Missing absent\npref Missing -7\ntimescale 1\n");
}

// A fresh store with --level builds the level asked for (not the first-play level 1), and the
// objective panel types that level's mission text once its opening cut scene has played.
TEST_F(GameBinary, LevelOptionBuildsThatLevel) {
    struct Case {
        int level;
        const char* missionText;
    };
    const Case cases[] = {
        {1, "Someone has hit a man save him."},
        {5, "A lady is stuck on bridge go and help her"},
        {20, "A girl fell off the stairs while carrying a box. Take her to the hospital."},
    };
    for (const auto& c : cases) {
        // LevelList counts from 0 and levels from 1: level 20 is LevelList[19].
        const int index = c.level - 1;
        // Besides the level asked for, one other must be inactive: LevelList[0], which would be
        // active if the option were ignored, or LevelList[1] when level 1 itself is asked for. The
        // check for error lines comes last so that it covers the whole run up to the mission text.
        const std::string script = "frames 1\nexpect scene GamePlay\nexpect active LevelList[" + std::to_string(index) +
                                   "]\n" + (index > 0 ? "expect inactive LevelList[0]\n" : "expect inactive LevelList[1]\n") +
                                   "wait active okBtn 20\nexpect text storyText " + c.missionText +
                                   "\nexpect pref FirstTimePlay 1\nexpect no-log [error]\n";
        Outcome o = PlayScript(script, "--scene GamePlay --level " + std::to_string(c.level));
        EXPECT_EQ(o.status, 0) << "level " << c.level << ": " << o.err;
    }
}

// goto refuses what it cannot reach: no level outside the game scene, a drop point that is not in
// play before the pick-up.
TEST_F(GameBinary, GotoFailsWithOneLineWhenThereIsNothingToReach) {
    struct Case {
        const char* script;
        const char* extra;
        const char* err;
    };
    const Case cases[] = {
        {"goto pickup\n", "", "s.txt:1: expected a level being played, got no level controller\n"},
        {"wait active okBtn 20\ntap okBtn\ngoto drop\n", "--scene GamePlay --level 1",
         "s.txt:3: expected the level's drop point in play, got hidden\n"},
    };
    for (const auto& c : cases) {
        Outcome o = PlayScript(c.script, c.extra);
        EXPECT_EQ(o.status, 1) << c.script << o.err;
        // The message starts with the temporary folder's path, so only the part from the script's
        // name on is looked for. The count of line breaks below makes sure nothing else was
        // written.
        EXPECT_NE(o.err.find(c.err), std::string::npos) << c.script << " → " << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    }
}

TEST_F(GameBinary, StoreGivenWithPrefsOutlivesTheRun) {
    std::string store = (dir_ / "prefs.sqlite").string();
    // The script quits straight after the set, without running frames in between, so the value has
    // to reach the file by the time the process ends.
    EXPECT_EQ(PlayScript("set pref TotalStars 250\nquit\n", "--prefs " + store).status, 0);
    Outcome again = PlayScript("expect pref TotalStars 250\nexpect pref FirstTimePlay 0\n", "--prefs " + store);
    EXPECT_EQ(again.status, 0) << again.err;
}

TEST_F(GameBinary, ScriptWithoutPrefsStartsFreshAndLeavesNothingBehind) {
    // The throw-away store goes under TMPDIR: a private one shows what is left behind.
    fs::path tmp = dir_ / "tmp";
    fs::create_directories(tmp);
    std::string script = Write("s.txt", "set pref TotalStars 5\nexpect pref TotalStars 5\nquit\n");
    // This command is run without the fixture's helper, so it has neither the 60 s limit nor
    // captured output. A raw result of 0 from std::system means a normal exit with status 0.
    std::string cmd = "TMPDIR=" + tmp.string() + " " + HR_GAME_BINARY + " --headless --script ";
    EXPECT_EQ(std::system((cmd + script).c_str()), 0);
    // A second process under the same TMPDIR must not find the first one's value, so the two runs
    // cannot be sharing a store.
    EXPECT_EQ(std::system((cmd + Write("t.txt", "expect pref TotalStars absent\n")).c_str()), 0);
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(GameBinary, LogFileHoldsTheEngineLog) {
    std::string log = (dir_ / "game.log").string();
    // The scene is refused at launch with status 2. Had the script been played, its expectation
    // would have failed with 1. The log must hold the engine's own message even though the launch
    // fails.
    Outcome o = PlayScript("expect scene Nowhere\n", "--scene Nowhere --log " + log);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "herorescue: unknown scene \"Nowhere\"\n");
    EXPECT_NE(hrtest::ReadFile(log).find("Scene 'Nowhere' couldn't be loaded because it is not registered"), std::string::npos);
}

TEST_F(GameBinary, BadCommandLines) {
    struct Case {
        std::string args;
        int status;
        std::string errStart;
    };
    // The arguments pass through a shell, so the quotes in ' 16' keep the leading blank inside the
    // value. The case ending in --script really has no value, because the shell takes the
    // redirections that follow out of the arguments. The pairs with --autoplay name a script that
    // does not exist, yet must report the conflict, in either order, and not the unreadable file.
    // Echoed arguments are cut after 80 characters: "--" and 78 times x for the option, 80 times y
    // for the file name.
    const Case cases[] = {
        {"--headless --frobnicate", 2, "herorescue: unknown option \"--frobnicate\""},
        {"--headless --frame-ms 0", 2, "herorescue: --frame-ms:"},
        {"--headless --frame-ms abc", 2, "herorescue: --frame-ms:"},
        {"--headless --seed -1", 2, "herorescue: --seed:"},
        {"--headless --server http://127.0.0.1:1", 2, "herorescue: --server:"},
        {"--headless --script", 2, "herorescue: option --script needs a value"},
        {"--headless --script /nonexistent/s.txt", 2, "herorescue: cannot read script"},
        {"--headless --settings /nonexistent/settings.json", 2, "herorescue: settings: cannot read"},
        {"--headless --scene GamePlay --level 0", 2, "herorescue: --level: expected a level number from 1 to 20"},
        {"--headless --scene GamePlay --level 21", 2, "herorescue: --level: expected a level number from 1 to 20"},
        {"--headless --scene GamePlay --level 3x", 2, "herorescue: --level: expected a level number from 1 to 20"},
        {"--headless --level 3", 2, "herorescue: --level: needs --scene GamePlay"},
        {"--headless --scene MainMenu --level 3", 2, "herorescue: --level: needs --scene GamePlay"},
        {"--headless --autoplay --script /nonexistent/s.txt", 2, "herorescue: --autoplay and --script cannot be combined"},
        {"--headless --script /nonexistent/s.txt --autoplay", 2, "herorescue: --autoplay and --script cannot be combined"},
        // Decimal notation only: what strtod and strtoull would also read is refused.
        {"--headless --frame-ms 0x10", 2, "herorescue: --frame-ms: expected a number of milliseconds in (0, 1000], got \"0x10\""},
        {"--headless --frame-ms 1e1", 2, "herorescue: --frame-ms:"},
        {"--headless --frame-ms ' 16'", 2, "herorescue: --frame-ms:"},
        {"--headless --screenshot 0x10 a.png", 2, "herorescue: --screenshot: expected SECONDS from 0 to 86400, got \"0x10\""},
        {"--headless --screenshot 1e2 a.png", 2, "herorescue: --screenshot:"},
        {"--headless --seed ' -1'", 2, "herorescue: --seed: expected a non-negative integer, got \" -1\""},
        {"--headless --seed +5", 2, "herorescue: --seed:"},
        // A long argument is echoed cut.
        {"--headless --" + std::string(100000, 'x'), 2, "herorescue: unknown option \"--" + std::string(78, 'x') + "\u2026\" (see --help)"},
        {"--headless --script " + std::string(5000, 'y'), 2, "herorescue: --script: the file name is too long (5000 bytes): " + std::string(80, 'y') + "\u2026"},
    };
    for (const auto& c : cases) {
        Outcome o = Play(c.args);
        const std::string args = c.args.substr(0, 120);
        EXPECT_EQ(o.status, c.status) << args;
        // rfind with position 0 can match only at the start, so this asks whether stderr begins
        // with the expected text; the rest of the line is left open.
        EXPECT_EQ(o.err.rfind(c.errStart, 0), 0u) << args << " → " << o.err.substr(0, 400);
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << args << " → " << o.err.substr(0, 400);
        // Bounds the message even for the argument of 100,000 characters, which would otherwise be
        // echoed in full.
        EXPECT_LT(o.err.size(), 400u) << args;
    }
    Outcome help = Play("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--script FILE"), std::string::npos);
    // The line break and two blanks before the name, and the blank after it, pin the option to the
    // start of its own help line, so a mention inside another description does not count.
    EXPECT_NE(help.out.find("\n  --dev-overlay "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\n  wait scene NAME SECONDS "), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("\n  SECONDS: seconds from 0 to 86400"), std::string::npos) << help.out;
}

TEST_F(GameBinary, ControlBytesInAKeyAreRefusedBeforeTheStoreSeesThem) {
    using namespace std::string_literals;
    // The s suffix keeps the string's full length. Built from a plain character pointer it would
    // end at the zero byte, and the script would be just "set pref A".
    std::string path = Write("s.txt", "set pref A\0B 1\nexpect pref A\0B 1\n"s);
    Outcome o = Play("--headless --script " + path);
    EXPECT_EQ(o.status, 2);
    // The zero byte is echoed as the four characters \x00, so the message stays readable text.
    EXPECT_EQ(o.err, path + ":1: usage: set pref KEY VALUE (a key without control bytes): set pref A\\x00B 1\n");
}

TEST_F(GameBinary, SecondsAreCheckedForTheFrameLengthGiven) {
    // The whole script is checked before it runs: at the default frame the check passes and the
    // first line fails (exit 1) before the 600,000 frames of the second would run.
    std::string path = Write("s.txt", "expect scene Nowhere\nrun 10001\n");
    Outcome accepted = Play("--headless --script " + path);
    EXPECT_EQ(accepted.status, 1);
    EXPECT_EQ(accepted.err, path + ":1: expected scene Nowhere, got scene Splash\n");
    // At 1 ms a frame, 10001 s would be 10,001,000 frames, more than the 10,000,000 that the
    // frames command accepts, so the upper limit drops from 86400 s to 10000 s. At the default
    // frame length the same line is within range.
    Outcome o = Play("--headless --frame-ms 1 --script " + path);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, path + ":2: usage: run SECONDS (seconds from 0 to 10000): run 10001\n");
}

TEST_F(GameBinary, NamedFilesOfTheWrongKindAreRefusedWithOneLine) {
    std::string fifo = (dir_ / "fifo").string();
    std::string folder = (dir_ / "folder").string();
    std::string nullLink = (dir_ / "null.sqlite").string();
    // Opening a FIFO for reading normally blocks until a writer appears, so a game that opened it
    // without looking at its type first would hang until the time limit and end with 124.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(folder);
    fs::create_symlink("/dev/null", nullLink);
    // Added to the cases that test another option, so that their only fault is the file named
    // there. The leading blank separates it from that option.
    std::string script = " --script " + Write("s.txt", "expect scene Splash\n");
    struct Case {
        std::string args;
        std::string err;
    };
    // The symbolic link is judged by what it leads to, a character device, but named as it was
    // given. The log case differs from the others: its message is the system's error for opening a
    // FIFO for writing without blocking while nobody reads it.
    const Case cases[] = {
        {"--script " + folder, "herorescue: cannot read script " + folder + ": a directory, not a regular file"},
        {"--script " + fifo, "herorescue: cannot read script " + fifo + ": a FIFO, not a regular file"},
        {"--script /dev/null", "herorescue: cannot read script /dev/null: a character device, not a regular file"},
        {"--settings " + fifo + script, "herorescue: --settings " + fifo + " is a FIFO, not a regular file"},
        {"--settings " + folder + script, "herorescue: --settings " + folder + " is a directory, not a regular file"},
        {"--prefs " + fifo + script, "herorescue: --prefs " + fifo + " is a FIFO, not a regular file"},
        {"--prefs " + folder + script, "herorescue: --prefs " + folder + " is a directory, not a regular file"},
        {"--prefs /dev/null" + script, "herorescue: --prefs /dev/null is a character device, not a regular file"},
        {"--prefs " + nullLink + script, "herorescue: --prefs " + nullLink + " is a character device, not a regular file"},
        {"--log " + fifo + script, "herorescue: cannot write log file " + fifo + ": No such device or address"},
    };
    for (const auto& c : cases) {
        Outcome o = Play("--headless " + c.args);
        EXPECT_EQ(o.status, 2) << c.args;
        EXPECT_EQ(o.err, c.err + "\n") << c.args;
    }
    // Nothing was created beside the refused files.
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(dir_.path())) entries.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // Three of them come from the test helpers: the two captures and the script.
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"err.txt", "fifo", "folder", "null.sqlite", "out.txt", "s.txt"}));
    EXPECT_TRUE(fs::is_empty(folder));
    // SQLite names its rollback journal by adding -journal to the database's name, so this file
    // would show that the device had been used as a store.
    EXPECT_FALSE(fs::exists("/dev/null-journal"));
}

TEST_F(GameBinary, ALogThatCannotBeWrittenIsSaidOnceAndTheGameGoesOn) {
    // /dev/full can be opened, but every write to it fails for lack of space, so the failure comes
    // while logging and not at the opening.
    const std::string said = "herorescue: cannot write log file /dev/full: No space left on device; the log goes on without it\n";
    Outcome ok = PlayScript("run 6\nexpect scene GamePlay\n", "--log /dev/full");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.err, said);
    std::string path = Write("f.txt", "run 1\nexpect scene MainMenu\n");
    Outcome failing = Play("--headless --log /dev/full --script " + path);
    EXPECT_EQ(failing.status, 1);
    // The log's complaint comes before the script's verdict, and a broken log does not change the
    // exit status the verdict gives.
    EXPECT_EQ(failing.err, said + path + ":2: expected scene MainMenu, got scene Splash\n");
}

// Under a file-size limit a write past it fails (EFBIG) instead of killing the game with
// SIGXFSZ: the log says so once and the script plays on to its verdict.
TEST_F(GameBinary, AWritePastTheFileSizeLimitIsSaidAndTheGameGoesOn) {
    // The prefix ends in a semicolon, so the limit is set in the shell itself and inherited by the
    // game. It holds for the captured stderr as well, which therefore has to stay within 512 bytes
    // too.
    const std::string log = (dir_.path() / "game.log").string();
    // /bin/sh counts the limit in 512-byte blocks: 512 bytes, less than the launch's log.
    Outcome o = hrtest::RunGame("--headless --seed 3 --log " + log + " --script " + Write("s.txt", "run 1\nexpect scene Splash\n"),
                                dir_.path(), "ulimit -f 1;");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("herorescue: cannot write log file " + log + ": File too large; the log goes on without it\n"),
              std::string::npos)
        << o.err;
    // One block of 512 bytes: the log is filled exactly up to the limit, then given up.
    EXPECT_EQ(fs::file_size(log), 512u);
}

// The headless program loads no window, sound or GL library: they belong to the windowed
// program, which `herorescue` starts only without --headless.
TEST(HeadlessProgram, LinksNoWindowSoundOrGlLibrary) {
    const std::regex windowed("libSDL|libGL|libEGL|libepoxy|libX11|libxcb|libwayland|libpulse|libasound|libdrm|libgbm|imgui");
    // ldd also lists the libraries that other libraries bring in, so an indirect dependency is
    // found too. Its error output goes into the same file and shows up in a failure's message.
    auto libraries = [](const std::string& program) {
        hrtest::TempDir dir{"hr-ldd"};
        const std::string listed = (dir.path() / "ldd.txt").string();
        EXPECT_EQ(std::system(("ldd " + program + " >" + listed + " 2>&1").c_str()), 0) << program;
        return hrtest::ReadFile(listed);
    };
    const std::string headless = libraries(HR_GAME_BINARY);
    // Guards the check below it: an empty or failed listing would contain no windowed library
    // either and would pass for the wrong reason.
    EXPECT_NE(headless.find("libc.so"), std::string::npos) << headless;
    EXPECT_FALSE(std::regex_search(headless, windowed)) << headless;
    // The windowed program beside it has them (the pattern finds what it looks for).
    const std::string windowedProgram = (fs::path(HR_GAME_BINARY).parent_path() / "herorescue-windowed").string();
    EXPECT_TRUE(std::regex_search(libraries(windowedProgram), windowed));
}

// Without --headless and with a display, herorescue hands the launch to the windowed program;
// when that program is missing it says so in one line and plays headless.
TEST_F(GameBinary, AMissingWindowedProgramIsOneLineAndAHeadlessRun) {
    // The binary is copied into a folder of its own because the windowed program is looked for
    // beside the running one, and here there is none.
    const fs::path alone = dir_.path() / "alone";
    fs::create_directories(alone);
    fs::copy_file(HR_GAME_BINARY, alone / "herorescue");
    const std::string script = Write("s.txt", "expect scene Splash\n");
    // The offscreen driver lets SDL work without a real screen, so the test does not depend on the
    // machine having one. The content folder is given explicitly because the copy runs from
    // another place.
    const std::string cmd = "SDL_VIDEODRIVER=offscreen HERORESCUE_ASSETS=" + std::string(HR_SOURCE_DIR) + "/assets " +
                            (alone / "herorescue").string() + " --script " + script + " 2>" + (dir_.path() / "err.txt").string();
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    // The exact match shows that the script raised no complaint of its own after the notice, and
    // the status above that it was played to a successful end.
    EXPECT_EQ(hrtest::ReadFile(dir_.path() / "err.txt"), "herorescue: cannot start the windowed program " +
                                                              (alone / "herorescue-windowed").string() +
                                                              " (No such file or directory); running headless\n");
}

}  // namespace
