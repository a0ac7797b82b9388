// The runner's ad commands against a launched game with the ad manager on its plugin host and
// buttons that make the game's ad calls.
#include "apps/herorescue/RunnerAds.h"
#include "apps/herorescue/ScenarioRunner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"
#include "game/gameplay/PluginCalls.h"
#include "game/scenes/AdsScreens.h"

namespace {

// Completed rewarded videos. It is global because the scene builder is a plain function with no
// way to receive a counter; Play resets it before each run and copies it out afterwards.
int g_rewards = 0;

// The callers space the centres 200 apart and each button is 100 wide, so a tap on one cannot land
// on its neighbour.
void AddButton(engine::World& world, engine::GameObject& canvas, const char* name, float x, std::function<void()> action) {
    engine::GameObject& object = world.CreateObject(name, &canvas.transform());
    auto* rt = object.AddComponent<engine::RectTransform>();
    rt->anchoredPosition = {x, -300};
    rt->sizeDelta = {100, 60};
    object.AddComponent<engine::Image>();
    object.AddComponent<engine::Button>()->onClick.AddListener(std::move(action));
}

void BuildAdScene(engine::World& world) {
    engine::GameObject& host = world.CreateObject("OrinAllPluginsDonotDestroy");
    game::AppSettings settings;
    settings.adAppKey = "key";
    game::AddAdsManager(world, host, settings, std::string(HR_SOURCE_DIR) + "/assets");
    engine::GameObject& canvas = world.CreateObject("Buttons");
    canvas.AddComponent<engine::Canvas>();
    // The listeners hold the world by reference, so they are valid only while the host that owns
    // it lives.
    AddButton(world, canvas, "ShowAd", -400, [&world] { game::ShowInterstitial(world, "Level_Complete"); });
    AddButton(world, canvas, "Offer", -200, [&world] {
        game::ShowRewardedVideo(world, "MainMenuRewarded", [](const std::string& state, const std::string&) {
            // Other states are ignored, so a video that is closed early adds nothing.
            if (state == game::kRewardedVideoComplete) ++g_rewards;
        });
    });
    AddButton(world, canvas, "BannerOn", 0, [&world] { game::ShowBanner(world); });
    AddButton(world, canvas, "BannerOff", 200, [&world] { game::HideBanner(world); });
}

struct Played {
    // 0 when the script passed, 1 when an expectation failed, 2 when the script did not parse; the
    // default is the value for a script that never ran.
    int status = 2;
    std::string err;
    int rewards = 0;
};

// Parses first and launches a fresh game only for a valid script, so no state of one host carries
// over to the next. The reward counter and the plugin requests live outside the host and are
// cleared here by hand.
Played Play(const std::string& script) {
    std::ostringstream out, err;
    app::ScenarioRunner runner(out, err);
    std::vector<app::ScenarioRunner::Command> commands;
    if (!runner.Parse("t.txt", script, commands)) return {2, err.str(), 0};
    g_rewards = 0;
    game::ClearPluginRequests();
    app::HostConfig config;
    config.seed = 1;
    config.startScene = "AdTest";
    // With these settings no ad is available until the script's own ad commands make it so.
    config.ads = app::ScriptAdSettings();
    config.extraScenes = [](engine::World& w) { w.RegisterScene("AdTest", BuildAdScene); };
    app::GameHost host(config);
    std::string error;
    // Not an ASSERT, which returns without a value and so cannot be used in a function that
    // returns one.
    EXPECT_TRUE(host.Launch(error)) << error;
    const int status = runner.Run(host, 1.0 / 60, commands);
    game::ClearPluginRequests();
    return {status, err.str(), g_rewards};
}

TEST(AdCommands, ScriptsStartWithNothingAvailable) {
    const Played p = Play("tap ShowAd\nrun 3\nexpect no-interstitial\ntap Offer\nexpect inactive rewardedVideoPanel\n");
    EXPECT_EQ(p.status, 0) << p.err;
    // The same tap with the opposite expectation, to prove that the first script did not pass
    // merely because the check accepts anything.
    const Played shown = Play("tap ShowAd\nrun 3\nexpect interstitial Level_Complete\n");
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.err, "t.txt:3: expected interstitial \"Level_Complete\" shown, got none\n");
}

TEST(AdCommands, AReadyInterstitialIsShownAfterItsCountdownAndRecordsClear) {
    struct Case {
        std::string script;
        int status;
        std::string err;
    };
    // The first script brackets the countdown: nothing is shown after 1.4 seconds and the ad is up
    // after 1.6. It closes the ad and clears the record before expecting none. The failing scripts
    // pin the message, whose number is the script line, as in t.txt:4 for the fourth command.
    const Case cases[] = {
        {"ad interstitial ready\nad viewer manual\ntap ShowAd\nrun 1.4\nexpect no-interstitial\nrun 0.2\n"
         "expect interstitial Level_Complete\nexpect active MediationTestAd\nad close\nclear ads\nexpect no-interstitial\n",
         0, ""},
        {"ad interstitial ready\ntap ShowAd\nrun 2\nexpect no-interstitial\n", 1,
         "t.txt:4: expected no interstitial shown, got \"Level_Complete\"\n"},
        {"ad interstitial ready\ntap ShowAd\nrun 2\nexpect interstitial Game_Over\n", 1,
         "t.txt:4: expected interstitial \"Game_Over\" shown, got \"Level_Complete\"\n"},
        {"ad close\n", 1, "t.txt:1: expected an ad on screen, got none\n"},
        {"ad finish\n", 1, "t.txt:1: expected an ad on screen, got none\n"},
    };
    for (const Case& c : cases) {
        const Played p = Play(c.script);
        EXPECT_EQ(p.status, c.status) << c.script << p.err;
        EXPECT_EQ(p.err, c.err) << c.script;
    }
}

TEST(AdCommands, TheViewerDecidesTheReward) {
    struct Case {
        std::string viewer;
        int rewards;
    };
    // The viewer ends the video after 1 second and the script runs 1.2, enough to see the outcome.
    // In manual mode even 30 seconds bring no reward; only the script's own finish does.
    const Case cases[] = {{"ad viewer finish 1\nrun 1.2\n", 1},
                          {"ad viewer close 1\nrun 1.2\n", 0},
                          {"ad viewer manual\nrun 30\n", 0},
                          {"ad viewer manual\nrun 1\nad finish\nframes 1\n", 1},
                          {"ad viewer manual\nrun 1\nad close\nframes 1\n", 0}};
    for (const Case& c : cases) {
        // The viewer text is cut after its first newline. The setting goes in before the offer is
        // accepted and the rest runs once the video is on: "ad viewer finish 1" comes before the
        // taps, "run 1.2" after them.
        const Played p = Play("ad rewarded ready\n" + c.viewer.substr(0, c.viewer.find('\n') + 1) +
                              "tap Offer\nexpect active rewardedVideoPanel\ntap YesBtnForRewardedVideo\n"
                              "expect rewarded MainMenuRewarded\n" + c.viewer.substr(c.viewer.find('\n') + 1));
        EXPECT_EQ(p.status, 0) << c.viewer << p.err;
        EXPECT_EQ(p.rewards, c.rewards) << c.viewer;
    }
}

TEST(AdCommands, BannerStateIsExpected) {
    EXPECT_EQ(Play("frames 1\nexpect banner hidden\ntap BannerOn\nexpect banner displayed\ntap BannerOff\nexpect banner hidden\n").status, 0);
    const Played failed = Play("ad banner fail\n");
    EXPECT_EQ(failed.status, 0);
    // The first banner load ran at the launch, before the script: it loaded.
    const Played loaded = Play("ad banner fail\ntap BannerOn\nframes 1\nexpect banner hidden\n");
    EXPECT_EQ(loaded.status, 1);
    // A failure set by the script touches only later loads, so the banner loaded at launch still
    // appears.
    EXPECT_EQ(loaded.err, "t.txt:4: expected banner hidden, got displayed\n");
}

// Only the parser runs here, without a host: a viewer action lacks its seconds, then two words are
// not among the accepted ones, and last comes a script in which every line is valid.
TEST(AdCommands, ArgumentsAreChecked) {
    std::ostringstream out, err;
    app::ScenarioRunner runner(out, err);
    std::vector<app::ScenarioRunner::Command> commands;
    EXPECT_FALSE(runner.Parse("t.txt", "ad viewer finish\n", commands));
    EXPECT_FALSE(runner.Parse("t.txt", "ad interstitial maybe\n", commands));
    EXPECT_FALSE(runner.Parse("t.txt", "expect banner gone\n", commands));
    EXPECT_TRUE(runner.Parse("t.txt", "ad viewer close 2.5\nexpect banner displayed\nclear ads\n", commands));
}

}  // namespace
