// The cross-promotion interstitial standing in for a missing mediation interstitial: the ad
// manager finds the real interstitial through the link, shows it after its countdown, and
// hides and restores the banner on its opening and closing events.
#include "game/plugins/crosspromo/CrossPromoAdLink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ads/AdsTestWorld.h"
#include "CrossPromoDisplays.h"
#include "game/plugins/ads/CrossPromoLink.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"

namespace {

using adstest::AdsWorld;
using game::CrossPromoInterstitial;
using game::CrossPromotionServerController;
using game::PlaceholderName;

struct LinkedWorld : AdsWorld {
    CrossPromoInterstitial* crossPromo = nullptr;

    explicit LinkedWorld(bool sdkFills) {
        game::LinkCrossPromoToAds(world);
        sdk.settings.interstitialFill = sdkFills;
        crossPromo = &hrtest::BuildInterstitial(world);
        Frames(2);  // the manager starts (SDK set-up, banner and interstitial loads answered)
    }
    bool panelShown() const { return crossPromo->_interstitialPanel->activeSelf(); }
};

TEST(CrossPromoAdLink, LookupFindsTheLiveInterstitialOfTheWorld) {
    LinkedWorld w(false);
    game::LinkCrossPromoToAds(w.world);  // a second call forwards nothing twice
    // The link is the world's: another world, with an interstitial of its own, has none.
    engine::World other;
    hrtest::BuildInterstitial(other);
    EXPECT_EQ(game::FindCrossPromoInterstitial(other), nullptr);

    game::CrossPromoInterstitialLink* link = game::FindCrossPromoInterstitial(w.world);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->isLoaded());
    CrossPromotionServerController::onInterstitialLoaded(w.world).Raise(hrtest::AppsNamed({"com.a"}));
    EXPECT_TRUE(link->isLoaded());
    int openings = 0;
    game::CrossPromoNotices(w.world).onAdOpening.Subscribe([&](const std::string&) { ++openings; });
    link->showInterstitial();
    EXPECT_TRUE(w.panelShown());
    EXPECT_EQ(openings, 1);
    EXPECT_EQ(w.crossPromo->currentPackage, "com.a");

    w.world.Destroy(w.crossPromo->gameObject());
    w.Frames(1);
    EXPECT_EQ(game::FindCrossPromoInterstitial(w.world), nullptr);
}

TEST(CrossPromoAdLink, WithoutAnSdkInterstitialTheCrossPromotionInterstitialIsShown) {
    engine::ScopedLogCapture log;
    LinkedWorld w(false);
    CrossPromotionServerController::onInterstitialLoaded(w.world).Raise(hrtest::AppsNamed({"com.a", "com.b"}));
    w.ads->showBanner();
    w.Frames(1);
    ASSERT_TRUE(w.sdk.bannerVisible());

    w.ads->ShowInterstitial(PlaceholderName::Level_Complete);
    EXPECT_TRUE(w.overlay->activeSelf());
    EXPECT_FALSE(w.panelShown());
    w.Run(1.6);  // the countdown: three half-seconds
    EXPECT_TRUE(w.panelShown());
    EXPECT_EQ(w.crossPromo->currentPackage, "com.a");
    EXPECT_TRUE(w.sdk.shownInterstitials().empty());
    EXPECT_TRUE(log.Contains("[Yodo1 Mas] Interstitial ad has not been cached."));
    // Its opening event reached the manager: the banner is down and stays down while it shows.
    EXPECT_TRUE(w.ads->crossPromoInterstitialEnabled);
    EXPECT_FALSE(w.sdk.bannerVisible());
    w.ads->showBanner();
    EXPECT_FALSE(w.sdk.bannerVisible());

    w.crossPromo->hideInterstitial();
    EXPECT_FALSE(w.ads->crossPromoInterstitialEnabled);
    EXPECT_TRUE(w.sdk.bannerVisible());
    EXPECT_EQ(w.crossPromo->currentPackage, "com.b");
}

TEST(CrossPromoAdLink, NeitherReadyShowsNothingAndAReadySdkAdComesFirst) {
    struct Case {
        const char* name;
        bool sdkFills;
        bool crossPromoLoaded;
        bool overlay;
        std::vector<std::string> sdkShown;
        bool crossPromoShown;
    };
    const Case cases[] = {
        {"neither", false, false, false, {}, false},
        {"sdk only", true, false, true, {"Level_Complete"}, false},
        {"both", true, true, true, {"Level_Complete"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkedWorld w(c.sdkFills);
        if (c.crossPromoLoaded)
            CrossPromotionServerController::onInterstitialLoaded(w.world).Raise(hrtest::AppsNamed({"com.a"}));
        ASSERT_EQ(w.sdk.IsInterstitialReady(), c.sdkFills);
        w.ads->ShowInterstitial(PlaceholderName::Level_Complete);
        EXPECT_EQ(w.overlay->activeSelf(), c.overlay);
        w.Run(1.6);
        EXPECT_EQ(w.sdk.shownInterstitials(), c.sdkShown);
        EXPECT_EQ(w.panelShown(), c.crossPromoShown);
    }
}

}  // namespace
