/*
 * Steps simulated time through the timed in-play ad. After 90 s of play with an interstitial
 * ready, time freezes for 85 s behind a loading object, then the panel appears and the ad opens.
 * The fixture hands both objects to the script, and the tests stop just before and just after
 * these limits.
 */
#include "game/plugins/ads/DuringGameplayAdScript.h"

#include <gtest/gtest.h>

#include "AdsTestWorld.h"

namespace {

struct TimedAdWorld : adstest::AdsWorld {
    engine::GameObject* adLoading = nullptr;
    engine::GameObject* panel = nullptr;
    game::DuringGameplayAdScript* timed = nullptr;

    TimedAdWorld() {
        // Set before the first frame, so no load fills by itself and a test decides through
        // SetInterstitialReady when an ad exists.
        sdk.settings.interstitialFill = false;
        Frames(1);
        adLoading = &world.CreateObject("adLoading");
        adLoading->SetActive(false);
        panel = &world.CreateObject("panel");
        panel->SetActive(false);
        timed = world.CreateObject("DuringGameplayAdScript").AddComponent<game::DuringGameplayAdScript>();
        timed->adLoading = engine::HandleOf(adLoading);
        timed->panel = engine::HandleOf(panel);
    }
};

TEST(DuringGameplayAdScriptTest, FreezesAfterNinetySecondsOfPlayThenShowsThePanelAndTheAd) {
    TimedAdWorld w;
    w.sdk.SetInterstitialReady(true);
    w.Run(89.9);
    EXPECT_EQ(w.world.time().timeScale, 1.0f);
    EXPECT_FALSE(w.adLoading->activeSelf());
    w.Run(0.2);
    EXPECT_EQ(w.world.time().timeScale, 0.0f);
    EXPECT_TRUE(w.adLoading->activeSelf());
    w.Run(84.8);
    EXPECT_TRUE(w.adLoading->activeSelf());
    EXPECT_FALSE(w.panel->activeSelf());
    // The freeze ends at 90 + 85 = 175 s. The clock stood at 174.9 s and now reaches 175.2 s,
    // counted in real time because the time scale is 0.
    w.Run(0.3);
    EXPECT_FALSE(w.adLoading->activeSelf());
    EXPECT_TRUE(w.panel->activeSelf());
    w.Run(1.6);
    EXPECT_EQ(w.sdk.shownInterstitials(), std::vector<std::string>{"Location4"});
    EXPECT_EQ(w.world.time().timeScale, 0.0f);  // frozen until resumed
    w.Run(200);
    EXPECT_EQ(w.world.time().timeScale, 0.0f);

    w.sdk.CloseAd();
    w.timed->ResumeClick();
    EXPECT_EQ(w.world.time().timeScale, 1.0f);
    EXPECT_FALSE(w.panel->activeSelf());
    w.sdk.SetInterstitialReady(true);
    w.Run(89.9);
    EXPECT_EQ(w.world.time().timeScale, 1.0f);
    w.Run(0.2);
    EXPECT_EQ(w.world.time().timeScale, 0.0f);
}

TEST(DuringGameplayAdScriptTest, WithoutAReadyAdTheCheckRepeatsAndPauseStretchesIt) {
    TimedAdWorld w;
    w.Run(200);
    EXPECT_EQ(w.world.time().timeScale, 1.0f);
    EXPECT_FALSE(w.adLoading->activeSelf());
    // 200 s of play passed: the next check is at 270 s of game time; at time scale 0.01 the
    // 70 s left take 7000 s of real time.
    w.world.time().timeScale = 0.01f;
    w.sdk.SetInterstitialReady(true);
    // 6900 s at scale 0.01 add 69 s, so game time stands at 269 s, just short of the check.
    w.Run(6900);
    EXPECT_FALSE(w.adLoading->activeSelf());
    w.Run(150);  // past 270 s of game time, within the 85 s freeze
    EXPECT_TRUE(w.adLoading->activeSelf());
    EXPECT_EQ(w.world.time().timeScale, 0.0f);
}

}  // namespace
