/*
 * Drives AdsView over small worlds and checks the rows and lines of the two sections it returns,
 * one for ads and one for analytics. The tests act on the ad SDK, the ad manager, the analytics
 * service or the game's plugin calls. They then let the view observe, and read a section back by
 * row name or line text. State rows are read when a section is asked for, while the ads lines are
 * gathered by Observe. The game's request log belongs to no world, so the fixture empties it
 * around every test.
 */
#include "apps/frontend/AdsView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/gameplay/PluginCalls.h"
#include "platform/analytics_service/AnalyticsService.h"
#include "tests/game/plugins/ads/AdsTestWorld.h"

namespace app {
namespace {

using adstest::AdsWorld;
using platform::mediation::ViewerBehaviour;

// A missing row comes back as text that names it, so a failed comparison says which row was absent
// instead of showing an empty value.
std::string Row(const engine::DevSection& s, const std::string& name) {
    for (const auto& [n, value] : s.rows)
        if (n == name) return value;
    return "(no row " + name + ")";
}

// The index of the first line holding `text` at or after `from`, or -1.
int LineIndex(const engine::DevSection& s, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(s.lines.size()); ++i)
        if (s.lines[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
    return -1;
}

// The real time a line is stamped with (its leading "12.34 s").
double StampOf(const std::string& line) { return std::strtod(line.c_str(), nullptr); }

// Streamed into failing assertions, so that the message shows the whole section and not just the
// index that was wrong.
std::string Dump(const engine::DevSection& s) {
    std::string out;
    for (const auto& [n, v] : s.rows) out += n + " = " + v + "\n";
    for (const std::string& line : s.lines) out += line + "\n";
    return out;
}

class AdsViewTest : public ::testing::Test {
protected:
    // The request log is shared by the whole process. Clearing it on both sides keeps requests of
    // earlier tests out of this one, and this one's out of later ones.
    AdsViewTest() { game::ClearPluginRequests(); }
    ~AdsViewTest() override { game::ClearPluginRequests(); }
    // Frames as the windowed loop runs them: the tick, then the view's look at what happened.
    void Run(AdsWorld& w, AdsView& view, double seconds) {
        // The added 0.5 rounds to the nearest whole frame, so a quotient that falls just short of
        // a whole number does not lose a frame: 4 * kFrame gives about 4.5, cut to 4.
        for (int i = 0; i < static_cast<int>(seconds / adstest::kFrame + 0.5); ++i) {
            w.world.Tick(adstest::kFrame);
            view.Observe();
        }
    }
};

TEST_F(AdsViewTest, AWorldWithoutSdkManagerOrAnalyticsSaysSo) {
    engine::World world;
    AdsView view(world);
    view.Observe();
    const engine::DevSection ads = view.Ads();
    EXPECT_EQ(Row(ads, "SDK"), "none in this world (ads are off)");
    EXPECT_EQ(Row(ads, "ad manager"), "none in the loaded scenes");
    EXPECT_TRUE(ads.lines.empty());
    // The wording is left open here; what matters is that a section without lines has some text to
    // show in their place.
    EXPECT_FALSE(ads.empty.empty());
    const engine::DevSection analytics = view.Analytics();
    EXPECT_TRUE(analytics.rows.empty());
    EXPECT_EQ(analytics.empty, "(no analytics service in this world)");
}

TEST_F(AdsViewTest, TheStateRowsFollowTheSdkAndTheManager) {
    AdsWorld w;
    // A load of one second is long enough for "loading" to be seen after two frames, and the 1.1 s
    // run further down takes it past the end.
    w.sdk.settings.interstitialLoadSeconds = 1;
    AdsView view(w.world);
    // No tick has run yet, so nothing has started the SDK or asked for a banner.
    EXPECT_EQ(Row(view.Ads(), "SDK"), "not initialised");
    EXPECT_EQ(Row(view.Ads(), "banner"), "not requested");
    Run(w, view, 2 * adstest::kFrame);
    engine::DevSection s = view.Ads();
    EXPECT_EQ(Row(s, "SDK"), "initialised");
    EXPECT_EQ(Row(s, "interstitial"), "loading");
    EXPECT_EQ(Row(s, "banner"), "loaded, never displayed (top, Orin_Banner)");
    EXPECT_EQ(Row(s, "rewarded video"), "available");
    EXPECT_EQ(Row(s, "viewer"), "manual (the test ad's controls)");
    EXPECT_EQ(Row(s, "countdown"), "idle");
    Run(w, view, 1.1);
    EXPECT_EQ(Row(view.Ads(), "interstitial"), "ready");

    // The steps share one world and build on each other, so their order matters: the first starts
    // from a banner that is loaded but was not displayed yet. The hide flag is expected to be true
    // after hideBanner alone; destroy follows a show and leaves it false.
    struct Step {
        const char* what;
        void (*act)(AdsWorld&);
        const char* banner;
        const char* devBannerHide;
    };
    const Step steps[] = {
        {"show", [](AdsWorld& x) { x.ads->showBanner(); }, "loaded, displayed (top, Orin_Banner)", "false"},
        {"hide", [](AdsWorld& x) { x.ads->hideBanner(); }, "loaded, hidden (top, Orin_Banner)", "true"},
        {"show again", [](AdsWorld& x) { x.ads->showBanner(); }, "loaded, displayed (top, Orin_Banner)", "false"},
        {"destroy", [](AdsWorld& x) { x.ads->destroyBanner(); }, "destroyed (top, Orin_Banner)", "false"},
    };
    for (const Step& step : steps) {
        step.act(w);
        Run(w, view, adstest::kFrame);
        s = view.Ads();
        EXPECT_EQ(Row(s, "banner"), step.banner) << step.what;
        EXPECT_EQ(Row(s, "_isDevBannerHide"), step.devBannerHide) << step.what;
    }

    // No frame runs between these settings and the next Ads() call, so the new texts show that the
    // rows are read from the SDK at the time of the call and not remembered from the last Observe.
    w.sdk.settings.rewardedAvailable = false;
    w.sdk.settings.viewer = {ViewerBehaviour::Kind::Close, 3};
    w.sdk.settings.interstitialFill = false;
    w.sdk.SetInterstitialReady(false);
    s = view.Ads();
    EXPECT_EQ(Row(s, "rewarded video"), "not available");
    EXPECT_EQ(Row(s, "viewer"), "closes after 3.00 s");
    EXPECT_EQ(Row(s, "interstitial"), "not loaded (no fill)");
}

TEST_F(AdsViewTest, ARequestIsListedAsItHappensWithTheCountdownTheShowAndTheClose) {
    AdsWorld w;
    AdsView view(w.world);
    // Gives the launch time to load the interstitial, and puts the request at about 0.5 s, which
    // the stamp check at the end relies on.
    Run(w, view, 0.5);
    ASSERT_TRUE(w.sdk.IsInterstitialReady());
    game::ShowInterstitial(w.world, "Level_Complete");
    Run(w, view, adstest::kFrame);
    engine::DevSection s = view.Ads();
    EXPECT_EQ(Row(s, "countdown"), "running (Level_Complete)") << Dump(s);
    EXPECT_EQ(Row(s, "isADLoad / isCPLoad"), "true / false");
    // Outlasts the 1.5 s countdown, one frame of which has already run, so the ad must be on
    // screen afterwards.
    Run(w, view, 1.6);
    s = view.Ads();
    EXPECT_EQ(Row(s, "countdown"), "idle");
    EXPECT_EQ(Row(s, "ad on screen"), "Level_Complete (interstitial)");
    w.sdk.CloseAd();
    Run(w, view, 4 * adstest::kFrame);  // the closed event, then the reload a frame later
    s = view.Ads();
    EXPECT_EQ(Row(s, "ad on screen"), "none");
    EXPECT_EQ(Row(s, "shown so far"), "1 interstitials, 0 rewarded videos");

    // In order: the launch's calls, the game's request, the show after the countdown, the ad
    // on screen and gone, and the reload after the close.
    const int init = LineIndex(s, "SDK: initialise");
    const int banner = LineIndex(s, "SDK: load banner Orin_Banner");
    const int asked = LineIndex(s, "game asks: interstitial Level_Complete");
    const int shown = LineIndex(s, "SDK: show interstitial Level_Complete", asked);
    const int onScreen = LineIndex(s, "SDK: ad Level_Complete on screen", shown);
    const int gone = LineIndex(s, "SDK: ad Level_Complete gone", onScreen);
    const int reload = LineIndex(s, "SDK: load interstitial", gone);
    // A line that was not found has index -1, which would pass the "less than" checks below and
    // could not be used as an index for the stamps, so the test stops here with the whole list
    // printed.
    for (int at : {init, banner, asked, shown, onScreen, gone, reload}) ASSERT_GE(at, 0) << Dump(s);
    // The initialise and banner lines were searched for from the top, so their place before the
    // request needs its own check. The lines after the request were searched for onwards from the
    // one before, which already settles their order.
    EXPECT_LT(init, asked);
    EXPECT_LT(banner, asked);
    // Stamped with the real time of their frames: the ad comes the countdown's 1.5 s later.
    const double askedAt = StampOf(s.lines[static_cast<std::size_t>(asked)]);
    EXPECT_NEAR(askedAt, 0.5, 2 * adstest::kFrame);
    // Two frames of slack cover the request and the show each being noted at the end of a frame
    // and printed with two decimals.
    EXPECT_NEAR(StampOf(s.lines[static_cast<std::size_t>(shown)]) - askedAt, 1.5, 2 * adstest::kFrame);
}

TEST_F(AdsViewTest, ARequestWithoutAManagerIsMarkedSkippedAndClearedRecordsDoNotHideNewOnes) {
    // False builds the world without an ad manager, so the game's request has nobody to serve it
    // and must be listed as skipped.
    AdsWorld w(false);
    AdsView view(w.world);
    game::ShowInterstitial(w.world, "Game_Over");
    game::LogEvent(w.world, "Level_3");  // the analytics section's, not this one's
    Run(w, view, adstest::kFrame);
    engine::DevSection s = view.Ads();
    EXPECT_GE(LineIndex(s, "game asks: interstitial Game_Over (no ad manager: skipped)"), 0) << Dump(s);
    EXPECT_EQ(LineIndex(s, "Level_3"), -1) << Dump(s);

    w.sdk.LoadInterstitial();
    Run(w, view, adstest::kFrame);
    // Both logs are emptied after the view has read them and written again before it next looks. A
    // place remembered from the old logs does not fit the new ones, yet the new entries must still
    // be listed.
    w.sdk.ClearRecords();
    game::ClearPluginRequests();
    w.sdk.ValidateIntegration();
    game::ShowInterstitial(w.world, "Location4");
    Run(w, view, adstest::kFrame);
    s = view.Ads();
    EXPECT_GE(LineIndex(s, "SDK: integration check"), 0) << Dump(s);
    EXPECT_GE(LineIndex(s, "game asks: interstitial Location4"), 0) << Dump(s);
}

TEST_F(AdsViewTest, TheListKeepsTheNewestLinesOnly) {
    AdsWorld w(false);
    AdsView view(w.world);
    const int total = static_cast<int>(AdsView::kKeptLines) + 20;
    // No frame runs inside the loop, so a single Observe has to take in more calls than the list
    // can hold.
    for (int i = 0; i < total; ++i) {
        w.sdk.ShowRewardedVideo("Rewarded_" + std::to_string(i));
        w.sdk.CloseAd();
    }
    Run(w, view, adstest::kFrame);
    const engine::DevSection s = view.Ads();
    ASSERT_EQ(s.lines.size(), AdsView::kKeptLines);
    EXPECT_NE(s.lines.back().find("Rewarded_" + std::to_string(total - 1)), std::string::npos);
    // Each pass adds one line, for the show. Of kKeptLines + 20 lines the oldest 20, Rewarded_0 to
    // Rewarded_19, are dropped, which leaves Rewarded_20 in front.
    EXPECT_NE(s.lines.front().find("Rewarded_20"), std::string::npos) << s.lines.front();
}

TEST_F(AdsViewTest, AcceptedAnalyticsEventsAreListedWithTheirTimes) {
    engine::World world;
    auto& service = world.AddSystem<platform::analytics_service::AnalyticsService>(world);
    AdsView view(world);
    // An event logged while collection is off is refused and leaves no trace: the accepted count
    // further down is 2, not 3.
    service.SetAnalyticsCollectionEnabled(false);
    EXPECT_FALSE(service.LogEvent("Refused"));
    EXPECT_EQ(Row(view.Analytics(), "collection"), "off (events are refused)");
    service.SetAnalyticsCollectionEnabled(true);
    for (int i = 0; i < 30; ++i) world.Tick(adstest::kFrame);
    // Half speed separates the two clocks. The first 30 frames take both to 0.50 s; the next 60
    // add 1.00 s of real time but 0.50 s of game time, hence 1.50 s and 1.00 s on the second line.
    world.time().timeScale = 0.5f;
    ASSERT_TRUE(service.LogEvent("Level_3_Start"));
    for (int i = 0; i < 60; ++i) world.Tick(adstest::kFrame);
    ASSERT_TRUE(service.LogEvent("cp_inter_Impr_com.orin.sample"));
    const engine::DevSection s = view.Analytics();
    EXPECT_EQ(Row(s, "collection"), "on");
    EXPECT_EQ(Row(s, "accepted"), "2");
    ASSERT_EQ(s.lines.size(), 2u);
    EXPECT_EQ(s.lines[0], "0.50 s (game 0.50 s)  Level_3_Start");
    EXPECT_EQ(s.lines[1], "1.50 s (game 1.00 s)  cp_inter_Impr_com.orin.sample");
}

// A long session: the records stay within their bounds, and the overlay (which reads them by
// entry number) still notes the newest requests and calls and shows the newest events.
TEST_F(AdsViewTest, ALongSessionKeepsBoundedRecordsAndTheOverlayShowsTheLatest) {
    engine::World world;
    auto& sdk = world.AddSystem<platform::mediation::MediationSdk>(world);
    auto& service = world.AddSystem<platform::analytics_service::AnalyticsService>(world);
    service.SetAnalyticsCollectionEnabled(true);
    AdsView view(world);
    const int rounds[] = {1500, 3000};  // looked at once in the middle, once at the end
    int made = 0;
    for (const int upTo : rounds) {
        const int from = made;
        for (; made < upTo; ++made) {
            // The events go straight to the service and not through game::LogEvent, so the request
            // log holds interstitial requests alone and P_2999 is its last entry.
            game::ShowInterstitial(world, "P_" + std::to_string(made));  // no ad manager: recorded, skipped
            service.LogEvent("E_" + std::to_string(made));
            service.LogEvent("E_" + std::to_string(made) + "_again");
        }
        const std::string last = "_" + std::to_string(made - 1);
        view.Observe();
        engine::DevSection ads = view.Ads();
        ASSERT_FALSE(ads.lines.empty());
        EXPECT_NE(ads.lines.back().find("game asks: interstitial P" + last), std::string::npos) << ads.lines.back();
        // These calls are made directly because the requests above do not reach the SDK without a
        // manager. They come after an Observe of their own, so that each kind is in turn the
        // newest line. Starting at `from`, the rounds make 1500 + 1500 = 3000 calls.
        for (int i = from; i < upTo; ++i) sdk.ShowInterstitial("S_" + std::to_string(i));
        view.Observe();
        ads = view.Ads();
        EXPECT_NE(ads.lines.back().find("SDK: show interstitial S" + last), std::string::npos) << ads.lines.back();
        const engine::DevSection analytics = view.Analytics();
        // Two events are logged per pass, so the totals are 3000 after the first round and 6000
        // after the second, however few the service keeps.
        EXPECT_EQ(Row(analytics, "accepted"), std::to_string(2 * made));
        EXPECT_NE(analytics.lines.back().find("E" + last + "_again"), std::string::npos);
    }
    EXPECT_EQ(game::PluginRequests().size(), game::kRecentRequests);
    EXPECT_EQ(game::PluginRequests().back().name, "P_2999");
    EXPECT_EQ(sdk.calls().size(), platform::mediation::MediationSdk::kRecentCalls);
    EXPECT_EQ(service.events().size(), platform::analytics_service::AnalyticsService::kRecentEvents);
    // What the runner's expectations ask stays exact over the whole session.
    EXPECT_EQ(sdk.CallCount("showInterstitial"), 3000);
    // Counts go by the exact name: E_0_again was accepted too and does not add to E_0.
    EXPECT_EQ(service.Count("E_0"), 1);
    EXPECT_EQ(service.Count("E_2999_again"), 1);
    // Clearing drops the counts along with the kept events.
    service.ClearEvents();
    EXPECT_EQ(service.Count("E_2999"), 0);
}

}  // namespace
}  // namespace app
