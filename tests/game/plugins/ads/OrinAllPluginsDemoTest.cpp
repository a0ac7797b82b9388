// The plugin test panel's operations against the real ad manager, SDK simulator, analytics
// manager and service, and cross-promotion displays: what it starts, the test-coin reward,
// events named after buttons, the way home, and each button's service call.
#include "game/plugins/ads/OrinAllPluginsDemo.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "AdsTestWorld.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/ads/OrinConstants.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "game/plugins/crosspromo/CrossPromoAdLink.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "platform/analytics_service/AnalyticsService.h"
#include "tests/game/plugins/crosspromo/CrossPromoDisplays.h"
#include "tests/support/TestSupport.h"

namespace {

using game::OrinAllPluginsDemo;
using platform::mediation::SdkCall;

// The store key of the test-coin balance. Reads below pass -1 as the default, so a missing key
// cannot be taken for a balance.
constexpr const char* kCoins = "dummycoins";

// Returns the first object of that name, or null. The tests use it to tell whether the menu scene
// has been loaded yet.
engine::GameObject* FindObject(engine::World& world, const std::string& name) {
    for (const auto& object : world.objects())
        if (object->name() == name) return object.get();
    return nullptr;
}

// A run as the panel sees it: the plugin host with the ad manager (SDK simulator, viewer
// leaving ads up until told), the analytics manager on a configuration with analytics enabled
// and a service that is ready at once, the cross-promotion banner, and the panel with its
// label and loading panel. Scene 1 is a stand-in main menu holding "MenuMarker".
struct DemoWorld {
    // The ad world starts without its manager, so that the service, the scene and the
    // configuration file are in place before any component can look for them. Either manager can
    // be left out to test the panel without it.
    explicit DemoWorld(bool withAnalytics = true, bool withAds = true) : ads(false) {
        platform::analytics_service::ServiceSettings settings;
        settings.readiness = platform::analytics_service::ReadinessMode::AtOnce;
        service = &ads.world.AddSystem<platform::analytics_service::AnalyticsService>(ads.world, settings);
        ads.world.application().identifier = "com.example.game";
        // The marker exists only once scene 1 has been built, which lets a test tell a requested
        // load from a finished one.
        ads.world.RegisterScene(1, "MainMenu", [](engine::World& w) { w.CreateObject("MenuMarker"); });
        hrtest::WriteFile(resources / "AnalyticsData.json", R"({"AnalyticsEnabled": true, "DebugMode": false})");
        // A server that is not there: the packaged copy applies.
        game::OrinConstants::ConfigureDomainURLs({"http://127.0.0.1:1/", "", "", ""});

        if (withAds) ads.AddManager();
        world().BeginBatch();
        // Without ads nothing has created the plugin host yet. It is made here and kept across
        // scene loads, since the analytics manager hangs under it.
        if (!ads.host) {
            ads.host = &world().CreateObject("OrinAllPluginsDonotDestroy");
            world().DontDestroyOnLoad(*ads.host);
        }
        ads.host->AddComponent<game::OrinAllPluginsDonotDestroy>()->_domianNameURL = game::DomainName::DOMAIN_1;
        if (withAnalytics) {
            analytics = world().CreateObject("OrinAnalyticsManager", &ads.host->transform()).AddComponent<game::OrinAnalyticsManager>();
            // Points the manager at the temporary folder that received AnalyticsData.json above,
            // so its packaged copy is the one written for this run.
            analytics->resourcesFolder = resources.path();
        }
        world().EndBatch();
        banner = &hrtest::BuildBanner(world());

        world().BeginBatch();
        auto& canvas = world().CreateObject("PluginsDemoCanvas");
        canvas.AddComponent<engine::Canvas>();
        coins = world().CreateObject("totalCoins", &canvas.transform()).AddComponent<engine::Text>();
        // The dash is a text no payment produces, so finding it unchanged proves that the label
        // was not written.
        coins->text = "Total Coins: -";
        loading = &world().CreateObject("loadingPanel", &canvas.transform());
        // Starts hidden, so a test that finds it active knows the operation under test turned it
        // on.
        loading->SetActive(false);
        demo = world().CreateObject("OrinAllPluginsDemo").AddComponent<OrinAllPluginsDemo>();
        // The panel gets handles, not raw pointers: a handle gives null once its object is gone.
        demo->totalCoins = engine::HandleOf(coins);
        demo->loadingPanel = engine::HandleOf(loading);
        world().EndBatch();
    }

    engine::World& world() { return ads.world; }
    platform::mediation::MediationSdk& sdk() { return ads.sdk; }
    // The first frame: every Start (the manager's download, the SDK's start, the panel's).
    void Launch() { world().Tick(0); }
    // The names in the order the service received them, for tests that check sequence as well as
    // count.
    std::vector<std::string> EventNames() const {
        std::vector<std::string> names;
        for (const auto& e : service->events()) names.push_back(e.name);
        return names;
    }
    // Confirms the offer the panel made and watches the video to its end (the reward is
    // raised at the next frame).
    void WatchOfferedVideo() {
        ads.ads->YesBtnForRewardedVideo();
        sdk().FinishAd();
        ads.Frames(1);
    }

    // Declaration order matters: members are destroyed in reverse, so the preferences and the
    // temporary folder outlast the world that uses them.
    engine::ScopedPlayerPrefs prefs;
    hrtest::TempDir resources{"hr-demo"};
    adstest::AdsWorld ads;
    platform::analytics_service::AnalyticsService* service = nullptr;
    game::OrinAnalyticsManager* analytics = nullptr;
    game::CrossPromoBanner* banner = nullptr;
    engine::Text* coins = nullptr;
    engine::GameObject* loading = nullptr;
    // Dangles once GoToHome has replaced the scene. Tests that go on after that hold a handle or
    // leave this pointer alone.
    OrinAllPluginsDemo* demo = nullptr;
};

// The first frame must show the cross-promotion banner, ask the SDK for the ad banner and begin
// measuring. The frame-rate event is sent once, when the measurement is over, and the measuring
// flag then drops.
TEST(OrinAllPluginsDemo, StartShowsBothBannersAndMeasuresTheFrameRate) {
    engine::ScopedLogCapture log;
    DemoWorld w;
    w.Launch();
    ASSERT_TRUE(w.analytics->_AnalyticsEnabled);
    // The cross-promotion panel is shown and hidden by its scale, one or zero, so its active state
    // would say nothing here.
    EXPECT_EQ(w.banner->_CrossPromoPannel->transform().localScale, (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(w.sdk().CallCount("displayBanner"), 1);
    EXPECT_FALSE(w.ads.ads->_isDevBannerHide);
    // The display call is recorded during the first frame, but visibility is read a frame later.
    w.ads.Frames(1);
    EXPECT_TRUE(w.sdk().bannerVisible());
    EXPECT_TRUE(w.analytics->isCalculatingDeltaTime);
    EXPECT_EQ(w.service->Count("FPS_60"), 0);
    w.ads.Run(10.1);
    EXPECT_EQ(w.service->Count("FPS_60"), 1);
    EXPECT_FALSE(w.analytics->isCalculatingDeltaTime);
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "OrinAllPluginsDemo"));
}

// The frame-rate measurement depends on the analytics manager. Its absence must not stop the start
// before the banners or log an error.
TEST(OrinAllPluginsDemo, WithoutAnAnalyticsManagerTheStartStillShowsTheBanners) {
    engine::ScopedLogCapture log;
    DemoWorld w(/*withAnalytics=*/false);
    w.Launch();
    w.ads.Frames(1);
    EXPECT_EQ(w.banner->_CrossPromoPannel->transform().localScale, (engine::Vec3{1, 1, 1}));
    EXPECT_TRUE(w.sdk().bannerVisible());
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "OrinAllPluginsDemo"));
}

// Runs the whole path twice: offer, confirmation, video, reward event, coins. The missing key
// counts as 0, so the balance goes 0, 100, 200, and the second payment proves that it adds to the
// stored value.
TEST(OrinAllPluginsDemo, TwoCompletedVideosFromAFreshStorePayTwoHundredTestCoins) {
    engine::ScopedLogCapture log;
    DemoWorld w;
    w.Launch();
    ASSERT_FALSE(engine::PlayerPrefs::HasKey(kCoins));
    w.sdk().settings.rewardedAvailable = true;

    w.demo->showRewardedMainMenuVideo();
    EXPECT_TRUE(w.ads.rewardedPanel->activeSelf());
    w.WatchOfferedVideo();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kCoins, -1), 100);
    EXPECT_EQ(w.coins->text, "Total Coins: 100");

    w.demo->showRewardedStoreVideo();
    w.WatchOfferedVideo();
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kCoins, -1), 200);
    EXPECT_EQ(w.coins->text, "Total Coins: 200");
    // The two buttons differ in placement: the store video runs as ItemSelectionRewarded.
    EXPECT_EQ(w.sdk().shownRewarded(), (std::vector<std::string>{"MainMenuRewarded", "ItemSelectionRewarded"}));
    EXPECT_EQ(log.Count("You got 100 coins reward"), 2);
}

TEST(OrinAllPluginsDemo, OnlyTheCompletedStatePaysCoins) {
    // Near misses included: the right word in capitals, the right word with a trailing space, and
    // the usual tag passed as the state. The comparison must be exact.
    const char* const states[] = {"", "incentivized_result_closed", "INCENTIVIZED_RESULT_COMPLETE",
                                  "incentivized_result_complete ", "Orin_rewardedReceiveReward"};
    for (const char* state : states) {
        engine::ScopedLogCapture log;
        // A fresh world each time, so a payment for one state cannot hide in the next.
        DemoWorld w;
        w.demo->TestCoinsRewarded(state, "Orin_rewardedReceiveReward");
        EXPECT_FALSE(engine::PlayerPrefs::HasKey(kCoins)) << state;
        EXPECT_EQ(w.coins->text, "Total Coins: -") << state;
        EXPECT_FALSE(log.Contains("coins reward")) << state;
    }
    DemoWorld w;
    // An existing balance of 40 becomes 40 + 100 = 140.
    engine::PlayerPrefs::SetInt(kCoins, 40);
    w.demo->TestCoinsRewarded("incentivized_result_complete", "");
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kCoins, -1), 140);
    EXPECT_EQ(w.coins->text, "Total Coins: 140");
}

// Closing is not finishing: the SDK raises no reward, so neither the store nor the label may
// change.
TEST(OrinAllPluginsDemo, AVideoClosedEarlyPaysNothing) {
    DemoWorld w;
    w.Launch();
    w.sdk().settings.rewardedAvailable = true;
    w.demo->showRewardedMainMenuVideo();
    w.ads.ads->YesBtnForRewardedVideo();
    w.sdk().CloseAd();
    w.ads.Frames(2);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(kCoins));
    EXPECT_EQ(w.coins->text, "Total Coins: -");
}

// The confirmed video outlives the panel that offered it. The reward callback must therefore
// credit the store without touching the destroyed panel or its label.
TEST(OrinAllPluginsDemo, ARewardThatComesAfterThePanelHasGoneIsStillCredited) {
    DemoWorld w;
    w.Launch();
    w.sdk().settings.rewardedAvailable = true;
    w.demo->showRewardedStoreVideo();
    w.ads.ads->YesBtnForRewardedVideo();
    w.demo->GoToHome();
    w.ads.Frames(1);
    // Makes sure the menu has replaced the panel's scene before the reward arrives, otherwise the
    // test would prove nothing.
    ASSERT_EQ(w.world().activeSceneName(), "MainMenu");
    w.sdk().FinishAd();
    w.ads.Frames(1);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kCoins, -1), 100);
}

// INT_MAX - 50 + 100 does not fit an int, and signed overflow is undefined in C++. The sum is held
// at INT_MAX, which is stored and shown, and the cut is logged.
TEST(OrinAllPluginsDemo, TheBalanceStopsAtTheLargestTheStoreHolds) {
    engine::ScopedLogCapture log;
    DemoWorld w;
    engine::PlayerPrefs::SetInt(kCoins, INT_MAX - 50);
    w.demo->TestCoinsRewarded("incentivized_result_complete", "Orin_rewardedReceiveReward");
    EXPECT_EQ(engine::PlayerPrefs::GetInt(kCoins, 0), INT_MAX);
    EXPECT_EQ(w.coins->text, "Total Coins: " + std::to_string(INT_MAX));
    // One count over the whole log and one check at error level: together they show a single
    // message, and that it is an error.
    EXPECT_EQ(log.Count("OrinAllPluginsDemo: the test coins"), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "OrinAllPluginsDemo: the test coins"));
}

// The button carries no event name of its own; the name of the object it sits on is sent
// unchanged.
TEST(OrinAllPluginsDemo, AnEventButtonSendsItsObjectsName) {
    DemoWorld w;
    w.Launch();
    for (const char* name : {"Level_1_Play", "Shop_btn_clk"}) {
        auto& object = w.world().CreateObject(name);
        w.demo->FlurryEventsBtnClick(*object.AddComponent<engine::Button>());
        EXPECT_EQ(w.service->Count(name), 1) << name;
    }
    const std::vector<std::string> names = w.EventNames();
    // Protects the index names.size() - 2 below, which would wrap around on a shorter list.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "Level_1_Play");
    EXPECT_EQ(names.back(), "Shop_btn_clk");
}

// Going home does not wait for the ad. The loading panel appears at once, the menu replaces the
// scene on the next frame, and the countdown carries on because it belongs to the ad manager on
// the persistent host.
TEST(OrinAllPluginsDemo, HomeWithAReadyInterstitialLoadsTheMenuAtOnceAndTheAdFollowsOverIt) {
    DemoWorld w;
    w.Launch();
    w.sdk().SetInterstitialReady(true);
    w.ads.Frames(1);
    ASSERT_TRUE(w.sdk().IsInterstitialReady());
    // Taken while the panel is alive, so that its destruction can be seen later without reading a
    // dead pointer.
    const engine::Handle<OrinAllPluginsDemo> panel = engine::HandleOf(w.demo);

    w.demo->GoToHome();
    EXPECT_TRUE(w.loading->activeSelf());
    // Still absent: the load has been requested but takes effect on the next frame.
    EXPECT_EQ(FindObject(w.world(), "MenuMarker"), nullptr);
    w.ads.Frames(1);
    EXPECT_NE(FindObject(w.world(), "MenuMarker"), nullptr);
    EXPECT_EQ(w.world().activeSceneName(), "MainMenu");
    EXPECT_EQ(panel.Get(), nullptr);
    // The countdown runs on over the menu, then the ad opens under the home placement.
    EXPECT_TRUE(w.ads.overlay->activeSelf());
    EXPECT_EQ(w.ads.countdown->text, "Ad is Loading in \n3");
    EXPECT_TRUE(w.sdk().shownInterstitials().empty());
    // Completes the 1.5 s countdown, which was still at 3 after the scene change.
    w.ads.Run(1.5);
    EXPECT_FALSE(w.ads.overlay->activeSelf());
    EXPECT_EQ(w.sdk().shownInterstitials(), std::vector<std::string>{"HomeBtn"});
    EXPECT_NE(FindObject(w.world(), "MenuMarker"), nullptr);
}

// The ad is optional on the way home. Without a manager the scene change must go through with no
// error from GoToHome.
TEST(OrinAllPluginsDemo, HomeWithoutAnAdManagerStillLoadsTheMenu) {
    engine::ScopedLogCapture log;
    DemoWorld w(/*withAnalytics=*/true, /*withAds=*/false);
    w.Launch();
    w.demo->GoToHome();
    EXPECT_TRUE(w.loading->activeSelf());
    w.ads.Frames(1);
    EXPECT_EQ(w.world().activeSceneName(), "MainMenu");
    EXPECT_FALSE(log.Contains(engine::LogLevel::Error, "GoToHome"));
}

// Each button's service call, on a fresh run each: the SDK calls it makes, and for the
// interstitials the placement shown after the countdown.
TEST(OrinAllPluginsDemo, EachAdButtonReachesItsSdkCall) {
    // An operation with an empty call list must not reach the SDK at the moment of the click. For
    // interstitials that still leaves the show call, which comes after the countdown and is
    // checked through the placement.
    struct Case {
        const char* name;
        void (OrinAllPluginsDemo::*operation)();
        std::vector<SdkCall> calls;  // the SDK calls the operation makes, in order
        const char* shown;           // the interstitial shown after the countdown, if any
    };
    const SdkCall load{"loadInterstitial", ""};
    // Placements need not resemble the button: showInterstitialExit opens under Location1 and
    // showInterstitialLvlSelect under Level_Start. The entries with no calls and no placement must
    // leave the SDK alone.
    const Case cases[] = {
        {"showBanner", &OrinAllPluginsDemo::showBanner, {{"displayBanner", ""}}, nullptr},
        {"hideBanner", &OrinAllPluginsDemo::hideBanner, {{"hideBanner", ""}}, nullptr},
        {"destroyBanner", &OrinAllPluginsDemo::destroyBanner, {{"destroyBanner", ""}}, nullptr},
        {"IntegrationTesting", &OrinAllPluginsDemo::IntegrationTesting, {{"validate", ""}}, nullptr},
        {"showInterstitialMainMenu", &OrinAllPluginsDemo::showInterstitialMainMenu, {}, "MainMenu"},
        {"showInterstitialExit", &OrinAllPluginsDemo::showInterstitialExit, {}, "Location1"},
        {"showInterstitialStore", &OrinAllPluginsDemo::showInterstitialStore, {}, "Item_Store"},
        {"showInterstitialLvlSelect", &OrinAllPluginsDemo::showInterstitialLvlSelect, {}, "Level_Start"},
        {"showInterstitialGameComplete", &OrinAllPluginsDemo::showInterstitialGameComplete, {}, "Level_Complete"},
        {"showInterstitialSettings", &OrinAllPluginsDemo::showInterstitialSettings, {}, "Settings"},
        {"requestInterstitial", &OrinAllPluginsDemo::requestInterstitial, {}, nullptr},
        {"showInterstitialCallback", &OrinAllPluginsDemo::showInterstitialCallback, {}, nullptr},
        {"requestRewardedVideo", &OrinAllPluginsDemo::requestRewardedVideo, {}, nullptr},
        {"showNativeRect", &OrinAllPluginsDemo::showNativeRect, {}, nullptr},
        {"hideNativeRect", &OrinAllPluginsDemo::hideNativeRect, {}, nullptr},
        {"destroyNativeRect", &OrinAllPluginsDemo::destroyNativeRect, {}, nullptr},
    };
    for (const Case& c : cases) {
        DemoWorld w;
        w.Launch();
        // With an ad ready, an interstitial button starts its countdown instead of asking for a
        // load.
        w.sdk().SetInterstitialReady(true);
        w.ads.Frames(1);
        // Clears what the start recorded, including its own displayBanner, so the comparison sees
        // this button's calls alone.
        w.sdk().ClearRecords();
        const std::size_t events = w.service->events().size();
        (w.demo->*c.operation)();
        // Compared before any time passes, so the delayed show call is not in the list yet.
        EXPECT_EQ(w.sdk().calls(), c.calls) << c.name;
        // Just past the 1.5 s countdown, so an interstitial that was going to open has opened.
        w.ads.Run(1.6);
        if (c.shown)
            EXPECT_EQ(w.sdk().shownInterstitials(), std::vector<std::string>{c.shown}) << c.name;
        else
            EXPECT_TRUE(w.sdk().shownInterstitials().empty()) << c.name;
        // These buttons send no analytics event.
        EXPECT_EQ(w.service->events().size(), events) << c.name;
        // The loading panel belongs to the way home; an ad button must not raise it.
        EXPECT_FALSE(w.loading->activeSelf()) << c.name;
    }
}

// Each operation must turn into one log line naming it, and no SDK call, when there is no manager
// to pass it to.
TEST(OrinAllPluginsDemo, WithoutAnAdManagerEachAdButtonSaysSoOnce) {
    const std::pair<const char*, void (OrinAllPluginsDemo::*)()> cases[] = {
        {"showBanner", &OrinAllPluginsDemo::showBanner},
        {"hideBanner", &OrinAllPluginsDemo::hideBanner},
        {"destroyBanner", &OrinAllPluginsDemo::destroyBanner},
        {"showInterstitialSettings", &OrinAllPluginsDemo::showInterstitialSettings},
        {"showRewardedMainMenuVideo", &OrinAllPluginsDemo::showRewardedMainMenuVideo},
    };
    for (const auto& [name, operation] : cases) {
        DemoWorld w(/*withAnalytics=*/true, /*withAds=*/false);
        w.Launch();
        // Capture begins after the launch, so messages from the panel's own start are not counted
        // against the button.
        engine::ScopedLogCapture log;
        (w.demo->*operation)();
        EXPECT_EQ(log.Count(std::string("OrinAllPluginsDemo: ") + name + ": no ad manager; skipped"), 1) << name;
        EXPECT_TRUE(w.sdk().calls().empty()) << name;
    }
}

// Before any apps arrive the button does nothing. Once they do, the same button opens the panel
// and sends one impression event, named by the prefix cp_inter_Impr_ and the promoted app's
// identifier.
TEST(OrinAllPluginsDemo, TheCrossPromotionInterstitialShowsOnlyOnceLoaded) {
    DemoWorld w;
    game::LinkCrossPromoToAds(w.world());
    auto& interstitial = hrtest::BuildInterstitial(w.world());
    w.Launch();
    w.demo->showCrossPromoInterstitial();
    EXPECT_FALSE(interstitial._interstitialPanel->activeSelf());
    // Raises the server's loaded event directly, so no download is needed.
    game::CrossPromotionServerController::onInterstitialLoaded(w.world()).Raise(hrtest::AppsNamed({"com.other.game"}));
    w.demo->showCrossPromoInterstitial();
    EXPECT_TRUE(interstitial._interstitialPanel->activeSelf());
    EXPECT_EQ(w.service->Count("cp_inter_Impr_com.other.game"), 1);
    // Its opening hides the ad banner until it closes.
    EXPECT_TRUE(w.ads.ads->crossPromoInterstitialEnabled);
    EXPECT_EQ(w.sdk().calls().back(), (SdkCall{"hideBanner", ""}));
    interstitial.hideInterstitial();
    // The banner comes back because the game still wants it; only the interstitial had hidden it.
    EXPECT_EQ(w.sdk().calls().back(), (SdkCall{"displayBanner", ""}));
}

// The icon holds one layout per screen, and the button must pick the one for the main menu. The
// loading layout is there with a different size, 60 by 60, so that a wrong choice shows in the
// checks.
TEST(OrinAllPluginsDemo, TheIconsButtonShowsTheIconWithTheMainMenuLayout) {
    DemoWorld w;
    auto& icon = hrtest::BuildIcon(w.world());
    game::CrossPromoModel menu;
    menu._screenName = game::ScreeName::MainMenu;
    menu.hideButtonShowstatus = game::StatusOfCrossButtonShow::YES;
    menu.anchorPreset = game::AnchorPresets::TopLeft;
    menu.iconPosition = {30, -90, 0};
    menu.iconSize = {120, 110};
    game::CrossPromoModel loading;
    loading._screenName = game::ScreeName::Loading;
    loading.iconSize = {60, 60};
    icon._crossPromoModel = {menu, loading};
    w.Launch();
    game::CrossPromotionServerController::onCrossPromoIconLoaded(w.world()).Raise(hrtest::AppsNamed({"com.other.game"}));
    // Receiving the apps does not show the icon; it stays at zero scale until the button asks for
    // it.
    EXPECT_EQ(icon._CrossPromoPannel->transform().localScale, (engine::Vec3{0, 0, 0}));
    // Switched off by hand, so finding it on afterwards proves that the layout's YES status turned
    // it on.
    icon._hideButton->SetActive(false);
    w.demo->ShowCrossPromoiconsWithXButton();
    EXPECT_EQ(icon._CrossPromoPannel->transform().localScale, (engine::Vec3{1, 1, 1}));
    auto* rect = icon._CrossPromoPannel->GetComponent<engine::RectTransform>();
    EXPECT_EQ(rect->sizeDelta, (engine::Vec2{120, 110}));
    // The icon position has three components and the anchored position two: {30, -90, 0} becomes
    // {30, -90}.
    EXPECT_EQ(rect->anchoredPosition, (engine::Vec2{30, -90}));
    EXPECT_TRUE(icon._hideButton->activeSelf());
}

}  // namespace
