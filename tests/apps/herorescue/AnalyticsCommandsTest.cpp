// The runner's analytics commands: the readiness set before the launch, and the events the
// analytics service accepted.
#include "apps/herorescue/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/ads/OrinConstants.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "tests/support/TestSupport.h"
#include "tests/support/UiFixtures.h"

namespace {

using platform::analytics_service::ReadinessMode;

// The plugin host on a server nobody answers (so the packaged copy, which enables analytics,
// applies), and a button that sends "Tapped" through the manager.
void BuildAnalyticsTest(engine::World& world, const std::filesystem::path& resources) {
    game::OrinConstants::ConfigureDomainURLs({"http://127.0.0.1:1/", "", "", ""});
    auto& hostObject = world.CreateObject("OrinAllPluginsDonotDestroy");
    hostObject.AddComponent<game::OrinAllPluginsDonotDestroy>()->_domianNameURL = game::DomainName::DOMAIN_1;
    auto& managerObject = world.CreateObject("OrinAnalyticsManager", &hostObject.transform());
    // The folder is the one Play fills with AnalyticsData.json. It is set right after the
    // component is added, before the scene runs its first frame.
    managerObject.AddComponent<game::OrinAnalyticsManager>()->resourcesFolder = resources;

    auto& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& send = world.CreateObject("sendBtn", &canvas.transform());
    hrtest::Place(send, 100, 100, 200, 80);
    send.AddComponent<engine::Image>();
    send.AddComponent<engine::Button>()->onClick.AddListener([&world] {
        // The manager is looked up at each tap instead of being captured, so a tap without one
        // does nothing.
        if (auto* manager = game::OrinAnalyticsManager::Instance(world)) manager->LogEvent("Tapped");
    });
}

// The status is 2 when the script does not parse; otherwise it is what the runner returned, 0 when
// the expectations held and 1 when one failed.
struct Played {
    int status;
    std::string err;
};

// Parses the script, launches a fresh host on the test scene and runs the commands at 60 frames a
// second. The resources folder is declared first and so destroyed last, after the host whose scene
// uses it.
Played Play(const std::string& script) {
    hrtest::TempDir resources;
    hrtest::WriteFile(resources / "AnalyticsData.json", R"({"AnalyticsEnabled": true, "AnalyticsIDs": {"FlurryID": "F"}})");
    std::ostringstream out, err;
    app::ScenarioRunner runner(out, err);
    std::vector<app::ScenarioRunner::Command> commands;
    if (!runner.Parse("t.txt", script, commands)) return {2, err.str()};
    app::HostConfig config;
    config.seed = 1;
    config.startScene = "AnalyticsTest";
    // The readiness is taken from the parsed commands and put in the configuration, because the
    // service needs it at launch, before the runner carries out any command.
    config.analytics = app::ScenarioRunner::AnalyticsSettingsFor(commands);
    const auto folder = resources.path();
    // The folder is captured by value in both lambdas: the scene builder is stored and called
    // later, after this outer lambda has returned.
    config.extraScenes = [folder](engine::World& w) {
        w.RegisterScene("AnalyticsTest", [folder](engine::World& world) { BuildAnalyticsTest(world, folder); });
    };
    app::GameHost host(config);
    std::string error;
    // EXPECT and not ASSERT, as the ASSERT macros return without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(host.Launch(error)) << error;
    // Braced initialisers are evaluated from left to right, so the run is over before its error
    // text is read.
    return {runner.Run(host, 1.0 / 60, commands), err.str()};
}

// Parses without launching anything and returns the messages; an empty string means the script was
// accepted.
std::string Check(const std::string& script) {
    std::ostringstream out, err;
    app::ScenarioRunner runner(out, err);
    std::vector<app::ScenarioRunner::Command> commands;
    runner.Parse("t.txt", script, commands);
    return err.str();
}

TEST(AnalyticsCommands, ReadinessIsSetBeforeTheFirstCommandThatRunsFrames) {
    // Commands such as tap and expect may come before the readiness, as they are not among those
    // that run frames. "frames 0" still counts as one: the rule goes by the command and not by the
    // number of frames.
    const std::pair<const char*, const char*> cases[] = {
        {"analytics ready\nrun 1\n", ""},
        {"tap a\nexpect log x\nanalytics fail UnavailableMissing\nframes 1\n", ""},
        {"run 1\nanalytics ready\n",
         "t.txt:2: analytics must come before the first command that runs frames (run, frames, wait, goto): analytics ready\n"},
        {"frames 0\nanalytics fail X\n",
         "t.txt:2: analytics must come before the first command that runs frames (run, frames, wait, goto): analytics fail X\n"},
        {"wait scene A 1\nanalytics ready\n",
         "t.txt:2: analytics must come before the first command that runs frames (run, frames, wait, goto): analytics ready\n"},
        {"goto pickup\nanalytics ready\n",
         "t.txt:2: analytics must come before the first command that runs frames (run, frames, wait, goto): analytics ready\n"},
        {"analytics fail\n", "t.txt:1: usage: analytics fail NAME: analytics fail\n"},
        {"analytics fail Available\n", "t.txt:1: analytics fail takes a failure status, not Available: analytics fail Available\n"},
    };
    for (const auto& [script, err] : cases) EXPECT_EQ(Check(script), err) << script;
}

TEST(AnalyticsCommands, SettingsForTheService) {
    std::ostringstream out, err;
    app::ScenarioRunner runner(out, err);
    struct Case {
        const char* script;
        ReadinessMode mode;
        const char* status;
    };
    // Without a command the check does not complete. A failure does complete, at once, with the
    // given status. When both commands appear the later one decides: "fail X" followed by "ready"
    // gives Available, with nothing left of X.
    for (const Case& c : {Case{"tap a\n", ReadinessMode::Never, "Available"},
                          Case{"analytics ready\n", ReadinessMode::AtOnce, "Available"},
                          Case{"analytics fail UnavailableUpdating\n", ReadinessMode::AtOnce, "UnavailableUpdating"},
                          Case{"analytics fail X\nanalytics ready\n", ReadinessMode::AtOnce, "Available"}}) {
        std::vector<app::ScenarioRunner::Command> commands;
        ASSERT_TRUE(runner.Parse("t.txt", c.script, commands));
        const auto settings = app::ScenarioRunner::AnalyticsSettingsFor(commands);
        EXPECT_EQ(settings.readiness, c.mode) << c.script;
        EXPECT_EQ(settings.status, c.status) << c.script;
    }
}

TEST(AnalyticsCommands, AcceptedEventsAreExpectedUntilCleared) {
    struct Case {
        const char* script;
        int status;
        const char* err;
    };
    // The launch itself sends two events, GameLaunch and VersionNo, which is why the failure for
    // Nope lists both without a tap. The number after "expect events" is an exact count, so 3
    // expected and 1 accepted fails, and 0 after a clear holds.
    const Case cases[] = {
        {"analytics ready\nexpect event GameLaunch_com.orin.herorescue\nexpect events VersionNo_1.0 1\n"
         "tap sendBtn\ntap sendBtn\nexpect events Tapped 2\nexpect no-event Other\nclear events\nexpect no-event Tapped\n"
         "expect events GameLaunch_com.orin.herorescue 0\n",
         0, ""},
        // Without a readiness command the check never completes: everything is dropped.
        {"expect no-event GameLaunch_com.orin.herorescue\ntap sendBtn\nrun 1\nexpect no-event Tapped\n", 0, ""},
        {"analytics fail UnavailableMissing\nexpect log Could not resolve all Firebase dependencies: UnavailableMissing\n"
         "tap sendBtn\nexpect no-event Tapped\n",
         0, ""},
        {"analytics ready\nexpect event Nope\n", 1,
         "t.txt:2: expected event \"Nope\" accepted, got \"GameLaunch_com.orin.herorescue\", \"VersionNo_1.0\"\n"},
        {"analytics ready\ntap sendBtn\nexpect events Tapped 3\n", 1, "t.txt:3: expected 3 events \"Tapped\" accepted, got 1\n"},
        {"analytics ready\nexpect no-event VersionNo_1.0\n", 1, "t.txt:2: expected no event \"VersionNo_1.0\" accepted, got 1\n"},
        {"expect event GameLaunch_com.orin.herorescue\n", 1,
         "t.txt:1: expected event \"GameLaunch_com.orin.herorescue\" accepted, got none\n"},
    };
    for (const Case& c : cases) {
        // Every case gets a host of its own, so events accepted in one script do not count in the
        // next.
        const Played p = Play(c.script);
        EXPECT_EQ(p.status, c.status) << c.script;
        EXPECT_EQ(p.err, c.err) << c.script;
    }
}

}  // namespace

namespace {

// Each event is in the file, as a whole line, once it is accepted: a kill -9 at any point loses
// none (pause and quit only sync the file).
TEST(GameHostAnalytics, TheEventsFileGetsEachEventAsItIsAccepted) {
    hrtest::TempDir dir;
    app::HostConfig config;
    config.seed = 1;
    config.startScene = "Empty";
    // The "sub" folder does not exist in the fresh temporary directory, so opening the events file
    // has to create it as well.
    config.eventsPath = (dir / "sub" / "events.ndjson").string();
    // An empty scene sends no events of its own, so what the file holds comes from this test.
    config.extraScenes = [](engine::World& w) { w.RegisterScene("Empty", [](engine::World&) {}); };
    app::GameHost host(config);
    std::string error;
    ASSERT_TRUE(host.Launch(error)) << error;
    // Collection is switched on by hand because this scene has no analytics manager to do it.
    host.analytics().SetAnalyticsCollectionEnabled(true);
    ASSERT_TRUE(host.analytics().LogEvent("first"));
    // Read while the host is still running and before any pause or quit, so the line must already
    // have been written out when LogEvent returned.
    EXPECT_EQ(hrtest::ReadFile(config.eventsPath), host.analytics().Serialize(host.analytics().events()[0]) + "\n");
    host.SetPaused(true);
    // Pausing must leave the contents as they were, without a repeated or extra line.
    EXPECT_EQ(hrtest::ReadFile(config.eventsPath), host.analytics().Serialize(host.analytics().events()[0]) + "\n");
    host.SetPaused(false);
    host.analytics().LogEvent("second");
    host.Quit();
    const std::string written = hrtest::ReadFile(config.eventsPath);
    // Counting line ends checks that both events are complete lines and that quitting adds no
    // further one.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2);
}

}  // namespace
