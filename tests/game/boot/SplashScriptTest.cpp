/*
 * Runs the splash scene in simulated 60 Hz frames and checks what it stores at launch and which
 * scene follows after five seconds. A new fixture per test registers the scenes with a fresh world
 * and scoped preferences; a test seeds the store, calls Launch, then spends time with RunSeconds.
 * Seeding has to come before Launch when the set-up is under test, because the set-up looks at the
 * store as the scene starts.
 */
#include "game/boot/SplashScript.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/boot/AppSettings.h"
#include "game/scenes/GameScenes.h"

namespace game {
namespace {

using engine::PlayerPrefs;

class SplashScriptTest : public ::testing::Test {
protected:
    SplashScriptTest() {
        RegisterGameScenes(world, AppSettings{}, std::filesystem::path(HR_SOURCE_DIR) / "assets");
    }
    void Launch() {
        ASSERT_TRUE(world.LoadSceneNow("Splash"));
        // The zero-length tick lets the scene start without using up splash time, so the seconds
        // counted afterwards begin at exactly zero.
        world.Tick(0);
    }
    void RunSeconds(double s) {
        // Adding 0.5 rounds to the nearest frame, since a product just below a whole number would
        // otherwise lose one. 4.95 s gives 297 frames and 0.05 s gives 3, together the 300 frames
        // of five seconds.
        for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) world.Tick(1.0 / 60);
    }
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
};

TEST_F(SplashScriptTest, FreshInstallIsPreparedAndOpensTheGameSceneAfterFiveSeconds) {
    Launch();
    EXPECT_EQ(PlayerPrefs::GetInt("FirstTimePlay", -1), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("TotalLevelsUnlock", -1), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelNo", -1), 1);
    RunSeconds(4.95);
    EXPECT_EQ(world.activeSceneName(), "Splash");
    EXPECT_EQ(world.unloadUnusedAssetsCount(), 0);
    RunSeconds(0.05);
    EXPECT_EQ(world.activeSceneName(), "GamePlay");
    EXPECT_EQ(world.unloadUnusedAssetsCount(), 1);
}

struct StoreCase {
    const char* name;
    std::vector<std::pair<const char*, int>> stored;
    const char* sceneAfter;
    std::vector<std::pair<const char*, int>> expected;  // -1: absent
    const char* sceneAFrameLater = nullptr;             // null: the same as sceneAfter
};

class SplashStoreCases : public SplashScriptTest, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(SplashStoreCases, PresenceDecidesTheSetUpAndFirstTimePlayTheScene) {
    for (auto [key, value] : GetParam().stored) PlayerPrefs::SetInt(key, value);
    Launch();
    // Read just before the load: the scene loaded next may write its own keys (the level
    // controller marks the first play).
    RunSeconds(4.95);
    EXPECT_EQ(world.activeSceneName(), "Splash");
    for (auto [key, value] : GetParam().expected) {
        if (value < 0)
            EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
        else
            EXPECT_EQ(PlayerPrefs::GetInt(key, -1), value) << key;
    }
    RunSeconds(0.05);
    EXPECT_EQ(world.activeSceneName(), GetParam().sceneAfter);
    world.Tick(1.0 / 60);
    EXPECT_EQ(world.activeSceneName(), GetParam().sceneAFrameLater ? GetParam().sceneAFrameLater : GetParam().sceneAfter);
}

// Either TotalLevelsUnlock or FirstTimePlay being present, even as 0, suppresses the set-up, so
// the other keys stay absent. The scene depends on the value: FirstTimePlay absent or 0 leads to
// GamePlay, while 1 and 7 both lead to OpeningCutScene.
INSTANTIATE_TEST_SUITE_P(
    Stores, SplashStoreCases,
    ::testing::Values(
        StoreCase{"UnlockOnly", {{"TotalLevelsUnlock", 3}}, "GamePlay", {{"FirstTimePlay", -1}, {"LevelNo", -1}, {"TotalLevelsUnlock", 3}}},
        StoreCase{"FirstPlayZeroOnly", {{"FirstTimePlay", 0}}, "GamePlay", {{"TotalLevelsUnlock", -1}, {"LevelNo", -1}}},
        // The way to the menu goes through the opening cut scene: it plays until the
        // installation has shown it, and then passes on to the menu in its first frame.
        StoreCase{"Returning", {{"FirstTimePlay", 1}, {"TotalLevelsUnlock", 5}, {"LevelNo", 4}}, "OpeningCutScene",
                  {{"TotalLevelsUnlock", 5}, {"LevelNo", 4}}},
        StoreCase{"ReturningAfterTheCutScene", {{"FirstTimePlay", 1}, {"TotalLevelsUnlock", 5}, {"MainCutScene", 1}},
                  "OpeningCutScene", {{"TotalLevelsUnlock", 5}, {"MainCutScene", 1}}, "MainMenu"},
        StoreCase{"FirstPlayOddValue", {{"FirstTimePlay", 7}}, "OpeningCutScene", {{"TotalLevelsUnlock", -1}}}),
    [](const auto& info) { return info.param.name; });

TEST_F(SplashScriptTest, SplashTimeIsGameTime) {
    Launch();
    world.time().timeScale = 0;
    // Thirty frozen seconds must count for nothing, so the full five are still needed once the
    // scale is back at 1.
    RunSeconds(30);
    EXPECT_EQ(world.activeSceneName(), "Splash");
    world.time().timeScale = 1;
    RunSeconds(5);
    EXPECT_EQ(world.activeSceneName(), "GamePlay");
}

TEST_F(SplashScriptTest, FirstTimePlayIsReadWhenTheSplashEnds) {
    Launch();
    // Launch has already stored 0 here, so a value remembered from the start would lead to
    // GamePlay instead.
    PlayerPrefs::SetInt("FirstTimePlay", 1);  // e.g. written meanwhile by another launch path
    RunSeconds(5);
    EXPECT_EQ(world.activeSceneName(), "OpeningCutScene");
}

}  // namespace
}  // namespace game
