// The three displays fed with lists as the server client raises them: rotations in real time,
// the interstitial's closes, taps, the icon's per-screen layouts and the single instance.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "tests/game/plugins/crosspromo/CrossPromoDisplays.h"

namespace game {
namespace {

using hrtest::AppsNamed;
using hrtest::kStorePrefix;

// The length of one tick, and also the tolerance of the gap checks: a change is seen on the first
// frame at or after its 5 s mark, so up to 1/60 s late.
constexpr double kFrame = 1.0 / 60;

// One observed state of a display. The readers pass 0 as time because Watch stamps it, and
// spriteWidth tells which picture is shown, since AppsNamed gives the app at position i a texture
// of width 10 + i.
struct Shown {
    double time;
    std::string package;
    int spriteWidth;
};

// Runs frames for `seconds` of real time and records every change of what `read` reports.
template <class Read>
std::vector<Shown> Watch(engine::World& world, double seconds, Read read) {
    // The state at the call is the first entry, so three later changes give four entries; its time
    // stamp is the start from which the first gap is measured.
    std::vector<Shown> changes{read()};
    changes.back().time = world.time().unscaledTime;
    // The end is taken on the unscaled clock, which advances with the ticks even when timeScale is
    // 0; on game time this loop would not end in a frozen world.
    const double end = world.time().unscaledTime + seconds;
    while (world.time().unscaledTime < end) {
        world.Tick(kFrame);
        Shown now = read();
        if (changes.empty() || changes.back().package != now.package) {
            now.time = world.time().unscaledTime;
            changes.push_back(now);
        }
    }
    return changes;
}

// Changes follow each other 5 s apart, to the frame.
void ExpectFiveSecondsApart(const std::vector<Shown>& changes) {
    // The first gap runs from the call of Watch, so the list has to be raised right before it with
    // no frames between. Fewer than two entries check nothing, which is why the callers compare
    // the package list first.
    for (std::size_t i = 1; i < changes.size(); ++i) {
        const double gap = changes[i].time - changes[i - 1].time;
        EXPECT_GE(gap, 5.0 - 1e-9) << "change " << i;
        EXPECT_LE(gap, 5.0 + kFrame + 1e-9) << "change " << i;
    }
}

std::vector<std::string> Packages(const std::vector<Shown>& changes) {
    std::vector<std::string> out;
    for (const Shown& s : changes) out.push_back(s.package);
    return out;
}

// Goes through the UI system at the object's screen centre rather than calling the click handler,
// so the display must be visible there and not covered.
engine::TapResult Tap(engine::World& world, const engine::GameObject& object) {
    return engine::UISystem::Of(world).Tap(engine::ScreenCenter(object));
}

int WidthOf(const engine::Image* image) { return image && image->sprite ? image->sprite.width : -1; }

// The first app appears at once and changes fall at 5, 10 and 15 s, so 16 s show a, b, c and a
// again; the next change would come at 20 s.
TEST(CrossPromoIcon, CyclesThroughThreeAppsEveryFiveRealSecondsWhileTheGameIsFrozen) {
    engine::ScopedLogCapture log;
    engine::World world;
    world.AddSystem<engine::UISystem>(world);
    auto& icon = hrtest::BuildIcon(world);
    world.Tick(kFrame);  // Start: hidden and subscribed
    engine::GameObject& panel = *icon._CrossPromoPannel;
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(panel.transform().localScale.x, 0);
    EXPECT_FALSE(icon._Bagde->enabled());

    world.time().timeScale = 0;
    CrossPromotionServerController::onCrossPromoIconLoaded(world).Raise(AppsNamed({"com.a", "com.b", "com.c"}));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "OrinLogsManager: CrossPromoClientController: onCrossPromoIconLoaded"));
    // Active, still at scale 0: not visible until a screen shows it.
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(panel.transform().localScale.x, 0);
    EXPECT_TRUE(icon._Bagde->enabled());
    EXPECT_EQ(icon.currentPackage, "com.a");
    EXPECT_EQ(icon.currentURL, std::string(kStorePrefix) + "com.a");

    auto* image = icon._crossPromoBtn->GetComponent<engine::Image>();
    const double gameTime = world.time().time;
    const auto changes = Watch(world, 16, [&] { return Shown{0, icon.currentPackage, WidthOf(image)}; });
    ASSERT_EQ(Packages(changes), (std::vector<std::string>{"com.a", "com.b", "com.c", "com.a"}));
    // Widths follow the list positions, 11 for com.b, 12 for com.c and 10 again for com.a: picture
    // and package change together and both wrap.
    EXPECT_EQ(changes[1].spriteWidth, 11);
    EXPECT_EQ(changes[2].spriteWidth, 12);
    EXPECT_EQ(changes[3].spriteWidth, 10);
    ExpectFiveSecondsApart(changes);
    EXPECT_EQ(world.time().time, gameTime);  // no game time passed
}

// currentIndex is the position of the app to show next. Raising three apps shows com.a and leaves
// 1; the change at 5 s shows com.b and leaves 2; the two-app list then resets it, shows com.x from
// position 0 and leaves 1.
TEST(CrossPromoIcon, AShorterNewListGoesOnFromItsStartAndBothRotationsRun) {
    engine::World world;
    world.AddSystem<engine::UISystem>(world);
    auto& icon = hrtest::BuildIcon(world);
    world.Tick(kFrame);
    CrossPromotionServerController::onCrossPromoIconLoaded(world).Raise(AppsNamed({"com.a", "com.b", "com.c"}));
    Watch(world, 5.5, [&] { return Shown{0, icon.currentPackage, 0}; });
    EXPECT_EQ(icon.currentPackage, "com.b");
    EXPECT_EQ(icon.currentIndex, 2);
    CrossPromotionServerController::onCrossPromoIconLoaded(world).Raise(AppsNamed({"com.x", "com.y"}));
    // Position 2 lies past the end of the two-app list: it starts again at 0.
    EXPECT_EQ(icon.currentPackage, "com.x");
    EXPECT_EQ(icon.currentIndex, 1);
}

// Layout entries are chosen by screen name. The GamePlay entry is last, so taking the first entry,
// or the Loading one, which has only its name set, would fail the checks.
TEST(CrossPromoIcon, ShowIconsAppliesTheScreensLayoutAndHideIconsShrinksIt) {
    engine::World world;
    world.AddSystem<engine::UISystem>(world);
    auto& icon = hrtest::BuildIcon(world);
    CrossPromoModel menu;
    menu._screenName = ScreeName::MainMenu;
    menu.hideButtonShowstatus = StatusOfCrossButtonShow::YES;
    CrossPromoModel loading;
    loading._screenName = ScreeName::Loading;
    CrossPromoModel gameplay;
    gameplay._screenName = ScreeName::GamePlay;
    gameplay.hideButtonShowstatus = StatusOfCrossButtonShow::NO;
    gameplay.anchorPreset = AnchorPresets::TopRight;
    gameplay.iconPosition = {-40, -60, 7};
    gameplay.iconSize = {150, 120};
    icon._crossPromoModel = {menu, loading, gameplay};
    world.Tick(kFrame);
    CrossPromotionServerController::onCrossPromoIconLoaded(world).Raise(AppsNamed({"com.a"}));

    icon.ShowIcons(ScreeName::GamePlay);
    engine::GameObject& panel = *icon._CrossPromoPannel;
    auto* rect = panel.GetComponent<engine::RectTransform>();
    EXPECT_FALSE(icon._hideButton->activeSelf());
    // TopRight sets both anchors and the pivot to (1, 1), so the position (-40, -60) puts the
    // panel's top right corner 40 left of and 60 below the screen's corner.
    EXPECT_EQ(rect->anchorMin, (engine::Vec2{1, 1}));
    EXPECT_EQ(rect->anchorMax, (engine::Vec2{1, 1}));
    EXPECT_EQ(rect->pivot, (engine::Vec2{1, 1}));
    EXPECT_EQ(rect->anchoredPosition, (engine::Vec2{-40, -60}));
    EXPECT_EQ(rect->sizeDelta, (engine::Vec2{150, 120}));
    EXPECT_EQ(panel.transform().localScale, (engine::Vec3{1, 1, 1}));

    icon.HideIcons();
    EXPECT_EQ(panel.transform().localScale, (engine::Vec3{0, 0, 0}));
    EXPECT_TRUE(panel.activeSelf());

    icon.ShowIcons(ScreeName::MainMenu);
    EXPECT_TRUE(icon._hideButton->activeSelf());
    EXPECT_EQ(rect->anchorMin, (engine::Vec2{0.5f, 0.5f}));

    // A screen without an entry: shown where it is.
    icon._crossPromoModel.resize(1);
    // With the list cut to the MainMenu entry, ItemSelection finds nothing: just the scale goes
    // back to 1, while the anchors and the hide button keep what the MainMenu layout gave them.
    icon.HideIcons();
    icon.ShowIcons(ScreeName::ItemSelection);
    EXPECT_EQ(panel.transform().localScale, (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(rect->anchorMin, (engine::Vec2{0.5f, 0.5f}));
    EXPECT_TRUE(icon._hideButton->activeSelf());
}

// Closing sets HideFlag and deactivates the panel and the button, where HideIcons changes the
// scale alone. The rotation belongs to the controller, which sits on the root object above the
// panel, so it outlives the panel's deactivation: com.b becomes current at 5 s behind a closed
// icon.
TEST(CrossPromoIcon, TheCloseButtonHidesItUntilShowIconsAfterHiddenIntervalWhileTheRotationGoesOn) {
    engine::World world;
    world.AddSystem<engine::UISystem>(world);
    auto& icon = hrtest::BuildIcon(world);
    world.Tick(kFrame);
    CrossPromotionServerController::onCrossPromoIconLoaded(world).Raise(AppsNamed({"com.a", "com.b"}));
    icon.HideBtnClick();
    EXPECT_TRUE(icon.HideFlag);
    EXPECT_FALSE(icon._CrossPromoPannel->activeSelf());
    EXPECT_FALSE(icon._hideButton->activeSelf());
    Watch(world, 5.5, [&] { return Shown{0, icon.currentPackage, 0}; });
    EXPECT_EQ(icon.currentPackage, "com.b");
    EXPECT_FALSE(icon._CrossPromoPannel->activeSelf());  // the rotation leaves a closed icon closed
    icon.ShowIconsAfterHiddenInterval();
    EXPECT_FALSE(icon.HideFlag);
    EXPECT_TRUE(icon._CrossPromoPannel->activeSelf());
    EXPECT_TRUE(icon._hideButton->activeSelf());
}

TEST(CrossPromoIcon, ATapOpensTheShownAppsStorePageAndLogsItsPackage) {
    engine::ScopedLogCapture log;
    engine::World world;
    world.AddSystem<engine::UISystem>(world);
    auto& icon = hrtest::BuildIcon(world);
    world.Tick(kFrame);
    CrossPromotionServerController::onCrossPromoIconLoaded(world).Raise(AppsNamed({"com.a", "com.b"}));
    icon.ShowIcons(ScreeName::MainMenu);
    world.Tick(kFrame);
    const engine::TapResult tap = Tap(world, *icon._CrossPromoPannel);
    EXPECT_TRUE(tap.clicked);
    EXPECT_EQ(world.application().openedUrls(), (std::vector<std::string>{std::string(kStorePrefix) + "com.a"}));
    // Adds one for a line whose whole text is the package; longer lines that merely contain it do
    // not count, so 1 means one log line for one tap.
    int packageLines = 0;
    for (const auto& line : log.lines()) packageLines += line.text == "com.a";
    EXPECT_EQ(packageLines, 1);
}

// The ad counts as loaded while imprCount, raised by each close, is below maxCount, which starts
// from 4 and grows by the length of a new list. Two apps give 6: five closes leave 5 < 6, and the
// sixth makes 6 and ends it.
TEST(CrossPromoInterstitial, TwoAppsStayLoadedThroughFiveClosesAndNotAfterTheSixth) {
    engine::ScopedLogCapture log;
    engine::World world;
    world.AddSystem<engine::UISystem>(world);
    auto& ad = hrtest::BuildInterstitial(world);
    world.Tick(kFrame);
    ASSERT_EQ(CrossPromoInterstitial::Instance(world), &ad);
    EXPECT_FALSE(ad.isLoaded());
    ad.showInterstitial();  // nothing when not loaded
    EXPECT_FALSE(ad._interstitialPanel->activeSelf());

    std::vector<std::string> loaded, opening, closed;
    // The handlers write to vectors of this function, so their tokens are kept and the handlers
    // removed before the vectors go out of scope, ahead of the world.
    const int a = CrossPromoInterstitial::onAdLoaded(world).Add([&](std::string s) { loaded.push_back(s); });
    const int b = CrossPromoInterstitial::onAdOpening(world).Add([&](std::string s) { opening.push_back(s); });
    const int c = CrossPromoInterstitial::onAdClosed(world).Add([&](std::string s) { closed.push_back(s); });
    CrossPromotionServerController::onInterstitialLoaded(world).Raise(AppsNamed({"com.a", "com.b"}));
    EXPECT_TRUE(log.Contains(
        "OrinLogsManager: CrossPromoInterstitial: CrossPromotionServerController__onInterstitialLoaded()"));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Interstitial"}));
    EXPECT_EQ(ad.maxCount, 4 + 2);

    std::vector<std::string> shownPackages;
    for (int close = 1; close <= 6; ++close) {
        ASSERT_TRUE(ad.isLoaded()) << "before close " << close;
        ad.showInterstitial();
        EXPECT_TRUE(ad._interstitialPanel->activeSelf());
        // Read between showing and hiding, since hideInterstitial already moves on to the next
        // app.
        shownPackages.push_back(ad.currentPackage);
        EXPECT_EQ(ad._adImage->sprite.width, ad.currentPackage == "com.a" ? 10 : 11);
        ad.hideInterstitial();
        EXPECT_FALSE(ad._interstitialPanel->activeSelf());
    }
    EXPECT_FALSE(ad.isLoaded());
    EXPECT_EQ(ad.imprCount, 6);
    EXPECT_EQ(shownPackages, (std::vector<std::string>{"com.a", "com.b", "com.a", "com.b", "com.a", "com.b"}));
    EXPECT_EQ(opening, std::vector<std::string>(6, "video"));
    EXPECT_EQ(closed, std::vector<std::string>(6, "video"));

    // A new list of three: maxCount 9, six closes counted so far, so three more.
    CrossPromotionServerController::onInterstitialLoaded(world).Raise(AppsNamed({"com.x", "com.y", "com.z"}));
    EXPECT_TRUE(ad.isLoaded());
    // Closing without showing is enough to use up the count: 6 + 3 = 9 closes reach maxCount, so
    // closes are counted and not openings.
    for (int close = 7; close <= 9; ++close) {
        ASSERT_TRUE(ad.isLoaded()) << "before close " << close;
        ad.hideInterstitial();
    }
    EXPECT_FALSE(ad.isLoaded());
    CrossPromoInterstitial::onAdLoaded(world).Remove(a);
    CrossPromoInterstitial::onAdOpening(world).Remove(b);
    CrossPromoInterstitial::onAdClosed(world).Remove(c);
}

// One show and close moves from com.a to com.b. The tap then opens com.b's page, closes the panel,
// counts the second close and moves on to com.c.
TEST(CrossPromoInterstitial, InstallOnAppXOpensItsStorePageAndMovesOn) {
    engine::World world;
    world.AddSystem<engine::UISystem>(world);
    auto& ad = hrtest::BuildInterstitial(world);
    world.Tick(kFrame);
    CrossPromotionServerController::onInterstitialLoaded(world).Raise(AppsNamed({"com.a", "com.b", "com.c"}));
    ad.showInterstitial();
    ad.hideInterstitial();
    ad.showInterstitial();
    ASSERT_EQ(ad.currentPackage, "com.b");
    world.Tick(kFrame);
    const engine::TapResult tap = Tap(world, ad._installButton->gameObject());
    EXPECT_TRUE(tap.clicked);
    EXPECT_EQ(world.application().openedUrls(), (std::vector<std::string>{std::string(kStorePrefix) + "com.b"}));
    EXPECT_EQ(ad.currentPackage, "com.c");
    EXPECT_FALSE(ad._interstitialPanel->activeSelf());
    EXPECT_EQ(ad.imprCount, 2);
}

TEST(CrossPromoInterstitial, ALinkOutsideTheStoreIsNotOpened) {
    engine::ScopedLogCapture log;
    engine::World world;
    world.AddSystem<engine::UISystem>(world);
    auto& ad = hrtest::BuildInterstitial(world);
    world.Tick(kFrame);
    // Built by hand because AppsNamed makes well-formed store links with pictures: the first link
    // has another host, the second has the right prefix but a second parameter.
    auto list = std::make_shared<std::vector<AppDetails>>();
    list->emplace_back("https://evil.example/?id=com.a", nullptr, "com.a");
    list->emplace_back(std::string(kStorePrefix) + "com.b&x=1", nullptr, "com.b");
    CrossPromotionServerController::onInterstitialLoaded(world).Raise(list);
    ad.OnClick();
    ad.OnClick();
    EXPECT_TRUE(world.application().openedUrls().empty());
    EXPECT_EQ(log.Count("; not opened"), 2);
    EXPECT_FALSE(ad._adImage->sprite);  // an app without a picture shows none
}

// At timeScale 0.01 the 16 real seconds are 0.16 s of game time, so a rotation on game time would
// not change once.
TEST(CrossPromoBanner, CyclesEveryFiveRealSecondsDuringAPauseAndShowsOnlyWhenAsked) {
    engine::ScopedLogCapture log;
    engine::World world;
    world.AddSystem<engine::UISystem>(world);
    auto& banner = hrtest::BuildBanner(world);
    world.Tick(kFrame);
    engine::GameObject& panel = *banner._CrossPromoPannel;
    auto* image = banner._crossPromoBtn->GetComponent<engine::Image>();
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_FALSE(image->enabled());

    world.time().timeScale = 0.01f;  // the pause screen's
    CrossPromotionServerController::onCrossPromoBannerLoaded(world).Raise(AppsNamed({"com.a", "com.b", "com.c"}));
    EXPECT_TRUE(log.Contains("OrinLogsManager: CrossPromoBanner: onCrossPromoBannerLoaded"));
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_TRUE(image->enabled());
    EXPECT_EQ(panel.transform().localScale.x, 0);
    banner.ShowCrossPromoBanner();
    EXPECT_EQ(panel.transform().localScale, (engine::Vec3{1, 1, 1}));

    const auto changes = Watch(world, 16, [&] { return Shown{0, banner.currentPackage, WidthOf(image)}; });
    ASSERT_EQ(Packages(changes), (std::vector<std::string>{"com.a", "com.b", "com.c", "com.a"}));
    EXPECT_EQ(changes[2].spriteWidth, 12);
    ExpectFiveSecondsApart(changes);

    world.Tick(kFrame);
    const engine::TapResult tap = Tap(world, panel);
    EXPECT_TRUE(tap.clicked);
    EXPECT_EQ(world.application().openedUrls(), (std::vector<std::string>{std::string(kStorePrefix) + "com.a"}));
    banner.HideCrossPromoBanner();
    EXPECT_EQ(panel.transform().localScale, (engine::Vec3{0, 0, 0}));
}

// The first display built of each kind stays the instance. The duplicates remove their own objects
// and leave no handlers behind, which the counts of 1 at the end show.
TEST(CrossPromoDisplays, ASecondInstanceDestroysItsOwnObjectAndTheFirstOutlivesSceneLoads) {
    engine::World world;
    world.AddSystem<engine::UISystem>(world);
    // The scene's builder creates nothing, so a display found after the load must have survived it
    // rather than been built again.
    world.RegisterScene(0, "Empty", [](engine::World&) {});
    auto& icon = hrtest::BuildIcon(world);
    auto& ad = hrtest::BuildInterstitial(world);
    auto& banner = hrtest::BuildBanner(world);
    auto& icon2 = hrtest::BuildIcon(world);
    auto& ad2 = hrtest::BuildInterstitial(world);
    auto& banner2 = hrtest::BuildBanner(world);
    // Handles, not references, because these objects are gone after the tick and a reference to
    // them could not be tested.
    const auto second = {engine::HandleOf(&icon2.gameObject()), engine::HandleOf(&ad2.gameObject()),
                         engine::HandleOf(&banner2.gameObject())};
    world.Tick(kFrame);
    for (const auto& object : second) EXPECT_FALSE(object.Get());
    world.LoadScene(0);
    world.Tick(kFrame);
    EXPECT_EQ(CrossPromoClientController::Instance(world), &icon);
    EXPECT_EQ(CrossPromoInterstitial::Instance(world), &ad);
    EXPECT_EQ(CrossPromoBanner::Instance(world), &banner);
    // Only the survivors listen.
    EXPECT_EQ(CrossPromotionServerController::onCrossPromoIconLoaded(world).count(), 1);
    EXPECT_EQ(CrossPromotionServerController::onInterstitialLoaded(world).count(), 1);
    EXPECT_EQ(CrossPromotionServerController::onCrossPromoBannerLoaded(world).count(), 1);
}

}  // namespace
}  // namespace game
