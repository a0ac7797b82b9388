/*
 * Loads the splash scene into a world and ticks it by hand to check what it draws, how long it
 * stays, which plugin objects outlive it and how it takes bad content. Most tests go through
 * Launch; those that need other settings or a fresh world register the scenes themselves, then run
 * one zero-length tick before looking. The fixture's log capture spans the whole test, so a test
 * that loads several worlds has to clear it between them. Time moves in steps of 1/60 s, which
 * makes the measured length repeatable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/boot/SplashScript.h"
#include "game/plugins/ads/CrossPromoLink.h"
#include "game/plugins/ads/OrinAdsManager.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/analytics/ApplicationTimeCounter.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "game/plugins/crosspromo/CrossPromoInterstitial.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "game/scenes/GameScenes.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A content folder of the test's own, removed at the end, with the shipped content of the
// plugin host's displays (the splash builds the host), so the splash's is the only content
// a test leaves out or spoils.
class ContentDir {
public:
    ContentDir() {
        // Comes first because copy_file does not create the folder it copies into.
        fs::create_directories(dir_ / "scenes");
        for (const char* file : {"CrossPromotion.json", "AdsManager.json"})
            fs::copy_file(fs::path(HR_SOURCE_DIR) / "assets/scenes" / file, dir_ / "scenes" / file);
    }
    // Until this is called the folder has no Splash.json, which is how the case of a missing file
    // is made.
    void WriteSplash(const std::string& text) const { hrtest::WriteFile(dir_ / "scenes/Splash.json", text); }
    const fs::path& path() const { return dir_.path(); }

private:
    hrtest::TempDir dir_{"hr-assets"};
};

class SplashScene : public ::testing::Test {
protected:
    // The tick of zero seconds runs the scene's first frame without using up any splash time, so a
    // count started afterwards begins at 0.
    void Launch(const fs::path& contentDir) {
        RegisterGameScenes(world, AppSettings{}, contentDir);
        ASSERT_TRUE(world.LoadSceneNow("Splash"));
        world.Tick(0);
    }
    // Whole frames of 1/60 s until the splash has gone; the seconds that took.
    double SecondsUntilTheSplashEnds() {
        // Gives up after 3600 frames, one minute of game time, so a splash that never ends fails
        // the test instead of hanging it.
        for (int frame = 1; frame <= 60 * 60; ++frame) {
            world.Tick(1.0 / 60);
            // Worked out from the frame count, not summed step by step, so 300 frames give exactly
            // 5.0 and no rounding error builds up.
            if (world.activeSceneName() != "Splash") return frame / 60.0;
        }
        // Below any real duration, so both the near-equal checks and the greater-than-zero check
        // fail on it.
        return -1;
    }
    // Searches by graphic component, so an object without one, such as a bare canvas, is not found
    // this way.
    engine::GameObject* Find(const char* name) {
        for (auto* text : world.FindObjectsOfType<engine::Graphic>())
            if (text->gameObject().name() == name) return &text->gameObject();
        return nullptr;
    }

    // The error lines logged about content (a scene load also logs an information line; the
    // plugin layer's own lines, such as its missing server choice here, are tested with it).
    std::vector<engine::ScopedLogCapture::Line> Errors() const {
        std::vector<engine::ScopedLogCapture::Line> errors;
        // rfind from position 0 can match only at the start of the line, so a line that merely
        // mentions the prefix further in still counts.
        for (auto& line : log.lines())
            if (line.level == engine::LogLevel::Error && line.text.rfind("OrinLogsManager: ", 0) != 0) errors.push_back(line);
        return errors;
    }

    // Members are destroyed in reverse order: the world goes first, while the scoped preferences
    // and the log capture are still in place.
    engine::ScopedLogCapture log;
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
};

TEST_F(SplashScene, TheShippedContentDrawsTheSplashAndKeepsItForFiveSeconds) {
    Launch(fs::path(HR_SOURCE_DIR) / "assets");
    // The message after the check is evaluated only on failure, so Errors()[0] is never read from
    // an empty list.
    EXPECT_TRUE(Errors().empty()) << Errors()[0].text;

    engine::GameObject* picture = Find("splashImage");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->transform().parent()->gameObject().name(), "SplashCanvas");
    EXPECT_NE(picture->transform().parent()->gameObject().GetComponent<engine::Canvas>(), nullptr);
    EXPECT_EQ(picture->GetComponent<engine::Image>()->color, (engine::Color{0.05f, 0.12f, 0.32f, 1}));
    EXPECT_EQ(engine::GetScreenRect(*picture), (engine::Rect{0, 0, 1280, 720}));

    engine::GameObject* title = Find("splashTitle");
    ASSERT_NE(title, nullptr);
    auto* text = title->GetComponent<engine::Text>();
    EXPECT_EQ(text->text, "HERO RESCUE");
    EXPECT_EQ(text->fontSize, 96);
    EXPECT_EQ(text->alignment, engine::TextAnchor::MiddleCenter);
    EXPECT_EQ(text->color, (engine::Color{1, 0.85f, 0.2f, 1}));

    // The tolerance allows only frame 300; one frame more would give about 5.017.
    EXPECT_NEAR(SecondsUntilTheSplashEnds(), 5.0, 1e-9);
}

TEST_F(SplashScene, ItsTimeAndLookComeFromTheContent) {
    ContentDir content;
    // Names no splashImage, so the null check below shows that nothing is drawn that the content
    // does not list.
    content.WriteSplash(R"({"splashSeconds": 2,
                            "ui": {"name": "SplashCanvas", "canvas": {},
                                   "children": [{"name": "splashTitle", "rect": "fill",
                                                 "text": {"text": "TEST BUILD", "fontSize": 30}}]}})");
    Launch(content.path());
    EXPECT_TRUE(Errors().empty()) << Errors()[0].text;
    ASSERT_NE(Find("splashTitle"), nullptr);
    EXPECT_EQ(Find("splashTitle")->GetComponent<engine::Text>()->text, "TEST BUILD");
    EXPECT_EQ(Find("splashImage"), nullptr);
    // Two seconds, or 120 frames, cannot be mistaken for the five-second fallback used for bad
    // content.
    EXPECT_NEAR(SecondsUntilTheSplashEnds(), 2.0, 1e-9);
}

TEST_F(SplashScene, ThePluginHostCarriesTheAnalyticsManagerThroughTheWholeRun) {
    // Launch passes default settings, so this test registers the scenes itself. Choosing the
    // second domain shows that the setting is read, not just the first entry taken.
    AppSettings settings;
    settings.domain = "DOMAIN_2";
    settings.domainURLs = {{"DOMAIN_1", "http://127.0.0.1:1/one/"}, {"DOMAIN_2", "http://127.0.0.1:1/two/"}};
    RegisterGameScenes(world, settings, fs::path(HR_SOURCE_DIR) / "assets");
    ASSERT_TRUE(world.LoadSceneNow("Splash"));
    world.Tick(0);
    auto* host = OrinAllPluginsDonotDestroy::instance(world);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->_domianNameURL, DomainName::DOMAIN_2);
    auto* manager = OrinAnalyticsManager::Instance(world);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameObject().transform().parent(), &host->transform());
    EXPECT_EQ(manager->requestTimeoutSeconds, 10);
    EXPECT_TRUE(manager->isFromAwake);
    // The download asked the chosen server (nobody answers there) and fell back to the packaged copy.
    EXPECT_TRUE(log.Contains("OrinLogsManager: OrinAnalyticsManager: jsonString: "));
    EXPECT_TRUE(manager->_AnalyticsEnabled);
    ASSERT_NE(ApplicationTimeCounter::Instance(world), nullptr);

    // Checks only that the splash ended, since a timeout returns -1; its length is tested above.
    EXPECT_GT(SecondsUntilTheSplashEnds(), 0);
    world.Tick(0);
    // Comparing pointers proves that the same objects survived the scene change, where a null
    // check would also accept rebuilt ones.
    EXPECT_EQ(OrinAnalyticsManager::Instance(world), manager);
    EXPECT_EQ(OrinAllPluginsDonotDestroy::instance(world), host);
    // A second visit to the splash keeps the one host of the run.
    world.LoadScene("Splash");
    // Two ticks, so that the requested load and the new scene's first frame are both over before
    // the counting.
    world.Tick(0);
    world.Tick(0);
    EXPECT_EQ(world.FindObjectsOfType<OrinAllPluginsDonotDestroy>().size(), 1u);
    EXPECT_EQ(world.FindObjectsOfType<OrinAnalyticsManager>().size(), 1u);
}

TEST_F(SplashScene, ThePluginHostCarriesTheAdManagerLinkedToTheCrossPromotionInterstitial) {
    Launch(fs::path(HR_SOURCE_DIR) / "assets");
    auto* host = OrinAllPluginsDonotDestroy::instance(world);
    ASSERT_NE(host, nullptr);
    auto* ads = OrinAdsManager::Instance(world);
    ASSERT_NE(ads, nullptr);
    EXPECT_EQ(ads->gameObject().transform().parent(), &host->transform());
    auto* interstitial = CrossPromoInterstitial::Instance(world);
    ASSERT_NE(interstitial, nullptr);
    CrossPromoInterstitialLink* link = FindCrossPromoInterstitial(world);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->isLoaded());
    auto apps = std::make_shared<std::vector<AppDetails>>();
    apps->emplace_back("https://store.example/com.a", nullptr, "com.a");
    // Raised by hand in place of a server's answer, with a list of one app, so the link turns
    // loaded without any download.
    CrossPromotionServerController::onInterstitialLoaded(world).Raise(apps);
    EXPECT_TRUE(link->isLoaded());
    link->showInterstitial();
    EXPECT_TRUE(interstitial->_interstitialPanel->activeSelf());
    EXPECT_TRUE(ads->crossPromoInterstitialEnabled);
    // Hidden on the interstitial itself, not through the link, so the flag clears only if the news
    // travels back to the ad manager.
    interstitial->hideInterstitial();
    EXPECT_FALSE(ads->crossPromoInterstitialEnabled);
}

TEST_F(SplashScene, BadOrMissingContentIsLoggedAndTheSplashStillLeadsOnAfterFiveSeconds) {
    struct Case {
        const char* name;
        const char* content;  // null: no file
        const char* logged;
    };
    for (auto [name, text, logged] :
         {Case{"NoFile", nullptr, "cannot be read"}, Case{"NotJson", "{\"splashSeconds\": ", "not valid JSON"},
          Case{"SecondsAsText", R"({"splashSeconds": "5", "ui": {"name": "SplashCanvas"}})", "splashSeconds"},
          Case{"NegativeSeconds", R"({"splashSeconds": -1, "ui": {"name": "SplashCanvas"}})", "splashSeconds"},
          Case{"NoUi", R"({"splashSeconds": 5})", "ui: missing"}}) {
        SCOPED_TRACE(name);
        ContentDir content;
        // A null text skips the write, leaving the folder without the file.
        if (text) content.WriteSplash(text);
        engine::ScopedPlayerPrefs scopedPrefs;
        engine::World w;
        // The capture belongs to the fixture and keeps earlier cases' lines; without this the
        // second case would count two errors.
        log.Clear();
        RegisterGameScenes(w, AppSettings{}, content.path());
        ASSERT_TRUE(w.LoadSceneNow("Splash"));
        w.Tick(0);
        // Must stop the test on failure, because the next lines index the first error.
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_THAT(Errors()[0].text, HasSubstr(logged));
        EXPECT_THAT(Errors()[0].text, HasSubstr("Splash.json"));
        ASSERT_NE(w.FindObjectOfType<SplashScript>(), nullptr);
        // The text "5" is refused, not converted: the value matches the default, and the logged
        // error tells the two apart.
        EXPECT_EQ(w.FindObjectOfType<SplashScript>()->splashSeconds, 5.0);
        // Exactly 300 frames, so the next scene must be active by the frame that completes the
        // fifth second.
        for (int i = 0; i < 5 * 60; ++i) w.Tick(1.0 / 60);
        EXPECT_EQ(w.activeSceneName(), "GamePlay");
    }
}

}  // namespace
}  // namespace game
