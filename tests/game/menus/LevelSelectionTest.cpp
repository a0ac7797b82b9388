// The level selection: locks and glow from the stored unlock count (also when the store was
// edited out of range), choosing a level, the unlocking video capped at level 20, and play.
#include "game/menus/LevelController.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/boot/LoadingScreenManager.h"
#include "tests/game/menus/MenuScene.h"

namespace game {
namespace {

using engine::PlayerPrefs;
using hrtest::MenuScene;

// Lets the menu's opening pause of about 1 s run out, then switches the panel on directly instead
// of going through the menu's buttons. The lock and glow checks follow without another frame, so
// the panel must have drawn itself by the time SetActive returns.
void OpenLevels(MenuScene& s) {
    s.Run(1.1);
    s.levelSelection_Panel->SetActive(true);
}

TEST(LevelSelectionLocks, UnlockTheStoredCountAndGlowOnTheHighest) {
    // The usable count is the stored one held between 0 and 20, and the glow sits on the last
    // usable button: 5 gives buttons 0 to 4 and glow index 4. An absent count is written back as
    // 1, while 0, 99 and -3 stay in the store as they are and only the drawing is limited.
    struct Case {
        std::optional<int> stored;  // nothing: absent
        int usable;
        int glow;  // -1: none
        int storedAfter;
    } cases[] = {{std::nullopt, 1, 0, 1}, {1, 1, 0, 1}, {5, 5, 4, 5}, {20, 20, 19, 20},
                 {0, 0, -1, 0},           {99, 20, 19, 99}, {-3, 0, -1, -3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        MenuScene s;
        if (c.stored) PlayerPrefs::SetInt("TotalLevelsUnlock", *c.stored);
        s.Build();
        OpenLevels(s);
        for (int i = 0; i < 20; ++i) {
            const auto at = static_cast<std::size_t>(i);
            // Buttons and locks are indexed from 0 and levels numbered from 1, so index i is level
            // i + 1. A button is usable exactly when its lock is hidden.
            EXPECT_EQ(s.levelButtons[at]->interactable, i < c.usable) << i;
            EXPECT_EQ(s.locks[at]->activeSelf(), i >= c.usable) << i;
        }
        EXPECT_EQ(s.GlowIndex(), c.glow);
        // The default of -100 matches no case, so a count that was never written back cannot pass
        // for a stored one.
        EXPECT_EQ(PlayerPrefs::GetInt("TotalLevelsUnlock", -100), c.storedAfter);
    }
}

TEST(LevelSelectionLocks, ARedrawAfterTheCountGrewUnlocksTheNewLevelAndMovesTheGlow) {
    MenuScene s;
    PlayerPrefs::SetInt("TotalLevelsUnlock", 2);
    s.Build();
    OpenLevels(s);
    // With two levels unlocked the glow starts at index 1; the click on level 1 pulls it to 0. The
    // redraw must therefore put it back on the highest unlocked level by itself, not merely leave
    // it where it was.
    s.levels->LevelClicked(1);
    ASSERT_EQ(s.GlowIndex(), 0);
    PlayerPrefs::SetInt("TotalLevelsUnlock", 3);
    // The new count went straight into the store, so the redraw has to read it again rather than
    // rely on what the panel saw when it opened.
    s.levels->UpdateLevelsUI();
    EXPECT_TRUE(s.levelButtons[2]->interactable);
    EXPECT_FALSE(s.locks[2]->activeSelf());
    EXPECT_FALSE(s.levelButtons[3]->interactable);
    EXPECT_EQ(s.GlowIndex(), 2);
}

TEST(LevelSelectionClick, SetsTheSharedLevelSavesItAndMovesTheGlowWhateverIsUnlocked) {
    MenuScene s;
    s.Build();
    OpenLevels(s);
    // Nothing is stored, so only level 1 is unlocked, yet the click on level 3 goes through.
    // LevelClicked takes the level number from 1 while GlowIndex counts from 0, hence 3 here and 2
    // below. The click selects the level but does not make its button usable.
    s.levels->LevelClicked(3);
    EXPECT_EQ(LevelController::SelectedLevel(s.world), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelNo", 0), 3);
    EXPECT_EQ(s.GlowIndex(), 2);
    EXPECT_FALSE(s.levelButtons[2]->interactable);
}

TEST(LevelSelectionVideo, AWatchedVideoUnlocksTheNextLevelButNeverPastTwenty) {
    // A completed video adds one level below the cap: 19 becomes 20 and 0 becomes 1. At 20 or
    // above the count stays, so 99 is not cut down to 20, but the event is still sent because the
    // video was watched.
    struct Case {
        int stored;
        const char* state;
        int after;
        bool event;
    } cases[] = {{19, "incentivized_result_complete", 20, true}, {20, "incentivized_result_complete", 20, true},
                 {4, "incentivized_result_complete", 5, true},   {4, "incentivized_result_failed", 4, false},
                 {99, "incentivized_result_complete", 99, true}, {0, "incentivized_result_complete", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " " << c.state);
        MenuScene s;
        PlayerPrefs::SetInt("TotalLevelsUnlock", c.stored);
        s.Build();
        OpenLevels(s);
        // Drops what the menu asked for while starting, so the lists below hold only what the
        // video causes.
        ClearPluginRequests();
        s.levels->WatchVideoToUnlockLevel();
        ASSERT_EQ(RequestedRewardedVideos(), std::vector<std::string>{"MainMenuRewarded"});
        // The test plays the ad plugin's part by calling the stored callback with the final state.
        // The unlocking happens within this call; no frame runs before the checks.
        RewardedVideoCallbacks()[0](c.state, "");
        EXPECT_EQ(PlayerPrefs::GetInt("TotalLevelsUnlock", 0), c.after);
        EXPECT_EQ(LoggedEvents(), c.event ? std::vector<std::string>{"Video_Watched_level_unlock"} : std::vector<std::string>{});
        // Limits the count as the panel does: 99 gives 20 and glow index 19. Every case ends with
        // at least one level, so usable - 1 is a valid index.
        const int usable = std::min(std::max(c.after, 0), 20);
        EXPECT_EQ(s.GlowIndex(), usable - 1);
        EXPECT_TRUE(s.levelButtons[static_cast<std::size_t>(usable - 1)]->interactable);
    }
}

TEST(LevelSelectionVideo, TheDeveloperShortcutUnlocksWithoutAVideoOrAnEvent) {
    MenuScene s;
    PlayerPrefs::SetInt("TotalLevelsUnlock", 19);
    s.Build();
    OpenLevels(s);
    ClearPluginRequests();
    // From 19 the first call reaches 20 and the second must stay there, so the shortcut keeps the
    // same cap as the video.
    s.levels->TestWatchVideo();
    s.levels->TestWatchVideo();
    EXPECT_EQ(PlayerPrefs::GetInt("TotalLevelsUnlock", 0), 20);
    EXPECT_TRUE(PluginRequests().empty());
    EXPECT_TRUE(s.levelButtons[19]->interactable);
}

TEST(LevelSelectionPlay, ResetsTheTimeScaleSendsTheLevelAndLoadsTheGameAfterThePause) {
    MenuScene s;
    PlayerPrefs::SetInt("TotalLevelsUnlock", 6);
    s.Build();
    OpenLevels(s);
    s.levels->LevelClicked(4);
    ClearPluginRequests();
    // Frozen before Play, so the scale of 1 expected afterwards can only come from Play. The
    // scale, the event and the overlay are checked before any frame runs.
    s.world.time().timeScale = 0;
    s.levels->PlayBtnClick();
    EXPECT_FLOAT_EQ(s.world.time().timeScale, 1);
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Level_4_Play"});
    EXPECT_TRUE(s.loadingPanel->activeSelf());
    const int loads = s.world.sceneLoadCount();
    // The pause lasts 1 s: two frames before its end no scene has been loaded, and the three
    // frames after that carry the run one frame past it.
    s.Run(1 - 2 * hrtest::kMenuFrame);
    EXPECT_EQ(s.world.sceneLoadCount(), loads);
    s.Run(3 * hrtest::kMenuFrame);
    EXPECT_EQ(s.world.activeSceneName(), "Loading") << "the loading screen, then the game";
    EXPECT_EQ(LevelController::SelectedLevel(s.world), 4);
    EXPECT_GE(s.world.unloadUnusedAssetsCount(), 1);
}

TEST(LevelSelectionPlay, BeforeAnyLevelWasClickedPlayStartsTheGlowingHighestUnlockedLevel) {
    // Without a click Play falls back to the stored count held between 1 and 20. A stored 0 still
    // starts level 1, although the panel then has no usable button and no glow.
    struct Case {
        std::optional<int> stored;
        int level;
    } cases[] = {{7, 7}, {std::nullopt, 1}, {0, 1}, {99, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        MenuScene s;
        if (c.stored) PlayerPrefs::SetInt("TotalLevelsUnlock", *c.stored);
        s.Build();
        OpenLevels(s);
        ClearPluginRequests();
        s.levels->PlayBtnClick();
        EXPECT_EQ(LevelController::SelectedLevel(s.world), c.level);
        EXPECT_EQ(PlayerPrefs::GetInt("LevelNo", 0), c.level);
        EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Level_" + std::to_string(c.level) + "_Play"});
    }
}

// Back from a level (SelectedLevel is that level's number, or the next after a win), the panel
// glows the highest unlocked level; Play without a click plays the glowing level, and a click
// made in an earlier showing of the panel does not outlive it.
TEST(LevelSelectionPlay, GlowAndPlayNameTheSameLevelAfterALevelWasPlayed) {
    struct Case {
        const char* what;
        int selectedBefore;  // left by the game scene
        bool clickedInAnEarlierShowing;
    } cases[] = {{"home from level 2", 2, false}, {"home after winning level 2", 3, false},
                 {"a click in the last showing", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MenuScene s;
        PlayerPrefs::SetInt("TotalLevelsUnlock", 4);
        s.Build();
        OpenLevels(s);
        // Hiding and showing the panel again ends the showing in which level 2 was clicked, so
        // that choice must be forgotten.
        if (c.clickedInAnEarlierShowing) {
            s.levels->LevelClicked(2);
            s.levelSelection_Panel->SetActive(false);
            s.levelSelection_Panel->SetActive(true);
        }
        // SelectedLevel gives a reference to the world's shared number, so the test can leave a
        // value there as a played level would. With four levels unlocked, Play must replace it
        // with 4 in all three cases.
        LevelController::SelectedLevel(s.world) = c.selectedBefore;
        ASSERT_EQ(s.GlowIndex(), 3);
        ClearPluginRequests();
        s.levels->PlayBtnClick();
        EXPECT_EQ(s.GlowIndex(), 3);
        EXPECT_EQ(LevelController::SelectedLevel(s.world), 4);
        EXPECT_EQ(PlayerPrefs::GetInt("LevelNo", 0), 4);
        EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Level_4_Play"});
    }
}

TEST(LevelSelectionPlay, TheLoadGoesOnWhenTheMenuControllerIsGoneDuringThePause) {
    MenuScene s;
    s.Build();
    OpenLevels(s);
    s.levels->LevelClicked(1);
    s.levels->PlayBtnClick();
    // The controller goes while the pause is still running, so the pause and the load after it
    // must not depend on it staying alive.
    s.world.Destroy(*s.menu);
    s.Run(1.1);
    EXPECT_EQ(s.world.activeSceneName(), "Loading") << "the loading screen, then the game";
}

TEST(LevelSelectionOpen, TheCharactersStartButtonOpensTheLevelsWithTheStoreInterstitialAndTheLoadingHero) {
    MenuScene s;
    engine::GameObject& loadingHero = s.Make("superHeroCharacter", nullptr, false);
    auto* loading = s.Make("LoadingScreenManager").AddComponent<LoadingScreenManager>();
    loading->superHeroCharacter = engine::HandleOf(&loadingHero);
    s.Build();
    s.Run(1.1);
    s.playerSelectionPanel->SetActive(true);
    ClearPluginRequests();
    // Closing the character panel, asking for the interstitial and showing the loading hero all
    // happen within this call. Only the level panel waits for the pause.
    s.levels->GamePlayWait();
    EXPECT_FALSE(s.playerSelectionPanel->activeSelf());
    EXPECT_EQ(RequestedInterstitials(), std::vector<std::string>{"Item_Store"});
    EXPECT_TRUE(loadingHero.activeSelf());
    s.Run(1.1);
    EXPECT_TRUE(s.levelSelection_Panel->activeSelf());
}

}  // namespace
}  // namespace game
