// The plugin test panel's scene: the shipped content builds without an error into a layout
// where nothing overlaps, the panel's scene builds the plugin host when it comes first, each
// button reaches its operation through a tap, and bad content is logged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/plugins/ads/OrinAdsManager.h"
#include "game/plugins/ads/OrinAllPluginsDemo.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "game/plugins/crosspromo/CrossPromoBanner.h"
#include "game/plugins/crosspromo/CrossPromoClientController.h"
#include "game/scenes/GameScenes.h"
#include "platform/analytics_service/AnalyticsService.h"
#include "platform/mediation/MediationSdk.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// One rendered frame at 60 a second, the step that Frames() and the bad-content test advance the
// world by.
constexpr double kFrame = 1.0 / 60;

// The buttons of the shipped panel, each named after what it calls.
const char* const kOperationButtons[] = {
    "showBanner", "hideBanner", "destroyBanner", "IntegrationTesting", "showInterstitialMainMenu",
    "showInterstitialExit", "showInterstitialStore", "showInterstitialLvlSelect", "showInterstitialGameComplete",
    "showInterstitialSettings", "showCrossPromoInterstitial", "ShowCrossPromoiconsWithXButton",
    "showRewardedMainMenuVideo", "showRewardedStoreVideo", "GoToHome", "requestInterstitial",
    "showInterstitialCallback", "requestRewardedVideo", "showNativeRect", "hideNativeRect", "destroyNativeRect",
    "showPopup", "openNativeRateUs",
};
// Analytics buttons: each name is also the event that a tap must record, so the same list drives
// the layout check and the event count.
const char* const kEventButtons[] = {"Level_1_Play", "Level_1_Fail", "Shop_btn_clk"};

// The comparisons are strict, so rectangles that share just an edge do not overlap: with a at x 0,
// width 100 and b at x 100, the test 100 < 100 fails and the answer is false. Neighbouring buttons
// may therefore touch.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Position and size as text, so that a failed layout check shows which rectangles collided and by
// how much.
std::string Describe(const engine::Rect& r) {
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
           std::to_string(r.height) + ")";
}

// Holds a world with the UI, audio, analytics and mediation systems in place before any scene is
// built. Launch() then registers the game's scenes and loads the panel, Tap() plays the player,
// and the tests read the outcome from the two simulated services, the log and the preferences.
class PluginsDemoScene : public ::testing::Test {
protected:
    PluginsDemoScene() {
        // Set before the launch because expected names are made from it: the launch event becomes
        // "GameLaunch_com.example.game", and the rating page's address ends in the same
        // identifier.
        world.application().identifier = "com.example.game";
        world.AddSystem<engine::UISystem>(world);
        world.AddSystem<engine::AudioSystem>();
        platform::analytics_service::ServiceSettings analyticsSettings;
        // With the service ready at once, the launch event can be counted right after the first
        // frame, with no waiting loop.
        analyticsSettings.readiness = platform::analytics_service::ReadinessMode::AtOnce;
        service = &world.AddSystem<platform::analytics_service::AnalyticsService>(world, analyticsSettings);
        sdk = &world.AddSystem<platform::mediation::MediationSdk>(world);
        sdk->settings.interstitialLoadSeconds = 0;
        // With a manual viewer an ad stays open until the test ends it through CloseAd() or
        // FinishAd(), so each test decides when the game gets its callback.
        sdk->settings.viewer = {platform::mediation::ViewerBehaviour::Kind::Manual, 0};
    }

    // A test can pass its own content folder; the default is the shipped one. ASSERT_TRUE returns
    // from this helper alone, so a failed load skips the first frame but does not stop the calling
    // test by itself.
    void Launch(const fs::path& contentDir = fs::path(HR_SOURCE_DIR) / "assets") {
        AppSettings settings;
        settings.domain = "DOMAIN_1";
        // A loopback address keeps requests for the chosen domain on this machine, so the result
        // does not depend on a network.
        settings.domainURLs = {{"DOMAIN_1", "http://127.0.0.1:1/"}};
        RegisterGameScenes(world, settings, contentDir);
        ASSERT_TRUE(world.LoadSceneNow("PluginsDemo"));
        // One frame with no time passing: the scene gets its first update while timers stay at
        // zero.
        world.Tick(0);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kFrame);
    }
    // Gives the first object of that name which is active in the hierarchy. An inactive object
    // counts as absent, so a null result does not prove that nothing of that name was built.
    engine::GameObject* Find(const std::string& name) {
        for (const auto& object : world.objects())
            if (object->name() == name && object->activeInHierarchy()) return object.get();
        return nullptr;
    }
    // Taps the centre of the active object `name` as a player does; whether it clicked.
    bool Tap(const std::string& name) {
        // A missing or inactive button gives false here, the same answer as a tap that hits
        // nothing clickable, so callers need just one assertion for both.
        engine::GameObject* object = Find(name);
        if (!object) return false;
        // The tap goes in at a screen position through the UI system instead of calling the button
        // directly, so the button's place and the hit test are part of what is checked.
        return engine::UISystem::Of(world).Tap(engine::ScreenCenter(*object)).clicked;
    }
    // Error lines in the order they were logged, without those that begin with the plugin layer's
    // own prefix. The prefix must stand at position 0; a line that mentions it further on is kept.
    std::vector<engine::ScopedLogCapture::Line> Errors() const {
        std::vector<engine::ScopedLogCapture::Line> errors;
        for (auto& line : log.lines())
            if (line.level == engine::LogLevel::Error && line.text.find("OrinLogsManager: ") != 0) errors.push_back(line);
        return errors;
    }

    // Declared before the world, and so destroyed after it: the log capture and the preferences
    // scope are still in force while the world and its objects are torn down.
    engine::ScopedLogCapture log;
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    // Borrowed pointers into systems that the world holds, set in the constructor; they must not
    // be used once the world is gone.
    platform::analytics_service::AnalyticsService* service = nullptr;
    platform::mediation::MediationSdk* sdk = nullptr;
};

TEST_F(PluginsDemoScene, FirstInARunItBuildsThePluginHostAsALaunchDoes) {
    Launch();
    // The streamed message is evaluated only when the expectation fails, so Errors()[0] is not
    // reached while the list is empty.
    EXPECT_TRUE(Errors().empty()) << Errors()[0].text;
    auto* host = OrinAllPluginsDonotDestroy::instance(world);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->_domianNameURL, DomainName::DOMAIN_1);
    auto* ads = OrinAdsManager::Instance(world);
    ASSERT_NE(ads, nullptr);
    // The manager hangs under the host, so it shares the host's lifetime across scene changes.
    EXPECT_EQ(ads->gameObject().transform().parent(), &host->transform());
    EXPECT_TRUE(sdk->initialized());
    auto* analytics = OrinAnalyticsManager::Instance(world);
    ASSERT_NE(analytics, nullptr);
    EXPECT_TRUE(analytics->_AnalyticsEnabled);
    EXPECT_EQ(service->Count("GameLaunch_" + world.application().identifier), 1);
    ASSERT_NE(CrossPromoBanner::Instance(world), nullptr);
    ASSERT_NE(CrossPromoClientController::Instance(world), nullptr);
    // The panel's start: the cross-promotion banner at full size, the ad banner displayed and
    // the frame-rate measurement running.
    EXPECT_EQ(CrossPromoBanner::Instance(world)->_CrossPromoPannel->transform().localScale, (engine::Vec3{1, 1, 1}));
    // No button has been tapped yet, so this one call comes from the launch itself.
    EXPECT_EQ(sdk->CallCount("displayBanner"), 1);
    EXPECT_TRUE(analytics->isCalculatingDeltaTime);
    // Not the splash: its script and screen are not built.
    EXPECT_EQ(Find("SplashScript"), nullptr);
    // Find() skips inactive objects, so this shows that no splash canvas is on display.
    EXPECT_EQ(Find("SplashCanvas"), nullptr);
    EXPECT_EQ(world.activeSceneName(), "PluginsDemo");
}

TEST_F(PluginsDemoScene, AfterTheSplashItKeepsTheRunsOneHost) {
    // Launch() is not used here, because the splash has to be the first scene so that the host
    // exists before the panel's scene is built.
    AppSettings settings;
    RegisterGameScenes(world, settings, fs::path(HR_SOURCE_DIR) / "assets");
    ASSERT_TRUE(world.LoadSceneNow("Splash"));
    world.Tick(0);
    // Kept to compare with the manager found after the change of scene.
    OrinAdsManager* ads = OrinAdsManager::Instance(world);
    ASSERT_NE(ads, nullptr);
    world.LoadScene("PluginsDemo");
    // LoadScene() asks for the change and a later frame carries it out, unlike LoadSceneNow(). The
    // second frame lets the panel's scene run once before it is examined.
    Frames(2);
    EXPECT_EQ(world.activeSceneName(), "PluginsDemo");
    EXPECT_EQ(world.FindObjectsOfType<OrinAllPluginsDonotDestroy>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<OrinAdsManager>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<OrinAnalyticsManager>().size(), 1u);
    // A count of one would also hold if the old manager had been replaced; the equal pointer shows
    // that it is the same object.
    EXPECT_EQ(OrinAdsManager::Instance(world), ads);
    EXPECT_NE(world.FindObjectOfType<OrinAllPluginsDemo>(), nullptr);
}

TEST_F(PluginsDemoScene, EveryButtonIsThereLabelledAndNothingOverlaps) {
    Launch();
    auto* panel = world.FindObjectOfType<OrinAllPluginsDemo>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->totalCoins.Get(), nullptr);
    ASSERT_NE(panel->loadingPanel.Get(), nullptr);
    EXPECT_FALSE(panel->loadingPanel->activeSelf());
    EXPECT_EQ(panel->totalCoins->gameObject().name(), "totalCoins");

    // The icon where the main-menu layout puts it, so its place is measured too.
    panel->ShowCrossPromoiconsWithXButton();
    // The size the layout is measured against. Rectangles must lie wholly inside it, though they
    // may touch its edges.
    const engine::Rect screen{0, 0, 1280, 720};
    struct Placed {
        std::string name;
        engine::Rect rect;
    };
    // Collects the 23 operation buttons, 3 event buttons and 9 titles, boxes and section headings,
    // 35 rectangles in all, before any are compared.
    std::vector<Placed> placed;
    std::vector<std::string> names(std::begin(kOperationButtons), std::end(kOperationButtons));
    names.insert(names.end(), std::begin(kEventButtons), std::end(kEventButtons));
    for (const std::string& name : names) {
        engine::GameObject* object = Find(name);
        ASSERT_NE(object, nullptr) << name;
        auto* button = object->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << name;
        EXPECT_TRUE(button->IsInteractable()) << name;
        engine::Text* label = engine::FindNearestText(*object);
        ASSERT_NE(label, nullptr) << name;
        EXPECT_FALSE(label->text.empty()) << name;
        placed.push_back({name, engine::GetScreenRect(*object)});
    }
    for (const char* other : {"demoTitle", "coinBox", "sectionBanner", "sectionInterstitial", "sectionRewardedVideo",
                              "sectionCrossPromotion", "sectionSdkAndAnalytics", "sectionNative", "sectionDoesNothing"}) {
        ASSERT_NE(Find(other), nullptr) << other;
        placed.push_back({other, engine::GetScreenRect(*Find(other))});
    }
    // The ad banner's strip along the top (screen rectangles count from the bottom-left), and
    // the cross-promotion icon and banner, stay clear.
    std::vector<Placed> keepClear{{"the ad banner's strip", engine::Rect{0, 720 - 50, 1280, 50}}};
    // These areas are compared with the placed items but not with one another.
    keepClear.push_back({"the cross-promotion banner",
                         engine::GetScreenRect(*CrossPromoBanner::Instance(world)->_CrossPromoPannel)});
    keepClear.push_back({"the cross-promotion icon",
                         engine::GetScreenRect(*CrossPromoClientController::Instance(world)->_CrossPromoPannel)});
    // A panel of zero size could pass the clearance checks without having been measured at all, so
    // each area must first be shown to have some extent.
    for (const Placed& clear : keepClear) ASSERT_GT(clear.rect.width * clear.rect.height, 0) << clear.name;

    for (std::size_t i = 0; i < placed.size(); ++i) {
        const engine::Rect& r = placed[i].rect;
        EXPECT_TRUE(r.x >= screen.x && r.y >= screen.y && r.x + r.width <= screen.width && r.y + r.height <= screen.height)
            << placed[i].name << " " << Describe(r);
        // Starting at i + 1 compares each pair once and no rectangle with itself: 35 items make
        // 595 pairs.
        for (std::size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(Overlap(r, placed[j].rect)) << placed[i].name << " " << Describe(r) << " and " << placed[j].name
                                                     << " " << Describe(placed[j].rect);
        for (const Placed& clear : keepClear)
            EXPECT_FALSE(Overlap(r, clear.rect)) << placed[i].name << " " << Describe(r) << " and " << clear.name << " "
                                                 << Describe(clear.rect);
    }
}

TEST_F(PluginsDemoScene, EachTapReachesItsOperation) {
    // A case with an SDK call expects it at the moment of the tap and no interstitial afterwards;
    // a case with a placement expects that interstitial once the countdown is over.
    struct Case {
        const char* button;
        const char* sdkCall;  // the SDK call it makes, or null
        const char* shown;    // the interstitial shown after the countdown, or null
    };
    const Case cases[] = {
        {"showBanner", "displayBanner", nullptr},
        {"hideBanner", "hideBanner", nullptr},
        {"destroyBanner", "destroyBanner", nullptr},
        {"IntegrationTesting", "validate", nullptr},
        {"showInterstitialMainMenu", nullptr, "MainMenu"},
        {"showInterstitialExit", nullptr, "Location1"},
        {"showInterstitialStore", nullptr, "Item_Store"},
        {"showInterstitialLvlSelect", nullptr, "Level_Start"},
        {"showInterstitialGameComplete", nullptr, "Level_Complete"},
        {"showInterstitialSettings", nullptr, "Settings"},
    };
    Launch();
    for (const Case& c : cases) {
        // Made ready again for each case, so that one case does not depend on whether the case
        // before it used up the loaded ad.
        sdk->SetInterstitialReady(true);
        Frames(1);
        // Cleared after the frame and just before the tap, so that calls made while the world was
        // running are not taken for the button's own.
        sdk->ClearRecords();
        ASSERT_TRUE(Tap(c.button)) << c.button;
        if (c.sdkCall) {
            // Checked before another frame runs: the call has to come from the tap itself, and it
            // has to be the sole one.
            ASSERT_EQ(sdk->calls().size(), 1u) << c.button;
            EXPECT_EQ(sdk->calls()[0].name, c.sdkCall) << c.button;
        }
        // Waits up to 100 frames, about 1.67 s, and stops as soon as an ad is up. For the cases
        // that expect none, the loop runs its full length, which gives a wrongly started countdown
        // time to show itself.
        for (int i = 0; i < 100 && sdk->shownPlacement().empty(); ++i) Frames(1);
        if (c.shown)
            EXPECT_EQ(sdk->shownInterstitials(), std::vector<std::string>{c.shown}) << c.button;
        else
            EXPECT_TRUE(sdk->shownInterstitials().empty()) << c.button;
        // The manual viewer would leave the ad open over the next case's button; the frame after
        // it lets the game handle the closing.
        sdk->CloseAd();
        Frames(1);
    }
    for (const char* name : kEventButtons) {
        ASSERT_TRUE(Tap(name)) << name;
        // The service's records are not cleared beforehand, so a count of 1 also shows that the
        // launch did not send the event by itself.
        EXPECT_EQ(service->Count(name), 1) << name;
    }
    // The native services: the alert (one log line on a desktop) and the store's rating page.
    ASSERT_TRUE(Tap("showPopup"));
    EXPECT_EQ(log.Count("OrinNativeAlert: This is testing message from unity"), 1);
    // Forgets addresses opened earlier, so that the list compared below holds just what this tap
    // opened.
    world.application().ClearOpenedUrls();
    ASSERT_TRUE(Tap("openNativeRateUs"));
    EXPECT_EQ(world.application().openedUrls(),
              std::vector<std::string>{"market://details?id=" + world.application().identifier});
}

TEST_F(PluginsDemoScene, TheRewardedButtonsPayTestCoinsThroughTheConfirmation) {
    Launch();
    // Set after the launch and before the first tap, so that both buttons find a rewarded video to
    // offer.
    sdk->settings.rewardedAvailable = true;
    int paid = 0;
    for (const auto& [button, placement] : {std::pair{"showRewardedMainMenuVideo", "MainMenuRewarded"},
                                            std::pair{"showRewardedStoreVideo", "ItemSelectionRewarded"}}) {
        ASSERT_TRUE(Tap(button)) << button;
        // The first tap opens the confirmation and this one accepts it. Had the question not come
        // up, Find() would see no active button and the assertion would fail.
        ASSERT_TRUE(Tap("YesBtnForRewardedVideo")) << button;
        // Records are not cleared between the two rounds, so the newest entry is the one that
        // belongs to this button.
        EXPECT_EQ(sdk->shownRewarded().back(), placement);
        sdk->FinishAd();
        // Frames for the reward to arrive and the label to be redrawn.
        Frames(2);
        // The total carries over: the first video brings it to 100 and the second to 200, both in
        // the preferences and in the label.
        paid += 100;
        EXPECT_EQ(engine::PlayerPrefs::GetInt("dummycoins", 0), paid);
        EXPECT_EQ(Find("totalCoins")->GetComponent<engine::Text>()->text, "Total Coins: " + std::to_string(paid));
    }
}

TEST_F(PluginsDemoScene, HomeShowsTheLoadingPanelAndLoadsTheMainMenu) {
    Launch();
    ASSERT_TRUE(Tap("GoToHome"));
    // Read before the next frame, because the change of scene removes the panel object along with
    // its loading panel.
    EXPECT_TRUE(world.FindObjectOfType<OrinAllPluginsDemo>()->loadingPanel->activeSelf());
    Frames(1);
    EXPECT_EQ(world.activeSceneName(), "MainMenu");
    EXPECT_EQ(world.FindObjectOfType<OrinAllPluginsDemo>(), nullptr);
    // The manager outlives the panel's scene because it belongs to the plugin host.
    EXPECT_NE(OrinAdsManager::Instance(world), nullptr);
}

TEST_F(PluginsDemoScene, BadContentIsLoggedAndThePanelStillRuns) {
    struct Case {
        const char* name;
        const char* content;  // null: no file
        const char* logged;  // in one of the error lines
        // True where no panel content could be used at all. The others may log further lines, for
        // instance about buttons absent from their small layouts.
        bool oneLine;         // the only error line
    };
    const Case cases[] = {
        {"NoFile", nullptr, "cannot be read", true},
        {"NotAnObject", "[1, 2]", "not an object", true},
        {"NoUi", R"({"eventButtons": []})", "ui: missing", true},
        {"NoCoinLabel", R"({"ui": {"name": "PluginsDemoCanvas", "canvas": {}, "children": [
            {"name": "loadingPanel"}]}})",
         "totalCoins", false},
        {"LabelNamedAsAButton", R"({"ui": {"name": "PluginsDemoCanvas", "children": [
            {"name": "totalCoins", "text": {}}, {"name": "loadingPanel"},
            {"name": "showBanner", "text": {"text": "Show Banner"}}]}})",
         "showBanner: not a button", false},
        {"EventsNotAList", R"({"eventButtons": "Level_1_Play", "ui": {"name": "PluginsDemoCanvas"}})",
         "eventButtons: expected an array", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hrtest::TempDir dir("hr-assets");
        fs::create_directories(dir / "scenes");
        // The other scenes' documents are the shipped ones, so the panel's document is the sole
        // thing spoiled and each error line can be required to name it.
        for (const char* file : {"CrossPromotion.json", "AdsManager.json", "Splash.json"})
            fs::copy_file(fs::path(HR_SOURCE_DIR) / "assets/scenes" / file, dir / "scenes" / file);
        if (c.content) hrtest::WriteFile(dir / "scenes/PluginsDemo.json", c.content);
        // Inner scopes for each case: the coins start from nothing again, so the reward below
        // gives 100 each time and does not add up over the cases.
        engine::ScopedPlayerPrefs scopedPrefs;
        // A fresh world for each case; the fixture's own world stays without a scene in this test.
        // The log capture is shared, hence the Clear() below.
        engine::World w;
        w.AddSystem<engine::UISystem>(w);
        w.AddSystem<platform::mediation::MediationSdk>(w);
        log.Clear();
        RegisterGameScenes(w, AppSettings{}, dir.path());
        ASSERT_TRUE(w.LoadSceneNow("PluginsDemo"));
        w.Tick(0);
        ASSERT_FALSE(Errors().empty());
        for (const auto& line : Errors()) EXPECT_THAT(line.text, HasSubstr("PluginsDemo.json"));
        bool found = false;
        // One matching line is enough, whatever its place in the list.
        for (const auto& line : Errors()) found = found || line.text.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.logged;
        // A panel without its content says so once, not once per missing button.
        if (c.oneLine) {
            EXPECT_EQ(Errors().size(), 1u) << Errors().back().text;
        }
        auto* panel = w.FindObjectOfType<OrinAllPluginsDemo>();
        ASSERT_NE(panel, nullptr);
        // Calls the reward handler directly, since in these cases there may be no button to tap
        // and no coin label to write to. The coins must still be stored.
        panel->TestCoinsRewarded("incentivized_result_complete", "Orin_rewardedReceiveReward");
        EXPECT_EQ(engine::PlayerPrefs::GetInt("dummycoins", 0), 100);
        // A few more frames show that the panel's updates also cope with the absent objects.
        for (int i = 0; i < 10; ++i) w.Tick(kFrame);
    }
}

}  // namespace
}  // namespace game
