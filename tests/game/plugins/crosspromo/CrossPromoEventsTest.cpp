// The analytics events of the three displays, as the analytics service receives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "tests/game/plugins/AnalyticsWorld.h"
#include "tests/game/plugins/crosspromo/CrossPromoDisplays.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

// The events compared come from a tap on the icon, a show of the interstitial, a tap on its
// install button, a second show and a tap on the banner. The install tap closes the first ad and
// moves to com.x2, so the second show reports the other package; the closes add no event of their
// own.
TEST(CrossPromoEvents, TapsAndImpressionsAreSentWithTheShownPackage) {
    hrtest::TempDir resources;
    hrtest::WriteFile(resources / "AnalyticsData.json",
                      R"({"AnalyticsEnabled": true, "AnalyticsIDs": {"FlurryID": "F", "OneSignalID": ""}})");
    hrtest::AnalyticsWorld a;
    a.world.AddSystem<engine::UISystem>(a.world);
    a.Build(DomainName::DOMAIN_1, "http://127.0.0.1:1/", resources.path());  // no server: the packaged copy
    a.Launch();
    ASSERT_TRUE(a.manager->_AnalyticsEnabled);
    auto& icon = hrtest::BuildIcon(a.world);
    auto& ad = hrtest::BuildInterstitial(a.world);
    auto& banner = hrtest::BuildBanner(a.world);
    // The displays subscribe to the list events in this first frame, so lists raised before it
    // would not reach them.
    a.world.Tick(1.0 / 60);
    CrossPromotionServerController::onCrossPromoIconLoaded(a.world).Raise(hrtest::AppsNamed({"com.i1", "com.i2"}));
    CrossPromotionServerController::onInterstitialLoaded(a.world).Raise(hrtest::AppsNamed({"com.x1", "com.x2"}));
    CrossPromotionServerController::onCrossPromoBannerLoaded(a.world).Raise(hrtest::AppsNamed({"com.b1"}));
    // Loaded panels stay at scale 0 until asked for; both have to be shown before a tap can hit
    // them.
    icon.ShowIcons(ScreeName::MainMenu);
    banner.ShowCrossPromoBanner();
    a.world.Tick(1.0 / 60);
    // Events recorded up to here are left out of the comparison, which covers the taps and shows
    // alone.
    const auto size = a.service->events().size();

    auto& ui = engine::UISystem::Of(a.world);
    EXPECT_TRUE(ui.Tap(engine::ScreenCenter(*icon._CrossPromoPannel)).clicked);
    ad.showInterstitial();
    EXPECT_TRUE(ui.Tap(engine::ScreenCenter(ad._installButton->gameObject())).clicked);
    ad.showInterstitial();
    ad.hideInterstitial();
    EXPECT_TRUE(ui.Tap(engine::ScreenCenter(*banner._CrossPromoPannel)).clicked);

    std::vector<std::string> names;
    for (std::size_t i = size; i < a.service->events().size(); ++i) names.push_back(a.service->events()[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"cp_icon_clk_com.i1", "cp_inter_Impr_com.x1", "cp_inter_clk_com.x1",
                                               "cp_inter_Impr_com.x2", "cp_banner_clk_com.b1"}));
    const std::string store = hrtest::kStorePrefix;
    EXPECT_EQ(a.world.application().openedUrls(),
              (std::vector<std::string>{store + "com.i1", store + "com.x1", store + "com.b1"}));
}

}  // namespace
}  // namespace game
