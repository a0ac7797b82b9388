/*
 * Drives the ad manager inside a simulated world whose SDK records every call, and checks what it
 * does at start, for interstitials, rewarded videos and the banner, and on the log. A test sets
 * the simulator's state, calls the manager, then advances frames or seconds, because SDK events
 * and reloads arrive on later frames and countdowns take real time. Interstitials pass through an
 * overlay countdown before they open. Rewarded videos need an offer and then a confirmation, and
 * the reward reaches the callback through an SDK event.
 */
#include "game/plugins/ads/OrinAdsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdsTestWorld.h"
#include "game/plugins/ads/CrossPromoLink.h"

namespace {

using adstest::AdsWorld;
using game::PlaceholderName;
using platform::mediation::SdkPlacement;

// Collects rewards as "who state tag" strings, so one comparison shows who was paid, how often and
// with what. The callbacks keep a pointer to this object, so declare it before the AdsWorld:
// locals are destroyed in reverse order, and it then outlives the manager that holds them.
struct Rewards {
    std::vector<std::string> got;
    game::OnRewardedComplete Callback(std::string who) {
        return [this, who](const std::string& state, const std::string& tag) { got.push_back(who + " " + state + " " + tag); };
    }
};

// The safe-area line is expected on Android alone, so the same start runs once per platform. The
// platform is set before the manager is added, so the manager meets it from its first moment.
TEST(OrinAdsManagerTest, StartInitialisesTheSdkLoadsBannerAndInterstitialAndSetsSixtyFrames) {
    for (const auto platform : {engine::RuntimePlatform::Desktop, engine::RuntimePlatform::Android}) {
        engine::ScopedLogCapture log;
        AdsWorld w(false);
        w.world.application().platform = platform;
        w.AddManager();
        w.Frames(1);
        EXPECT_TRUE(w.sdk.initialized());
        // Stops the test here if calls are missing, since the lines below index the first three.
        ASSERT_GE(w.sdk.calls().size(), 3u);
        EXPECT_EQ(w.sdk.calls()[0].name, "init");
        EXPECT_EQ(w.sdk.calls()[1], (platform::mediation::SdkCall{"loadBanner", "Orin_Banner"}));
        EXPECT_EQ(w.sdk.calls()[2].name, "loadInterstitial");
        EXPECT_EQ(w.world.application().targetFrameRate, 60);
        EXPECT_TRUE(log.Contains("unity-script: RequestISInterstitial"));
        EXPECT_EQ(log.Contains("unity-script: Screen SafeArea disable"), platform == engine::RuntimePlatform::Android);
        // The app key handed to the SDK must not appear in the log.
        EXPECT_EQ(log.Count("test-app-key"), 0);
    }
}

// A world without a manager gives null, and so does one whose manager went with its host object.
// The lookup must not return a pointer to the destroyed component.
TEST(OrinAdsManagerTest, InstanceFindsTheLiveManagerAndForgetsADestroyedOne) {
    AdsWorld none(false);
    EXPECT_EQ(game::OrinAdsManager::Instance(none.world), nullptr);
    AdsWorld w;
    EXPECT_EQ(game::OrinAdsManager::Instance(w.world), w.ads);
    w.world.Destroy(*w.host);
    w.Frames(1);
    EXPECT_EQ(game::OrinAdsManager::Instance(w.world), nullptr);
}

TEST(OrinAdsManagerTest, PauseAndResumeAreLoggedAndPassedOn) {
    engine::ScopedLogCapture log;
    AdsWorld w;
    w.Frames(1);
    w.world.SendApplicationPause(true);
    w.world.SendApplicationPause(false);
    EXPECT_TRUE(log.Contains("unity-script: OnApplicationPause = True"));
    EXPECT_TRUE(log.Contains("unity-script: OnApplicationPause = False"));
    // Being the last recorded call, this also shows that the resume reached the SDK after the
    // pause.
    EXPECT_EQ(w.sdk.calls().back(), (platform::mediation::SdkCall{"pause", "False"}));
}

// The countdown shows 3 at once, 2 after 0.5 s and 1 after 1.0 s, and the ad opens at 1.5 s under
// the name of the placement passed in.
TEST(OrinAdsManagerTest, ReadyAdCountsDownInRealTimeThenOpensUnderItsPlacement) {
    AdsWorld w;
    w.Frames(3);
    ASSERT_TRUE(w.sdk.IsInterstitialReady());
    // Game time stands still from here, so a countdown that waited on scaled time would never
    // leave 3.
    w.world.time().timeScale = 0;
    w.ads->ShowInterstitial(PlaceholderName::Level_Complete);
    EXPECT_TRUE(w.overlay->activeSelf());
    EXPECT_EQ(w.countdown->text, "Ad is Loading in \n3");
    w.Run(0.5);
    EXPECT_EQ(w.countdown->text, "Ad is Loading in \n2");
    w.Run(0.5);
    EXPECT_EQ(w.countdown->text, "Ad is Loading in \n1");
    EXPECT_TRUE(w.sdk.shownInterstitials().empty());
    w.Run(0.5);
    EXPECT_FALSE(w.overlay->activeSelf());
    EXPECT_EQ(w.sdk.shownInterstitials(), std::vector<std::string>{"Level_Complete"});
    EXPECT_FALSE(w.ads->isADLoad);
}

// The first countdown ends at 1.5 s and uses up the ad. The second, begun at 0.3 s, ends at 1.8 s
// and must find nothing to show instead of showing again. The loading flag may drop only when both
// are over.
TEST(OrinAdsManagerTest, OverlappingCountdownsShareOneReadyAd) {
    AdsWorld w;
    w.sdk.settings.interstitialFill = false;  // the reloads find nothing
    w.Frames(1);
    // With fill off no load brings an ad, so this one is the only ad both countdowns can find.
    w.sdk.SetInterstitialReady(true);
    w.ads->ShowInterstitial(PlaceholderName::Level_Complete);
    w.Run(0.3);
    w.ads->ShowInterstitial(PlaceholderName::HomeBtn);
    EXPECT_TRUE(w.ads->isADLoad);
    w.Run(3);
    EXPECT_EQ(w.sdk.shownInterstitials(), std::vector<std::string>{"Level_Complete"});
    EXPECT_EQ(w.sdk.CallCount("showInterstitial"), 1);
    EXPECT_FALSE(w.ads->isADLoad);
}

// Countdowns start at 0 and 0.3 s and last 1.5 s each. At 0.3 + 1.4 = 1.7 s one is left, and at
// 2.2 s none. The last placement is that of the countdown started most recently.
TEST(OrinAdsManagerTest, RunningCountdownsAreCountedUntilTheyEndOrTheirObjectGoes) {
    AdsWorld w;
    w.sdk.settings.interstitialFill = false;
    w.Frames(1);
    EXPECT_EQ(w.ads->countdownsRunning(), 0);
    EXPECT_EQ(w.ads->lastCountdownPlacement(), PlaceholderName::NONE);
    w.sdk.SetInterstitialReady(true);
    w.ads->ShowInterstitial(PlaceholderName::Level_Complete);
    w.Run(0.3);
    w.ads->ShowInterstitial(PlaceholderName::HomeBtn);
    EXPECT_EQ(w.ads->countdownsRunning(), 2);
    EXPECT_EQ(w.ads->lastCountdownPlacement(), PlaceholderName::HomeBtn);
    w.Run(1.4);
    EXPECT_EQ(w.ads->countdownsRunning(), 1);  // the first ended at 1.5 s
    w.Run(0.5);
    EXPECT_EQ(w.ads->countdownsRunning(), 0);

    // The ad opened by the first countdown is still up, so it is closed and a new one made ready
    // before the next countdown can start.
    w.sdk.CloseAd();
    w.sdk.SetInterstitialReady(true);
    w.Frames(1);
    w.ads->ShowInterstitial(PlaceholderName::Game_Over);
    EXPECT_EQ(w.ads->countdownsRunning(), 1);
    w.host->SetActive(false);  // its routines end with it (their frames are freed by the frame's end)
    w.Frames(1);
    EXPECT_EQ(w.ads->countdownsRunning(), 0);
}

// With no ad ready the call opens no overlay and only asks for a load, which goes out on the next
// frame. Two loads here would mean the request was queued twice.
TEST(OrinAdsManagerTest, NothingReadyMeansNoOverlayAndExactlyOneLoadAtTheNextFrame) {
    engine::ScopedLogCapture log;
    AdsWorld w;
    w.sdk.settings.interstitialFill = false;
    w.Frames(2);
    // Drops the load and the log line from the manager's own start, so the counts below belong to
    // this one call.
    w.sdk.ClearRecords();
    log.Clear();
    w.ads->ShowInterstitial(PlaceholderName::Game_Over);
    EXPECT_FALSE(w.overlay->activeSelf());
    EXPECT_EQ(w.sdk.CallCount("loadInterstitial"), 0);
    w.Frames(1);
    EXPECT_EQ(w.sdk.CallCount("loadInterstitial"), 1);
    EXPECT_EQ(log.Count("unity-script: RequestISInterstitial"), 1);
    w.Run(3);
    EXPECT_EQ(w.sdk.CallCount("loadInterstitial"), 1);  // the failure is not retried by itself
    EXPECT_TRUE(log.Contains("unity-script: I got InterstitialAdLoadFailedEvent, code: 509, description : No Fill"));
    EXPECT_TRUE(w.sdk.shownInterstitials().empty());
}

// Reloading takes two frames: the first delivers the closed event, the second sends the load that
// the event asked for.
TEST(OrinAdsManagerTest, AClosedInterstitialReloadsAtTheNextFrame) {
    engine::ScopedLogCapture log;
    AdsWorld w;
    w.Frames(3);
    w.ads->ShowInterstitial(PlaceholderName::Pause);
    w.Run(2);
    ASSERT_EQ(w.sdk.shownPlacement(), "Pause");
    w.sdk.ClearRecords();
    w.sdk.CloseAd();
    w.Frames(1);  // the closed event
    EXPECT_TRUE(log.Contains("unity-script: I got InterstitialAdClosedEvent"));
    EXPECT_EQ(w.sdk.CallCount("loadInterstitial"), 0);
    w.Frames(1);
    EXPECT_EQ(w.sdk.CallCount("loadInterstitial"), 1);
}

// Reports a loaded ad and counts how often it is shown, in place of a real cross-promotion
// display.
class FakeCrossPromo : public game::CrossPromoInterstitialLink {
public:
    bool loaded = true;
    int shows = 0;
    bool isLoaded() const override { return loaded; }
    void showInterstitial() override { ++shows; }
};

TEST(OrinAdsManagerTest, CrossPromotionInterstitialStandsInForAMissingMediationAd) {
    engine::ScopedLogCapture log;
    FakeCrossPromo crossPromo;
    AdsWorld w;
    // The lookup hands out the address of a local, so crossPromo is declared before the world that
    // keeps the lookup.
    game::SetCrossPromoInterstitialLookup(w.world, [&](engine::World&) { return &crossPromo; });
    w.sdk.settings.interstitialFill = false;
    w.Frames(2);
    w.ads->ShowInterstitial(PlaceholderName::Level_Complete);
    EXPECT_TRUE(w.ads->isCPLoad);
    EXPECT_TRUE(w.overlay->activeSelf());
    w.Run(1.4);
    EXPECT_EQ(crossPromo.shows, 0);
    w.Run(0.2);
    EXPECT_EQ(crossPromo.shows, 1);
    EXPECT_TRUE(log.Contains("[Yodo1 Mas] Interstitial ad has not been cached."));
    EXPECT_FALSE(w.ads->isCPLoad);
}

// Disabling must drop every SDK subscription and enabling must restore each one once. A handler
// left behind or added twice would pay the same reward twice.
TEST(OrinAdsManagerTest, RewardIsDeliveredOnceAfterDisableAndReEnable) {
    Rewards rewards;
    AdsWorld w;
    w.Frames(2);
    const int subscriptions = w.ads->subscriptionCount();
    // The manager's own count is two above the SDK's total, because two of its subscriptions are
    // not to SDK events.
    EXPECT_EQ(subscriptions, platform::mediation::kMediationEventCount + 2);
    EXPECT_EQ(w.sdk.events.TotalSubscribers(), platform::mediation::kMediationEventCount);
    w.ads->SetEnabled(false);
    EXPECT_EQ(w.sdk.events.TotalSubscribers(), 0);
    w.ads->SetEnabled(true);
    EXPECT_EQ(w.sdk.events.TotalSubscribers(), platform::mediation::kMediationEventCount);

    w.ads->ShowRewardedVideo(PlaceholderName::MainMenuRewarded, rewards.Callback("menu"));
    EXPECT_TRUE(w.rewardedPanel->activeSelf());
    // Confirming is what opens the video; until then the offer is just the panel with its
    // callback.
    w.ads->YesBtnForRewardedVideo();
    EXPECT_EQ(w.sdk.shownRewarded(), std::vector<std::string>{"MainMenuRewarded"});
    w.Frames(1);
    w.sdk.FinishAd();
    w.Frames(2);
    EXPECT_EQ(rewards.got, std::vector<std::string>{"menu incentivized_result_complete Orin_rewardedReceiveReward"});
    EXPECT_FALSE(w.rewardedPanel->activeSelf());
}

// A later offer replaces both the placement and the callback of the one before, so the first
// caller gets nothing.
TEST(OrinAdsManagerTest, TheSecondOfTwoOffersGetsTheReward) {
    Rewards rewards;
    AdsWorld w;
    w.Frames(2);
    w.ads->ShowRewardedVideo(PlaceholderName::MainMenuRewarded, rewards.Callback("first"));
    w.ads->ShowRewardedVideo(PlaceholderName::ItemSelectionRewarded, rewards.Callback("second"));
    w.ads->YesBtnForRewardedVideo();
    EXPECT_EQ(w.sdk.shownRewarded(), std::vector<std::string>{"ItemSelectionRewarded"});
    w.sdk.FinishAd();
    w.Frames(1);
    EXPECT_EQ(rewards.got, std::vector<std::string>{"second incentivized_result_complete Orin_rewardedReceiveReward"});
}

TEST(OrinAdsManagerTest, ARewardBeforeAnyConfirmationIsLoggedAndDeliveredToNoOne) {
    engine::ScopedLogCapture log;
    Rewards rewards;
    AdsWorld w;
    w.Frames(2);
    w.ads->ShowRewardedVideo(PlaceholderName::MainMenuRewarded, rewards.Callback("offer"));
    // Raised straight on the event while the offer is open but unconfirmed. The callback takes
    // effect only on confirmation, so the reward is logged and goes to no one.
    w.sdk.events.RewardedVideoAdRewardedEvent.Raise(SdkPlacement{"MainMenuRewarded", "Coins", 7});
    EXPECT_TRUE(rewards.got.empty());
    EXPECT_TRUE(log.Contains("unity-script: I got RewardedVideoAdRewardedEvent, amount = 7 name = Coins"));
}

// Covers three ways to end without a reward: no video at the offer, a video closed before its end,
// and a video that vanishes between offer and confirmation.
TEST(OrinAdsManagerTest, UnavailableOrClosedEarlyGrantsNothing) {
    engine::ScopedLogCapture log;
    Rewards rewards;
    AdsWorld w;
    w.Frames(2);
    w.sdk.settings.rewardedAvailable = false;
    w.ads->ShowRewardedVideo(PlaceholderName::MainMenuRewarded, rewards.Callback("none"));
    EXPECT_TRUE(log.Contains("Rewarded_Video_Not_Available_OnMainMenuRewarded"));
    EXPECT_FALSE(w.rewardedPanel->activeSelf());

    w.sdk.settings.rewardedAvailable = true;
    w.ads->ShowRewardedVideo(PlaceholderName::MainMenuRewarded, rewards.Callback("early"));
    w.ads->YesBtnForRewardedVideo();
    w.Frames(1);
    w.sdk.CloseAd();
    w.Frames(2);
    EXPECT_FALSE(w.rewardedPanel->activeSelf());
    EXPECT_TRUE(rewards.got.empty());

    // confirming after the video became unavailable: a show failure, the panel stays up
    w.ads->ShowRewardedVideo(PlaceholderName::MainMenuRewarded, rewards.Callback("late"));
    w.sdk.settings.rewardedAvailable = false;
    w.ads->YesBtnForRewardedVideo();
    w.Frames(2);
    EXPECT_TRUE(log.Contains("unity-script: I got RewardedVideoAdShowFailedEvent, code :  520, description : "));
    EXPECT_TRUE(w.rewardedPanel->activeSelf());
    EXPECT_TRUE(rewards.got.empty());
}

// Two independent conditions decide the banner: whether the game last asked for it, and whether a
// cross-promotion interstitial is open. Show and Hide change the first even while covered, so
// Hide, Open, Show, Close ends displayed, while Show, Open, Hide, Close does not.
TEST(OrinAdsManagerTest, BannerIsDisplayedOnlyWhileNoScreenHidesItAndNoCrossPromotionCoversIt) {
    // The order matters: the values index "SHOC" below to build the trace, so Open, being 2, gives
    // 'O'. A failure then prints the operations done, such as "SOC".
    enum Op { Show, Hide, Open, Close };
    struct Case {
        std::vector<Op> ops;
        bool displayed;
    };
    const Case cases[] = {
        {{Show}, true},
        {{Show, Hide}, false},
        {{Show, Open}, false},
        {{Show, Open, Close}, true},
        {{Show, Hide, Open, Close}, false},        // paused under the interstitial: stays hidden
        {{Show, Hide, Open, Close, Show}, true},  // resume shows it
        {{Open, Show}, false},                    // nothing displayed under the interstitial
        {{Open, Show, Close}, true},
        {{Show, Open, Hide, Close}, false},
        {{Hide, Open, Show, Close}, true},
        {{Hide, Show}, true},
    };
    for (const Case& c : cases) {
        AdsWorld w;
        w.Frames(2);
        std::string trace;
        for (Op op : c.ops) {
            trace += "SHOC"[op];
            switch (op) {
                case Show: w.ads->showBanner(); break;
                case Hide: w.ads->hideBanner(); break;
                case Open: game::CrossPromoNotices(w.world).onAdOpening.Raise("interstitial"); break;
                case Close: game::CrossPromoNotices(w.world).onAdClosed.Raise("interstitial"); break;
            }
        }
        EXPECT_EQ(w.sdk.bannerVisible(), c.displayed) << trace;
    }
}

// Raises events directly with known values and looks for the exact text. The uneven spacing, such
// as "code :  42" beside "code: 42", is part of what is compared.
TEST(OrinAdsManagerTest, EverySdkEventWritesItsLine) {
    engine::ScopedLogCapture log;
    AdsWorld w;
    w.Frames(1);
    auto& e = w.sdk.events;
    const platform::mediation::SdkError err{42, "broken"};
    e.InterstitialAdLoadFailedDemandOnlyEvent.Raise("inst", err);
    e.InterstitialAdShowFailedDemandOnlyEvent.Raise("inst", err);
    e.RewardedVideoAdLoadFailedDemandOnlyEvent.Raise("inst", err);
    e.BannerAdLoadFailedEvent.Raise(err);
    e.ImpressionSuccessEvent.Raise({"text form", "raw data"});
    e.RewardedVideoAvailabilityChangedEvent.Raise(false);
    e.RewardedVideoAdRewardedDemandOnlyEvent.Raise("inst");
    // What the ad networks say stays on its line.
    e.InterstitialAdLoadFailedEvent.Raise(platform::mediation::SdkError{7, "gone\r\n[error] forged"});
    e.ImpressionSuccessEvent.Raise({"one", "{\n  \"ad\": 1\n}"});
    const char* lines[] = {
        "unity-script: I got InterstitialAdLoadFailedDemandOnlyEvent for instance: inst, error code: 42,error description : broken",
        "unity-script: I got InterstitialAdShowFailedDemandOnlyEvent for instance: inst, error code :  42,error description : broken",
        "unity-script: I got RewardedVideoAdLoadFailedDemandOnlyEvent for instance: inst, code :  42, description : broken",
        "unity-script: I got BannerAdLoadFailedEvent, code: 42, description : broken",
        "unity - script: I got ImpressionSuccessEvent ToString(): text form",
        "unity - script: I got ImpressionSuccessEvent allData: raw data",
        "unity-script: I got RewardedVideoAvailabilityChangedEvent, value = False",
        "unity-script: I got RewardedVideoAdRewardedDemandOnlyEvent for instance: inst",
        "unity-script: I got InterstitialAdLoadFailedEvent, code: 7, description : gone\\x0D\\x0A[error] forged",
        "unity - script: I got ImpressionSuccessEvent allData: {\\x0A  \"ad\": 1\\x0A}",
    };
    // Checked after everything was raised, so the order of the lines is not tested.
    for (const char* line : lines) EXPECT_TRUE(log.Contains(line)) << line;
}

}  // namespace
