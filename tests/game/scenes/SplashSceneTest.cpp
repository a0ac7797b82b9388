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
#include "game/scenes/GameScenes.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// A content folder of the test's own, removed at the end.
class ContentDir {
public:
    // With the shipped screens of the ad manager, which the splash's plugin host carries.
    ContentDir() {
        fs::create_directories(dir_ / "scenes");
        fs::copy_file(fs::path(HR_SOURCE_DIR) / "assets/scenes/AdsManager.json", dir_ / "scenes/AdsManager.json");
    }
    void WriteSplash(const std::string& text) const { hrtest::WriteFile(dir_ / "scenes/Splash.json", text); }
    const fs::path& path() const { return dir_.path(); }

private:
    hrtest::TempDir dir_{"hr-assets"};
};

class SplashScene : public ::testing::Test {
protected:
    void Launch(const fs::path& contentDir) {
        RegisterGameScenes(world, AppSettings{}, contentDir);
        ASSERT_TRUE(world.LoadSceneNow("Splash"));
        world.Tick(0);
    }
    // Whole frames of 1/60 s until the splash has gone; the seconds that took.
    double SecondsUntilTheSplashEnds() {
        for (int frame = 1; frame <= 60 * 60; ++frame) {
            world.Tick(1.0 / 60);
            if (world.activeSceneName() != "Splash") return frame / 60.0;
        }
        return -1;
    }
    engine::GameObject* Find(const char* name) {
        for (auto* text : world.FindObjectsOfType<engine::Graphic>())
            if (text->gameObject().name() == name) return &text->gameObject();
        return nullptr;
    }

    // The error lines logged (a scene load also logs an information line).
    std::vector<engine::ScopedLogCapture::Line> Errors() const {
        std::vector<engine::ScopedLogCapture::Line> errors;
        for (auto& line : log.lines())
            if (line.level == engine::LogLevel::Error) errors.push_back(line);
        return errors;
    }

    engine::ScopedLogCapture log;
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
};

TEST_F(SplashScene, TheShippedContentDrawsTheSplashAndKeepsItForFiveSeconds) {
    Launch(fs::path(HR_SOURCE_DIR) / "assets");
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

    EXPECT_NEAR(SecondsUntilTheSplashEnds(), 5.0, 1e-9);
}

TEST_F(SplashScene, ItsTimeAndLookComeFromTheContent) {
    ContentDir content;
    content.WriteSplash(R"({"splashSeconds": 2,
                            "ui": {"name": "SplashCanvas", "canvas": {},
                                   "children": [{"name": "splashTitle", "rect": "fill",
                                                 "text": {"text": "TEST BUILD", "fontSize": 30}}]}})");
    Launch(content.path());
    EXPECT_TRUE(Errors().empty()) << Errors()[0].text;
    ASSERT_NE(Find("splashTitle"), nullptr);
    EXPECT_EQ(Find("splashTitle")->GetComponent<engine::Text>()->text, "TEST BUILD");
    EXPECT_EQ(Find("splashImage"), nullptr);
    EXPECT_NEAR(SecondsUntilTheSplashEnds(), 2.0, 1e-9);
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
        if (text) content.WriteSplash(text);
        engine::ScopedPlayerPrefs scopedPrefs;
        engine::World w;
        log.Clear();
        RegisterGameScenes(w, AppSettings{}, content.path());
        ASSERT_TRUE(w.LoadSceneNow("Splash"));
        w.Tick(0);
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_THAT(Errors()[0].text, HasSubstr(logged));
        EXPECT_THAT(Errors()[0].text, HasSubstr("Splash.json"));
        ASSERT_NE(w.FindObjectOfType<SplashScript>(), nullptr);
        EXPECT_EQ(w.FindObjectOfType<SplashScript>()->splashSeconds, 5.0);
        for (int i = 0; i < 5 * 60; ++i) w.Tick(1.0 / 60);
        EXPECT_EQ(w.activeSceneName(), "GamePlay");
    }
}

}  // namespace
}  // namespace game
