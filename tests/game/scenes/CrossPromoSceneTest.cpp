// The cross-promotion displays as the splash builds them from assets/scenes/CrossPromotion.json.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/plugins/crosspromo/CrossPromoBanner.h"
#include "game/plugins/crosspromo/CrossPromoClientController.h"
#include "game/plugins/crosspromo/CrossPromoInterstitial.h"
#include "game/plugins/crosspromo/CrossPromoScreens.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "game/scenes/CrossPromoScene.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
// These are the real assets from the source tree, so an edit to CrossPromotion.json can change
// what the tests below expect.
const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

// Builds the displays from a content folder in a world of its own and runs one frame. The tests
// keep plain pointers into that world, so they are valid only as long as this object lives.
struct Built {
    explicit Built(const fs::path& contentDir, std::string storeWebAddress = "https://store.example") {
        // The UI system is added before anything is built; the taps in the tests go through it.
        world.AddSystem<engine::UISystem>(world);
        AppSettings settings;
        settings.storeWebAddress = std::move(storeWebAddress);
        world.BeginBatch();
        auto& host = world.CreateObject("OrinAllPluginsDonotDestroy");
        BuildCrossPromotion(world, settings, contentDir, host.transform());
        world.EndBatch();
        world.Tick(1.0 / 60);
    }
    engine::World world;
};

// Follows one build from its wiring to its use: first the parts and layouts read from the content,
// then app lists raised by hand, then taps on the controls.
TEST(CrossPromoScene, BuildsTheClientAndTheThreeDisplaysWiredFromTheContent) {
    // The capture has to exist before the build, because the lines checked below are logged during
    // it.
    engine::ScopedLogCapture log;
    Built b(kAssets);
    auto* client = b.world.FindObjectOfType<CrossPromotionServerController>();
    ASSERT_TRUE(client);
    // The address from the settings comes first and the store's details path is appended, so a
    // package name can be added directly at the end.
    EXPECT_EQ(client->storeBaseURL, "https://store.example/store/apps/details?id=");
    auto* icon = CrossPromoClientController::Instance(b.world);
    auto* ad = CrossPromoInterstitial::Instance(b.world);
    auto* banner = CrossPromoBanner::Instance(b.world);
    ASSERT_TRUE(icon && ad && banner);
    EXPECT_TRUE(icon->_CrossPromoPannel && icon->_crossPromoBtn && icon->_Bagde && icon->_hideButton);
    EXPECT_TRUE(ad->_interstitialPanel && ad->_adImage && ad->_installButton);
    EXPECT_TRUE(banner->_CrossPromoPannel && banner->_crossPromoBtn);
    // The layouts keep the order of the content, and the checks below pick them by index, so
    // reordering them in the JSON breaks this test.
    ASSERT_EQ(icon->_crossPromoModel.size(), 4u);
    EXPECT_EQ(icon->_crossPromoModel[2]._screenName, ScreeName::GamePlay);
    EXPECT_EQ(icon->_crossPromoModel[2].anchorPreset, AnchorPresets::TopRight);
    EXPECT_EQ(icon->_crossPromoModel[2].hideButtonShowstatus, StatusOfCrossButtonShow::NO);
    EXPECT_EQ(icon->_crossPromoModel[1].iconSize, (engine::Vec2{90, 90}));
    // The content is sound: the one error is the client's, built here without a server domain.
    for (const auto& line : log.lines()) {
        if (line.level != engine::LogLevel::Error) continue;
        EXPECT_EQ(line.text, "OrinLogsManager: CrossPromotionServerController: Dear Developer Select Domain Name "
                             "For Cross Promotion");
    }

    // The close control closes the interstitial and moves on.
    auto apps = std::make_shared<std::vector<AppDetails>>();
    // Each link is the base plus the package name, here ending in "?id=com.a", which is the
    // address expected when the icon is tapped.
    apps->emplace_back(icon->storeBaseURL + "com.a", nullptr, "com.a");
    apps->emplace_back(icon->storeBaseURL + "com.b", nullptr, "com.b");
    // Raising the events by hand takes the place of a server reply. Both displays get the same
    // shared list, so its order matters to both.
    CrossPromotionServerController::onInterstitialLoaded(b.world).Raise(apps);
    CrossPromotionServerController::onCrossPromoIconLoaded(b.world).Raise(apps);
    ad->showInterstitial();
    // A frame runs between showing the interstitial and tapping it; the tap point is then taken
    // from the control's place on screen.
    b.world.Tick(1.0 / 60);
    auto& ui = engine::UISystem::Of(b.world);
    auto close = b.world.FindAllByName("hideInterstitial");
    ASSERT_EQ(close.size(), 1u);
    EXPECT_TRUE(ui.Tap(engine::ScreenCenter(*close[0])).clicked);
    EXPECT_FALSE(ad->_interstitialPanel->activeSelf());
    // With com.a first and com.b second in the list, closing once leaves com.b as the current
    // package.
    EXPECT_EQ(ad->currentPackage, "com.b");

    // The icon's close button hides it; a tap on the icon opens the store page.
    icon->ShowIcons(ScreeName::MainMenu);
    b.world.Tick(1.0 / 60);
    EXPECT_TRUE(ui.Tap(engine::ScreenCenter(icon->_crossPromoBtn->gameObject())).clicked);
    // The whole list is compared, so this also proves that closing the interstitial opened no
    // page.
    EXPECT_EQ(b.world.application().openedUrls(),
              (std::vector<std::string>{"https://store.example/store/apps/details?id=com.a"}));
    // Hiding comes last because it deactivates the panel that the icon tap above needs.
    EXPECT_TRUE(ui.Tap(engine::ScreenCenter(*icon->_hideButton)).clicked);
    EXPECT_TRUE(icon->HideFlag);
    EXPECT_FALSE(icon->_CrossPromoPannel->activeSelf());
}

TEST(CrossPromoScene, BadLayoutsAndMissingPartsAreLoggedAndKeepTheirDefaults) {
    hrtest::TempDir content;
    // The icon's canvas is empty and the interstitial and banner are absent. The first layout
    // mixes bad fields with a good position, and the second is a bare number.
    hrtest::WriteFile(content / "scenes/CrossPromotion.json",
                      R"({"icon": {"name": "CrossPromoClientController", "canvas": {}},
                          "layouts": [{"screen": "Shop", "anchor": 4, "size": [1], "position": [3, 4]}, 7]})");
    engine::ScopedLogCapture log;
    Built b(content.path(), "");
    EXPECT_EQ(b.world.FindObjectOfType<CrossPromotionServerController>()->storeBaseURL,
              CrossPromotionServerController::kDefaultStoreBaseURL);
    auto* icon = CrossPromoClientController::Instance(b.world);
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->_CrossPromoPannel);
    icon->ShowIcons(ScreeName::MainMenu);  // without a panel: said, nothing else
    // The bare 7 still takes a place in the list, filled with defaults, so a bad layout does not
    // shift the index of those after it.
    ASSERT_EQ(icon->_crossPromoModel.size(), 2u);
    const CrossPromoModel defaults;
    EXPECT_EQ(icon->_crossPromoModel[0]._screenName, defaults._screenName);
    EXPECT_EQ(icon->_crossPromoModel[0].anchorPreset, defaults.anchorPreset);
    EXPECT_EQ(icon->_crossPromoModel[0].iconSize, defaults.iconSize);
    // Fields are read one by one: the position [3, 4] is applied although the screen, anchor and
    // size beside it were refused.
    EXPECT_EQ(icon->_crossPromoModel[0].iconPosition.y, 4);
    // The last text comes from the ShowIcons call above, so that call has to stay ahead of this
    // loop.
    for (const char* where : {"layouts[0].screen", "layouts[0].anchor", "layouts[0].size", "layouts[1]",
                              "interstitial: missing; that display is not built", "banner: missing",
                              "no _CrossPromoPannel"})
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, where)) << where;
    EXPECT_EQ(CrossPromoBanner::Instance(b.world), nullptr);
    EXPECT_EQ(CrossPromoInterstitial::Instance(b.world), nullptr);
}

// Drives one set of displays through a series of scene loads, so each row starts from the state
// the row before it left.
TEST(CrossPromoScene, EachSceneShowsTheIconWithItsLayoutAndTheBannerWhereTheContentSays) {
    engine::World world;
    world.AddSystem<engine::UISystem>(world);
    // The scenes build nothing, since only the change of scene matters here.
    for (const char* scene : {"MainMenu", "Loading", "GamePlay"}) world.RegisterScene(scene, [](engine::World&) {});
    AppSettings settings;
    world.BeginBatch();
    auto& host = world.CreateObject("OrinAllPluginsDonotDestroy");
    // The displays sit under this host, and it has to outlive the scene loads or the pointers
    // taken below would dangle.
    world.DontDestroyOnLoad(host);
    BuildCrossPromotion(world, settings, kAssets, host.transform());
    world.EndBatch();
    world.Tick(1.0 / 60);
    auto* icon = CrossPromoClientController::Instance(world);
    auto* banner = CrossPromoBanner::Instance(world);
    ASSERT_TRUE(icon && banner && icon->_CrossPromoPannel && banner->_CrossPromoPannel);
    // Showing and hiding is read from the panel's scale, 1 for shown and 0 for hidden, not from
    // its active flag.
    const auto scale = [](const engine::GameObject& panel) { return panel.transform().localScale.x; };

    struct Case {
        const char* scene;
        float icon, banner;
        engine::Vec2 iconPosition;  // the layout applied (unchanged where hidden)
    };
    // The order of the rows counts. GamePlay hides the icon and so keeps MainMenu's position of
    // -40, -170; Loading moves it to -20, 20; the second MainMenu row proves that the first layout
    // is put back.
    const Case cases[] = {
        {"MainMenu", 1, 0, {-40, -170}},
        {"GamePlay", 0, 0, {-40, -170}},
        {"Loading", 1, 1, {-20, 20}},
        {"MainMenu", 1, 0, {-40, -170}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(world.LoadSceneNow(c.scene));
        EXPECT_EQ(scale(*icon->_CrossPromoPannel), c.icon) << c.scene;
        EXPECT_EQ(scale(*banner->_CrossPromoPannel), c.banner) << c.scene;
        EXPECT_EQ(icon->_CrossPromoPannel->GetComponent<engine::RectTransform>()->anchoredPosition, c.iconPosition) << c.scene;
    }
}

TEST(CrossPromoScene, BadSceneEntriesAreLoggedAndLeftOut) {
    hrtest::TempDir content;
    // Of the four entries, the number 3 and the one without a scene name are dropped. The first
    // has a valid scene name, so it stays even though both its other fields are bad.
    hrtest::WriteFile(content / "scenes/CrossPromotion.json",
                      R"({"scenes": [{"scene": "MainMenu", "icon": "Shop", "banner": "yes"}, 3, {"icon": "Loading"},
                                     {"scene": "Loading", "icon": "Loading", "banner": true}]})");
    engine::ScopedLogCapture log;
    Built b(content.path());
    auto* screens = b.world.FindObjectOfType<CrossPromoScreens>();
    ASSERT_TRUE(screens);
    // Dropped entries leave no gap, unlike bad layouts, so index 1 here is the fourth entry of the
    // content.
    ASSERT_EQ(screens->scenes.size(), 2u);
    EXPECT_EQ(screens->scenes[0].scene, "MainMenu");
    // An unknown screen name leaves the icon unset, and a banner value that is text instead of
    // true or false counts as no banner.
    EXPECT_FALSE(screens->scenes[0].icon.has_value());
    EXPECT_FALSE(screens->scenes[0].banner);
    EXPECT_EQ(screens->scenes[1].icon, ScreeName::Loading);
    EXPECT_TRUE(screens->scenes[1].banner);
    // The indexes in the messages count places in the content, not in the resulting list, so
    // scenes[2] is the entry that has only an icon.
    for (const char* where : {"scenes[0].icon", "scenes[0].banner", "scenes[1]: not an object", "scenes[2]: not an object"})
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, where)) << where;
}

}  // namespace
}  // namespace game
