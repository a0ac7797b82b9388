// The scenario runner against a launched game with a scene of its own: taps, labels, names,
// waits and the URL and log records.
#include "apps/herorescue/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/ui/UI.h"
#include "tests/support/UiFixtures.h"

namespace {

using namespace engine;
using hrtest::Place;

// Hides its object's child "popup" one second of game time after Start.
class DelayedHide : public Component {
public:
    void Start() override {
        // The coroutine takes the component as a parameter, not a capture. Parameters are copied
        // into the coroutine frame, while captures would live in this temporary lambda, gone
        // before the wait ends.
        StartCoroutine([](DelayedHide* self) -> Routine {
            co_await WaitForSeconds(1);
            // The popup must stay the first child of its object. It is looked up only after the
            // wait, so it may be created after this component is added.
            self->transform().GetChild(0)->gameObject().SetActive(false);
        }(this));
    }
};

// Plays a one-shot named "tick" when it starts.
class Ticker : public Component {
public:
    void Start() override {
        // Needs an AudioSource on the same object, which BuildUiTest adds before this component.
        GetComponent<AudioSource>()->PlayOneShot(AudioClip::Sweep("tick", AudioClip::Wave::Square, 900, 600, 0.05f));
    }
};

// Logs "answer arrived" in the first frame that starts at least 0.3 s of wall time after its
// Start, as a server's answer arrives in real time whatever the virtual clock reads.
class RealTimeAnswer : public Component {
public:
    void Start() override { started_ = std::chrono::steady_clock::now(); }
    void Update() override {
        // The steady clock is compared, not the game's own time, so frames that run faster than
        // real time do not bring the line forward. The flag limits it to one line, which the test
        // of clear log relies on.
        if (!logged_ && std::chrono::steady_clock::now() - started_ >= std::chrono::milliseconds(300)) {
            logged_ = true;
            Log::Info("answer arrived");
        }
    }

private:
    std::chrono::steady_clock::time_point started_;
    bool logged_ = false;
};

// Logs the application notices it receives.
class NoticeRecorder : public Component {
public:
    // Turning notices into log lines lets a script check them with expect log. The quit notice
    // comes when the script has ended, so Play counts it from its own log capture instead.
    void OnApplicationPause(bool paused) override { Log::Info(paused ? "notice: paused" : "notice: resumed"); }
    void OnApplicationQuit() override { Log::Info("notice: quitting"); }
};

// A canvas with: okBtn (a label "OK\nnow"), a button hidden behind a cover, a disabled button,
// a button that asks the application to quit, one that logs an error, two objects named "twin", an inactive "ghost",
// a popup that hides after 1 s and a recorder of application notices.
void BuildUiTest(World& world) {
    auto& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    auto& panel = world.CreateObject("panel", &canvas.transform());
    Place(panel, 0, 0, 1280, 720);

    auto& ok = world.CreateObject("okBtn", &panel.transform());
    Place(ok, 100, 100, 200, 80);
    ok.AddComponent<Image>();
    auto* okButton = ok.AddComponent<Button>();
    // One tap leaves three separate traces, an opened URL, a log line and a changed time scale, so
    // a script can check each record. The listener holds the world by reference, so the world must
    // outlive the button.
    okButton->onClick.AddListener([&world] {
        world.application().OpenURL("https://store.example/app?id=1");
        Log::Info("ok tapped");
        // Game time now runs a hundred times slower than real time; the tests of waits and of the
        // clock tap this button to tell the two apart.
        world.time().timeScale = 0.01f;
    });
    auto& label = world.CreateObject("label", &ok.transform());
    Place(label, 0, 0, 200, 80);
    // The text sits on a child of the button, so reading okBtn's text has to find it below the
    // named object. Its line break and backslash are the two characters a script must write as
    // escapes.
    label.AddComponent<Text>()->text = "OK\nnow \\ then";

    auto& hidden = world.CreateObject("hiddenBtn", &panel.transform());
    Place(hidden, 500, 100, 100, 100);
    hidden.AddComponent<Image>();
    hidden.AddComponent<Button>();
    // The cover is a later sibling whose rectangle encloses the hidden button's, and it has an
    // Image, so a tap meant for hiddenBtn lands on it. Creating it before the button, or shrinking
    // it, would undo that case.
    auto& cover = world.CreateObject("cover", &panel.transform());
    Place(cover, 450, 50, 300, 300);
    cover.AddComponent<Image>();

    auto& off = world.CreateObject("offBtn", &panel.transform());
    Place(off, 900, 100, 100, 100);
    off.AddComponent<Image>();
    off.AddComponent<Button>()->interactable = false;

    // The same name under two parents makes the bare name ambiguous, while each full path still
    // names one object.
    world.CreateObject("twin", &panel.transform());
    world.CreateObject("twin", &ok.transform());
    // The ghost has no button either, yet tapping it is reported as inactive, so this object also
    // fixes which of the two reasons is given first.
    auto& ghost = world.CreateObject("ghost", &panel.transform());
    ghost.SetActive(false);

    auto& quit = world.CreateObject("quitBtn", &panel.transform());
    Place(quit, 100, 400, 100, 100);
    quit.AddComponent<Image>();
    // The request comes from inside the game, unlike the script's own quit command; both have to
    // end the script.
    quit.AddComponent<Button>()->onClick.AddListener([&world] { world.application().Quit(); });

    auto& fail = world.CreateObject("errBtn", &panel.transform());
    Place(fail, 300, 400, 100, 100);
    fail.AddComponent<Image>();
    fail.AddComponent<Button>()->onClick.AddListener([] { Log::Error("disk: write refused"); });

    auto& host = world.CreateObject("popupHost");
    host.AddComponent<DelayedHide>();
    world.CreateObject("popup", &host.transform());
    world.CreateObject("notices").AddComponent<NoticeRecorder>();
    auto& ticker = world.CreateObject("ticker");
    ticker.AddComponent<AudioSource>();
    ticker.AddComponent<Ticker>();
    world.CreateObject("answer").AddComponent<RealTimeAnswer>();
}

// The status is 2 when the script is refused by the parser, otherwise what the run returned: 0 for
// a pass and 1 for a failed command. The two counters stay 0 for a refused script, as no host is
// built.
struct Played {
    int status;
    std::string out;
    std::string err;
    int quitNotices = 0;  // OnApplicationQuit calls seen
    int flushes = 0;      // preference store flushes
};

// Runs a script against a new host with the UiTest scene, so nothing carries over from one call to
// the next. A failed launch is only recorded as a test failure, and the script is still run.
Played Play(const std::string& script) {
    std::ostringstream out, err;
    // The capture is opened before the host is built, so it also spans the launch.
    ScopedLogCapture log;
    app::ScenarioRunner runner(out, err);
    std::vector<app::ScenarioRunner::Command> commands;
    if (!runner.Parse("t.txt", script, commands)) return {2, out.str(), err.str()};
    app::HostConfig config;
    config.seed = 1;
    config.startScene = "UiTest";
    // The scene has to be registered under the same name that startScene gives, or the host would
    // have nothing to start with.
    config.extraScenes = [](World& w) { w.RegisterScene("UiTest", BuildUiTest); };
    app::GameHost host(config);
    std::string error;
    EXPECT_TRUE(host.Launch(error)) << error;
    int status = runner.Run(host, 1.0 / 60, commands);
    // The counts are taken while the host is still alive: the return value is built before the
    // locals are destroyed, so notices or flushes made by the host's destruction would not be
    // included.
    return {status, out.str(), err.str(), log.Count("notice: quitting"), host.prefs().flushCount()};
}

// The check alone: "" when the script passes it, else the error stream.
std::string Check(const std::string& script, double frameSeconds = 1.0 / 60) {
    std::ostringstream out, err;
    app::ScenarioRunner runner(out, err);
    std::vector<app::ScenarioRunner::Command> commands;
    bool ok = runner.Parse("t.txt", script, commands, frameSeconds);
    // Parse's result and the error stream must agree: an accepted script writes nothing, a refused
    // one says why. That is why the callers can compare the text alone.
    EXPECT_EQ(ok, err.str().empty()) << script;
    return err.str();
}

TEST(ScenarioRunner, TapReachesTheButtonAndItsEffectsAreRecorded) {
    // The expectations of absence before the first tap and after the clears matter: without them
    // the later checks could pass on old records. The second tap uses the full path and shows that
    // a button still answers at time scale 0.01.
    Played p = Play(
        "expect no-log ok tapped\n"
        "tap okBtn\n"
        "expect log ok tapped\n"
        "expect url https://store.example/app?id=1\n"
        "expect timescale 0.01\n"
        "clear urls\nclear log\n"
        "expect no-log ok tapped\n"
        "tap Canvas/panel/okBtn\n"
        "expect url https://store.example/app?id=1\n");
    EXPECT_EQ(p.status, 0) << p.err;
}

// Log lines are matched as the log file writes them, level prefix included, so a script can
// tell error lines from information lines.
TEST(ScenarioRunner, LogExpectationsSeeEachLinesLevel) {
    struct Case {
        const char* script;
        int status;
    };
    // The level prefix is padded to a common width, so [info] is followed by two spaces and
    // [error] by one. In the last three rows an error passes no-error-except only if its line
    // contains the given text, and a cleared error no longer counts.
    const Case cases[] = {
        {"expect no-log [error]\ntap okBtn\nexpect no-log [error]\nexpect log [info]  ok tapped\n", 0},
        {"tap errBtn\nexpect no-log [error]\n", 1},
        {"tap errBtn\nexpect log [error] disk: write refused\nexpect no-log [info]  disk:\n", 0},
        {"tap okBtn\ntap errBtn\nexpect no-error-except write refused\n", 0},
        {"tap errBtn\nexpect no-error-except ok tapped\n", 1},
        {"tap errBtn\nclear log\nexpect no-error-except nothing\n", 0},
    };
    for (const Case& c : cases) {
        Played p = Play(c.script);
        EXPECT_EQ(p.status, c.status) << c.script << p.err;
    }
}

TEST(ScenarioRunner, TapFailures) {
    struct Case {
        const char* script;
        const char* err;
    };
    // These scripts are all well formed, so they pass the parser and fail in the run with status
    // 1. The message gives the specific obstacle, and for a covered button the full path of the
    // object that took the tap.
    const Case cases[] = {
        {"tap hiddenBtn\n", "t.txt:1: expected hiddenBtn tappable, got the tap reaching Canvas/panel/cover\n"},
        {"tap offBtn\n", "t.txt:1: expected offBtn tappable, got a button that is not interactable\n"},
        {"tap panel\n", "t.txt:1: expected panel tappable, got no button\n"},
        {"tap ghost\n", "t.txt:1: expected ghost tappable, got inactive\n"},
        {"tap nobody\n", "t.txt:1: expected nobody tappable, got no such object\n"},
        {"expect url https://store.example/app?id=1\n", "t.txt:1: expected url \"https://store.example/app?id=1\" opened, got none\n"},
    };
    for (const auto& c : cases) {
        Played p = Play(c.script);
        EXPECT_EQ(p.status, 1) << c.script;
        EXPECT_EQ(p.err, c.err);
    }
}

TEST(ScenarioRunner, TextIsReadFromTheNearestLabelWithEscapes) {
    // After the C++ escapes, the script holds a backslash and n for the line break and two
    // backslashes for one. A real line break would end the command. The print command writes the
    // decoded text with its real line break.
    Played ok = Play("expect text okBtn OK\\nnow \\\\ then\nprint text label\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(ok.out, "text label OK\nnow \\ then\n");
    // The whole text is compared, so the label's first line alone is not a match.
    Played wrong = Play("expect text okBtn OK\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, "t.txt:1: expected text \"OK\", got \"OK\nnow \\ then\"\n");
    // A path is followed from the root: panel/cover is not found, although Canvas/panel/cover
    // exists.
    Played none = Play("expect text panel/cover x\n");
    EXPECT_EQ(none.err, "t.txt:1: expected text \"x\" on panel/cover, got no such object\n");
}

TEST(ScenarioRunner, NamesAmbiguousAndInactive) {
    // An ambiguous name is a failure even though both objects are active, and the message lists
    // the full paths a script could use instead.
    Played twin = Play("expect active twin\n");
    EXPECT_EQ(twin.status, 1);
    EXPECT_EQ(twin.err, "t.txt:1: expected one object named twin, got 2 active objects: Canvas/panel/twin, Canvas/panel/okBtn/twin\n");
    EXPECT_EQ(Play("expect active Canvas/panel/okBtn/twin\nexpect inactive ghost\n").status, 0);
    // An inactive object is still found by its name, so the answer is "inactive" and not "no such
    // object".
    Played ghost = Play("expect active ghost\n");
    EXPECT_EQ(ghost.err, "t.txt:1: expected ghost active, got inactive\n");
}

TEST(ScenarioRunner, WaitsAdvanceUntilTheStateOrFail) {
    // The popup hides 1 s of game time after the first frame.
    EXPECT_EQ(Play("expect active popup\nwait inactive popup 1.1\nexpect inactive popup\n").status, 0);
    // The wait ends at half of the popup's one second, so the failure reports the state it still
    // has.
    Played late = Play("wait inactive popup 0.5\n");
    EXPECT_EQ(late.err, "t.txt:1: expected popup inactive within 0.5 s, got active\n");
    // At time scale 0.01 the popup needs 100 s of real time.
    Played slow = Play("tap okBtn\nwait inactive popup 50\n");
    // The bound counts real seconds: 50 s at scale 0.01 are only 0.5 s of game time, short of the
    // popup's 1 s.
    EXPECT_EQ(slow.status, 1);
    // Here 101 s give 1.01 s of game time, just past the hide.
    EXPECT_EQ(Play("tap okBtn\nwait inactive popup 101\n").status, 0);
    EXPECT_EQ(Play("wait active ghost 0.2\n").err, "t.txt:1: expected ghost active within 0.2 s, got inactive\n");
}

// `wait log` runs its frames no faster than the wall clock: an answer that takes 0.3 s of wall
// time is there within 1 s of frames however fast the frames run, and a line that never comes
// fails after the bound, which then spanned at least that much wall time.
TEST(ScenarioRunner, WaitLogKeepsPaceWithTheWallClock) {
    // The first command proves that the answer was not logged during the launch, so the wait
    // really has to run frames for it.
    Played arrived = Play("expect no-log answer arrived\nwait log 1 answer arrived\nexpect log [info]  answer arrived\n");
    EXPECT_EQ(arrived.status, 0) << arrived.err;
    // With a bound of 0 the line must be found among those already logged, here the one from the
    // launch.
    EXPECT_EQ(Play("wait log 0 Scene loaded: UiTest\n").status, 0);

    // The measured span includes the host's launch as well as the wait, so only a lower limit can
    // be checked.
    const auto start = std::chrono::steady_clock::now();
    Played never = Play("wait log 0.25 no such line ever\n");
    const auto wall = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(never.status, 1);
    EXPECT_EQ(never.err, "t.txt:1: expected a log line containing \"no such line ever\" within 0.25 s, got none\n");
    // The limit is 10 ms below the 250 ms asked for, which leaves room for rounding in the pacing.
    EXPECT_GE(wall, std::chrono::milliseconds(240));
    Played cleared = Play("wait log 1 answer arrived\nclear log\nwait log 0.1 answer arrived\n");
    EXPECT_EQ(cleared.err, "t.txt:3: expected a log line containing \"answer arrived\" within 0.1 s, got none\n");
}

TEST(ScenarioRunner, ClockReadsRealSecondsWhateverTheTimeScale) {
    // okBtn slows the game to a time scale of 0.01; the clock keeps counting real seconds.
    Played p = Play("print clock\nrun 0.5\nprint clock\ntap okBtn\nrun 2\nprint clock\n");
    EXPECT_EQ(p.status, 0) << p.err;
    // The clock starts at 0 after the launch, and the tap adds nothing to it. The last value is
    // 0.5 + 2 = 2.5; a clock of game time would have gained only 0.02 in the slowed two seconds.
    EXPECT_EQ(p.out, "clock 0\nclock 0.5\nclock 2.5\n");
}

TEST(ScenarioRunner, SoundsStartedAreExpectedUntilCleared) {
    // The sound starts with the scene, with no command to trigger it, so the record must already
    // hold it at the script's first line.
    EXPECT_EQ(Play("expect sound tick\n").status, 0);
    const Played unknown = Play("expect sound nope\n");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("t.txt:1: expected sound \"nope\" started, got \"tick\""), std::string::npos) << unknown.err;
    // The ticker plays only on Start, so the second of frames after the clear does not bring the
    // sound back and the record stays empty.
    const Played cleared = Play("clear sounds\nrun 1\nexpect sound tick\n");
    EXPECT_EQ(cleared.status, 1);
    EXPECT_NE(cleared.err.find("t.txt:3: expected sound \"tick\" started, got none"), std::string::npos) << cleared.err;
    EXPECT_EQ(Play("expect no-sound nope\nclear sounds\nexpect no-sound tick\n").status, 0);
    const Played heard = Play("expect no-sound tick\n");
    EXPECT_EQ(heard.status, 1);
    EXPECT_NE(heard.err.find("t.txt:1: expected no sound \"tick\" started, got it started"), std::string::npos) << heard.err;
}

TEST(ScenarioRunner, PauseAndQuitReachComponents) {
    // The checks between the commands show that each notice arrives with its own command and not
    // earlier, the first one that the launch itself sends none. The last line would fail if it
    // were run.
    Played p = Play(
        "expect no-log notice:\n"
        "pause app\nexpect log notice: paused\nexpect no-log notice: resumed\n"
        "resume app\nexpect log notice: resumed\nexpect no-log notice: quitting\n"
        "quit\n"
        "expect scene Nowhere\n");
    EXPECT_EQ(p.status, 0) << p.err;  // the script ended at quit
    EXPECT_EQ(p.quitNotices, 1);
    EXPECT_EQ(p.flushes, 2);  // one for the pause, one for the quit
}

TEST(ScenarioRunner, TheGameQuittingEndsTheScript) {
    Played p = Play("tap quitBtn\nrun 1\nexpect scene Nowhere\n");
    // No scene is called Nowhere, so status 0 shows that the lines after the tap were skipped.
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.quitNotices, 1);
    // One flush only, for the quit, as this script never pauses the application.
    EXPECT_EQ(p.flushes, 1);
}

TEST(ScenarioRunner, ArgumentRangesAreCheckedBeforeTheRun) {
    struct Case {
        std::string script;
        std::string err;  // "" when the check accepts it
    };
    // The accepted rows sit on the limits themselves, which are inclusive. A refused row names the
    // range when the word is a number in a form strtod reads whole, as 1e18 for seconds, and gives
    // the bare usage otherwise, as for 1.5.5. Whole numbers are stricter: 10000001 gets the range,
    // but 0x10 and 1.5 do not.
    const Case cases[] = {
        {"run 0\nrun 86400\nframes 0\nframes 10000000\nwait scene X 0\nwait active a 86400\n", ""},
        {"set pref A -2147483648\nset pref A +2147483647\nexpect pref A absent\n", ""},
        {"expect timescale 0\nexpect timescale 100\nexpect timescale 0.01\nexpect timescale .5\nexpect timescale 5.\n", ""},
        {"run +1.5\nclock forward 0.25\nad viewer finish 2\nexpect events A 007\n", ""},
        // Only decimal notation: hexadecimal, exponents and white space that strtod would read
        // are refused, as are signs and hexadecimal in whole numbers.
        {"run 0x10\n", "t.txt:1: usage: run SECONDS (seconds from 0 to 86400): run 0x10\n"},
        {"run 1e3\n", "t.txt:1: usage: run SECONDS (seconds from 0 to 86400): run 1e3\n"},
        {"run 1.5.5\n", "t.txt:1: usage: run SECONDS: run 1.5.5\n"},
        {"run .\n", "t.txt:1: usage: run SECONDS: run .\n"},
        {"run \t5\n", "t.txt:1: usage: run SECONDS (seconds from 0 to 86400): run \\t5\n"},
        {"wait active a 0X1p3\n", "t.txt:1: usage: wait active NAME SECONDS (seconds from 0 to 86400): wait active a 0X1p3\n"},
        {"ad viewer close 2E0\n", "t.txt:1: usage: ad viewer close SECONDS (seconds from 0 to 86400): ad viewer close 2E0\n"},
        {"expect timescale 1e-2\n", "t.txt:1: usage: expect timescale NUMBER (a number from 0 to 100): expect timescale 1e-2\n"},
        {"clock forward 0x18\n", "t.txt:1: usage: clock forward HOURS (a number from 0 to 8760): clock forward 0x18\n"},
        {"frames 0x10\n", "t.txt:1: usage: frames N: frames 0x10\n"},
        {"frames \t5\n", "t.txt:1: usage: frames N: frames \\t5\n"},
        {"expect events A +1\n", "t.txt:1: usage: expect events NAME N: expect events A +1\n"},
        {"set pref A 0x10\n", "t.txt:1: usage: set pref KEY VALUE: set pref A 0x10\n"},
        {"set pref A \t5\n", "t.txt:1: usage: set pref KEY VALUE: set pref A \\t5\n"},
        {"expect pref A 1e3\n", "t.txt:1: usage: expect pref KEY VALUE|absent: expect pref A 1e3\n"},
        {"run 1e18\n", "t.txt:1: usage: run SECONDS (seconds from 0 to 86400): run 1e18\n"},
        {"run 86400.5\n", "t.txt:1: usage: run SECONDS (seconds from 0 to 86400): run 86400.5\n"},
        {"run -1\n", "t.txt:1: usage: run SECONDS (seconds from 0 to 86400): run -1\n"},
        {"run nan\n", "t.txt:1: usage: run SECONDS (seconds from 0 to 86400): run nan\n"},
        {"run 1e400\n", "t.txt:1: usage: run SECONDS (seconds from 0 to 86400): run 1e400\n"},
        {"wait inactive popup 1e300\n", "t.txt:1: usage: wait inactive NAME SECONDS (seconds from 0 to 86400): wait inactive popup 1e300\n"},
        {"wait scene MainMenu inf\n", "t.txt:1: usage: wait scene NAME SECONDS (seconds from 0 to 86400): wait scene MainMenu inf\n"},
        {"frames 10000001\n", "t.txt:1: usage: frames N (a whole number from 0 to 10000000): frames 10000001\n"},
        {"frames 99999999999999999999\n", "t.txt:1: usage: frames N (a whole number from 0 to 10000000): frames 99999999999999999999\n"},
        {"frames 1.5\n", "t.txt:1: usage: frames N: frames 1.5\n"},
        {"expect pref A 2147483648\n", "t.txt:1: usage: expect pref KEY VALUE|absent (a 32-bit integer): expect pref A 2147483648\n"},
        {"set pref A -2147483649\n", "t.txt:1: usage: set pref KEY VALUE (a 32-bit integer): set pref A -2147483649\n"},
        {"expect timescale 100.5\n", "t.txt:1: usage: expect timescale NUMBER (a number from 0 to 100): expect timescale 100.5\n"},
        {"expect timescale -0.5\n", "t.txt:1: usage: expect timescale NUMBER (a number from 0 to 100): expect timescale -0.5\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Check(c.script), c.err) << c.script;
}

TEST(ScenarioRunner, SecondsSpanAtMostTenMillionFramesOfTheFrameLength) {
    // The upper limit is the smaller of 86400 s and ten million frames: at 0.001 s a frame that is
    // 10000 s, and the usage text shows the reduced figure.
    EXPECT_EQ(Check("run 10000\nwait active a 10000\n", 0.001), "");
    EXPECT_EQ(Check("run 10000.01\n", 0.001), "t.txt:1: usage: run SECONDS (seconds from 0 to 10000): run 10000.01\n");
    EXPECT_EQ(Check("wait scene A 86400\n", 0.001),
              "t.txt:1: usage: wait scene NAME SECONDS (seconds from 0 to 10000): wait scene A 86400\n");
    // Ten million frames of one second would reach far beyond a day, so the fixed limit of 86400
    // applies.
    EXPECT_EQ(Check("run 86400\n", 1.0), "");
}

TEST(ScenarioRunner, ControlBytesInNamesAndKeysAreRefusedAndEchoedEscaped) {
    using namespace std::string_literals;
    // The script is a std::string and the rows with a zero byte use the s suffix, since a plain
    // literal would be cut at that byte when converted.
    struct Case {
        std::string script;
        std::string err;
    };
    // A tab does not separate words, so it stays inside the key or name and is refused there like
    // other control bytes. The echo shows such bytes as escapes, so an error line cannot send them
    // to a terminal.
    const Case cases[] = {
        {"set pref A\0B 1\n"s, "t.txt:1: usage: set pref KEY VALUE (a key without control bytes): set pref A\\x00B 1\n"},
        {"expect pref \x01 absent\n", "t.txt:1: usage: expect pref KEY VALUE|absent (a key without control bytes): expect pref \\x01 absent\n"},
        {"delete pref K\x7f\n", "t.txt:1: usage: delete pref KEY (a key without control bytes): delete pref K\\x7F\n"},
        {"print pref a\tb\n", "t.txt:1: usage: print pref KEY (a key without control bytes): print pref a\\tb\n"},
        {"tap ok\x1b[0m\n", "t.txt:1: usage: tap NAME (a name without control bytes): tap ok\\x1B[0m\n"},
        {"expect active a\rb c\n", "t.txt:1: usage: expect active NAME (a name without control bytes): expect active a\\rb c\n"},
        {"wait scene \x02 1\n", "t.txt:1: usage: wait scene NAME SECONDS (a name without control bytes): wait scene \\x02 1\n"},
        {"expect text a\x03 TEXT\n", "t.txt:1: usage: expect text NAME TEXT (a name without control bytes): expect text a\\x03 TEXT\n"},
        {"fly\x04 away\n", "t.txt:1: unknown command \"fly\\x04\": fly\\x04 away\n"},
        {"expect frob\x05\n", "t.txt:1: unknown command \"expect frob\\x05\" (expect takes pref, scene, active, inactive, text, "
                             "timescale, log, no-log, no-error-except, url, sound, no-sound, event, events, no-event, interstitial, no-interstitial, rewarded, "
                             "banner): expect frob\\x05\n"},
        // TEXT keeps its control bytes.
        {"expect log a\tb\x01\nexpect url \0\n"s, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Check(c.script), c.err) << c.script;
}

TEST(ScenarioRunner, ScriptTextInVerdictsIsEchoedWithControlBytesEscaped) {
    // The script's escape is decoded for the comparison and escaped again in the verdict, together
    // with the raw tab. The game's own text after "got" keeps its real line break.
    Played text = Play("expect text okBtn OK\\nthen\tnow\n");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.err, "t.txt:1: expected text \"OK\\nthen\\tnow\", got \"OK\nnow \\ then\"\n");
    Played log = Play("expect log \x1b[31m\n");
    EXPECT_EQ(log.err, "t.txt:1: expected a log line containing \"\\x1B[31m\", got none\n");
}

// A line echoes at most 80 characters of the script line or of a word, an expectation at most
// 240 of what it wanted and of what the game had: a 10 MB argument is not written back whole.
TEST(ScenarioRunner, LongArgumentsAreCutInErrorLines) {
    const std::string huge(10 * 1024 * 1024, '7');
    const std::string ellipsis = "\u2026";
    // The echoed line is cut at 80 characters, command included: "run " takes 4, which leaves 76
    // digits before the ellipsis.
    EXPECT_EQ(Check("run " + huge + "\n"),
              "t.txt:1: usage: run SECONDS (seconds from 0 to 86400): run " + std::string(76, '7') + ellipsis + "\n");
    // The unknown word and the whole line are cut separately, each to 80 characters; here they are
    // the same text.
    EXPECT_EQ(Check(huge + "\n"),
              "t.txt:1: unknown command \"" + std::string(80, '7') + ellipsis + "\": " + std::string(80, '7') + ellipsis + "\n");
    // Characters, not bytes: a UTF-8 sequence or an escaped control byte counts as one and is
    // never cut in two.
    std::string accents, escapes;
    // Each accent is two bytes in UTF-8 and each control byte is echoed as four characters, so
    // counting bytes would give other lengths than those below.
    for (int i = 0; i < 100; ++i) accents += "\u00e9", escapes += "\x01";
    std::string accentsEcho, escapesEcho;
    // "frames " takes 7 of the 80 characters and "tap " takes 4, hence 73 accents and 76 escapes.
    for (int i = 0; i < 73; ++i) accentsEcho += "\u00e9";
    for (int i = 0; i < 76; ++i) escapesEcho += "\\x01";
    EXPECT_EQ(Check("frames " + accents + "\n"), "t.txt:1: usage: frames N: frames " + accentsEcho + ellipsis + "\n");
    EXPECT_EQ(Check("tap " + escapes + "\n"),
              "t.txt:1: usage: tap NAME (a name without control bytes): tap " + escapesEcho + ellipsis + "\n");

    Played text = Play("expect text okBtn " + huge + "\n");
    EXPECT_EQ(text.status, 1);
    // The limit of 240 covers the whole wanted part: the word text, a space and the opening quote
    // take 6, leaving 234 digits. The closing quote falls beyond the cut, so it is missing here.
    EXPECT_EQ(text.err, "t.txt:1: expected text \"" + std::string(234, '7') + ellipsis + ", got \"OK\nnow \\ then\"\n");
}

TEST(ScenarioRunner, UnknownAndIncompleteCommandsNameTheirForms) {
    struct Case {
        std::string script;
        std::string err;
    };
    // A group word alone lists all its forms, while an unknown second word lists the words the
    // group takes. A lacking TEXT has a message of its own. The last row shows that lines are
    // counted from 1 and that a leading tab is kept as part of the word.
    const Case cases[] = {
        {"wait\n", "t.txt:1: usage: wait active NAME SECONDS | wait inactive NAME SECONDS | wait scene NAME SECONDS | wait log SECONDS TEXT: wait\n"},
        {"wait soon a 1\n", "t.txt:1: unknown command \"wait soon\" (wait takes active, inactive, scene, log): wait soon a 1\n"},
        {"clear all\n", "t.txt:1: unknown command \"clear all\" (clear takes log, urls, sounds, events, ads): clear all\n"},
        {"print\n", "t.txt:1: usage: print pref KEY | print text NAME | print scene | print timescale | print clock: print\n"},
        {"print scene now\n", "t.txt:1: usage: print scene: print scene now\n"},
        {"quit now\n", "t.txt:1: usage: quit: quit now\n"},
        {"tap\n", "t.txt:1: usage: tap NAME: tap\n"},
        {"wait active a\n", "t.txt:1: usage: wait active NAME SECONDS: wait active a\n"},
        {"expect text a\n", "t.txt:1: malformed command (missing TEXT): expect text a\n"},
        {"expect url\n", "t.txt:1: malformed command (missing TEXT): expect url\n"},
        {"wait log 1\n", "t.txt:1: malformed command (missing TEXT): wait log 1\n"},
        {"wait log soon x\n", "t.txt:1: usage: wait log SECONDS TEXT: wait log soon x\n"},
        {"run 1\n\tfly\n", "t.txt:2: unknown command \"\\tfly\": \\tfly\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Check(c.script), c.err) << c.script;
}

// Every row can be written: a line built from its usage with a valid word for each argument
// passes the check as that row (no row is shadowed by another).
TEST(ScenarioRunner, EveryRowOfTheTableIsReachable) {
    // Rows are taken from the table itself, so a new command is covered without touching this
    // test, unless it brings a kind of argument that needs its own sample word.
    for (const app::CommandRow& row : app::CommandTable()) {
        std::string line;
        for (const app::ArgSpec& argSpec : row.args) {
            if (!line.empty()) line += ' ';
            switch (argSpec.kind) {
                case app::ArgKind::Word: line += argSpec.token; break;
                case app::ArgKind::Name: line += "Canvas/panel"; break;
                case app::ArgKind::Key: line += "SomeKey"; break;
                case app::ArgKind::Text: line += "some text"; break;
                case app::ArgKind::Axis: line += "Analog_X"; break;
                case app::ArgKind::Button: line += "Jump"; break;
                // The remaining kinds are taken as numbers, and their maximum is a valid sample
                // because the limits are inclusive. It is written as a whole number, since
                // to_string on a double would add decimals that whole-number arguments refuse.
                default: line += std::to_string(static_cast<long long>(argSpec.max)); break;
            }
        }
        app::ScriptCommand command;
        std::string problem;
        ASSERT_TRUE(app::CheckCommand(line, 1.0 / 60, command, problem)) << line << ": " << problem;
        // Addresses are compared, so the check must hand back a row of this very table. If an
        // earlier row accepted the same line, its address would differ and the test would name the
        // shadowed line.
        EXPECT_EQ(command.row, &row) << line;
        EXPECT_EQ(command.args.size(), row.args.size()) << line;
        // The help must list each row's usage, indented by two spaces and followed by a space; the
        // spaces keep a usage from matching as part of a longer word.
        EXPECT_NE(app::CommandHelp(1.0 / 60).find("  " + app::UsageOf(row) + " "), std::string::npos) << line;
    }
}

}  // namespace
