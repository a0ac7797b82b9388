// The in-level screens: the loading bar, the objective panel and the mission text, pause and
// resume, game over, the completion panel's buttons, the rate prompt, the fade, and the scene
// loads that leave a level.
#include "game/gameplay/Pause.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/gameplay/LevelContent.h"
#include "game/gameplay/SceneNames.h"
#include "tests/game/gameplay/LevelScene.h"

namespace game {
namespace {

using engine::PlayerPrefs;
using hrtest::LevelOptions;
using hrtest::LevelScene;

// Registers stand-in builders for the menu and the game scene, so the loads can be seen.
void RegisterScenes(LevelScene& s) {
    // The menu and the game scene are registered with an index as well as a name, the other two by
    // name alone. Tests can therefore check the game scene through activeSceneIndex, but must use
    // activeSceneName for the opening cut scene and the ending. The builders are empty, so after a
    // load there is nothing of the level left to inspect, just which scene became active.
    s.world.RegisterScene(kSceneMainMenu, kSceneNameMainMenu, [](engine::World&) {});
    s.world.RegisterScene(kSceneGamePlay, kSceneNameGamePlay, [](engine::World&) {});
    s.world.RegisterScene(kSceneNameOpeningCutScene, [](engine::World&) {});
    s.world.RegisterScene(kSceneNameEnding, [](engine::World&) {});
}

// Reads the mission texts from the real content under the source tree, in level order, so the text
// of level n sits at index n - 1. Tests using it fail when the content is edited, which is
// intended for those that quote a text word for word.
std::vector<std::string> ContentMissionTexts() {
    const GameContent content = LoadGameContent(std::filesystem::path(HR_SOURCE_DIR) / "assets" / "gameplay");
    std::vector<std::string> texts;
    for (const LevelData& level : content.levels) texts.push_back(level.missionText);
    return texts;
}

TEST(PauseStart, HidesThePauseButtonAndTakesTheHerosControlsOffTheVirtualInput) {
    LevelScene s;
    // The controls must be registered before Build, because the removal being tested happens while
    // the level starts. "Descend" is the control sample: it has to survive, which shows that
    // specific names are removed rather than the whole virtual input being emptied.
    for (const char* axis : {"Horizontal", "Vertical", "Analog X", "Analog Y"}) s.input.RegisterAxis(axis);
    for (const char* button : {"Jump", "Fly", "Descend"}) s.input.RegisterButton(button);
    s.Build();
    EXPECT_FALSE(s.pause->pauseButton->activeSelf());
    for (const char* axis : {"Horizontal", "Vertical", "Analog X", "Analog Y"}) EXPECT_FALSE(s.input.AxisExists(axis)) << axis;
    EXPECT_FALSE(s.input.ButtonExists("Jump"));
    EXPECT_FALSE(s.input.ButtonExists("Fly"));
    EXPECT_TRUE(s.input.ButtonExists("Descend"));
    EXPECT_EQ(s.pause->levelManager.Get(), s.levels);
}

TEST(PauseLoadingBar, FillsAtItsSpeedShowingWholePercentThenDone) {
    LevelScene s;
    s.Build();
    s.Run(0.5);
    // The label cuts the fraction off instead of rounding, so an amount of 25.9 would read "25%".
    EXPECT_EQ(s.pause->TextIndicator->text, std::to_string(static_cast<int>(s.pause->currentAmount)) + "%");
    // 25 after half a second means 50 percent a second; the tolerance of 1 leaves room for the
    // frame on which the run stops. The bar is thus full after about 2 s, and the further 2 s run
    // below ends at 2.5 s, safely past that.
    EXPECT_NEAR(s.pause->currentAmount, 25, 1.0);
    EXPECT_NEAR(s.pause->loadingBar->fillAmount, s.pause->currentAmount / 100, 1e-6);
    EXPECT_TRUE(s.pause->TextLoading->activeSelf());
    s.Run(2);
    EXPECT_EQ(s.pause->TextIndicator->text, "Done");
    EXPECT_GE(s.pause->loadingBar->fillAmount, 1.0f);
}

TEST(PauseObjective, ShowsTheMissionTextOfTheLevelFromTheContentOneSecondAfterThePanelOpensTypedOut) {
    const std::vector<std::string> texts = ContentMissionTexts();
    struct Case {
        int level;
        const char* text;
    } cases[] = {{13, "A boy is stuck on the tree help him."}, {17, "A girl's car is on fire. Rescue her."},
                 {9, "A Bomb Has Been Planted By The Terrorist In The Town You Have To Find That And Pull That Out Of City "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        LevelScene s;
        s.Build({.levelNumber = c.level, .missionTexts = texts});
        // Stops one frame short of the cut scene's 4 s, so the panel must still be closed; the two
        // frames run next step across the boundary. Changing the cut scene's length means changing
        // this number.
        s.Run(4.0 - hrtest::kLevelFrame);  // the opening cut scene
        EXPECT_FALSE(s.pause->objectiveWait->activeSelf());
        s.Run(2 * hrtest::kLevelFrame);
        ASSERT_TRUE(s.pause->objectiveWait->activeSelf());
        EXPECT_TRUE(s.pause->miniMap->activeSelf());
        // The moment is taken from the clock once the panel is seen open, so the one-second delay
        // is measured from the opening and not from the start of the level.
        const double opened = s.clock.now();
        s.clock.RunUntilJustBefore(opened + 1.0 - hrtest::kLevelFrame);
        EXPECT_EQ(s.pause->storyText->text, "");
        s.clock.RunUntil(opened + 1.0 + hrtest::kLevelFrame);
        const std::string shown = s.pause->storyText->text;
        EXPECT_FALSE(shown.empty());
        EXPECT_LT(shown.size(), std::string(c.text).size());  // typing, one character each 0.05 s
        // rfind with position 0 can match at the very start and nowhere else, so this asks whether
        // the part shown so far is a prefix of the full text.
        EXPECT_EQ(std::string(c.text).rfind(shown, 0), 0u);
        EXPECT_FALSE(s.pause->okBtn->activeSelf());
        // Enough time for the whole text at 0.05 s a character, plus a little slack. The 36
        // characters of the level 13 text give 1.8 + 0.1 = 1.9 s.
        s.Run(0.05 * static_cast<double>(std::string(c.text).size()) + 0.1);
        EXPECT_EQ(s.pause->storyText->text, c.text);
        EXPECT_TRUE(s.pause->okBtn->activeSelf());
    }
}

TEST(PauseObjective, TheContentRepeatsTheFirstTenTextsOnTheNextTen) {
    const std::vector<std::string> texts = ContentMissionTexts();
    ASSERT_EQ(texts.size(), 20u);
    // Index i and i + 10 are levels i + 1 and i + 11, so level 13 shares its text with level 3 and
    // level 17 with level 7.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(texts[static_cast<std::size_t>(i)], texts[static_cast<std::size_t>(i + 10)]) << i;
    EXPECT_EQ(texts[0], "Someone has hit a man save him.");
}

TEST(PauseObjective, ALevelOutsideOneToTwentyShowsNoText) {
    // The values just below and just above the valid range, and a negative one.
    for (int n : {0, 21, -1}) {
        SCOPED_TRACE(n);
        LevelScene s;
        s.Build();
        // Set after Build, so the level itself is built normally and the out-of-range number
        // matters just to what reads the session afterwards, here the lookup of the text.
        s.session().selectedLevel = n;
        s.pause->ObjectiveWait();
        s.Run(5);
        EXPECT_EQ(s.pause->storyText->text, "");
        EXPECT_TRUE(s.pause->objectiveWait->activeSelf());
    }
}

TEST(PauseObjective, AMissingMissionTextIsOneErrorLineAndTheOkButtonStillShows) {
    LevelScene s;
    // Level 6 needs index 5, but the list has a single entry, so the lookup falls past its end.
    s.Build({.levelNumber = 6, .missionTexts = {"only level 1"}});
    // Covers the 4 s cut scene and the 1 s delay before the text, with about a second to spare for
    // the error and the button. The count of exactly 1 below would also catch an error repeated
    // frame after frame.
    s.Run(6);
    EXPECT_EQ(s.ErrorsContaining("Pause (level 6): missionTexts[5] is not set (1 entries)"), 1);
    EXPECT_TRUE(s.pause->okBtn->activeSelf());
}

TEST(PauseObjective, ClosingThePanelStartsPlayAndWiresTheJetpackButtonOnce) {
    LevelScene s;
    s.Build();
    s.Run(7);
    // A scale other than 1 beforehand, so that the check after closing proves it was set back and
    // did not merely stay at 1.
    s.world.time().timeScale = 0.5f;
    s.pause->ObjectiveWait_Off();
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    EXPECT_FALSE(s.pause->objectiveWait->activeSelf());
    EXPECT_FALSE(s.pause->scutSceneSkipBtn->activeSelf());
    EXPECT_TRUE(s.pause->controlsEnable->activeSelf());
    EXPECT_TRUE(s.pause->eventSystemObject->activeSelf());
    EXPECT_TRUE(s.pause->pauseButton->activeSelf());
    EXPECT_TRUE(s.session().timerStart);
    EXPECT_EQ(s.SoundsPlayed("btnClickSound"), 1);
    auto* button = s.jetButton->GetComponent<engine::Button>();
    const bool before = s.jetPack()._isjetpackStart;
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(s.jetPack()._isjetpackStart, !before);
    // Closing a second time must not add a second click handler. With two of them the next tap
    // would flip the flag twice and leave it at !before, and the last check would fail.
    s.pause->ObjectiveWait_Off();
    ASSERT_TRUE(button->Click());
    EXPECT_EQ(s.jetPack()._isjetpackStart, before);  // one toggle a tap, not two
}

TEST(PauseObjective, TheSkipButtonHidesItselfAndRaisesTheFlag) {
    LevelScene s;
    s.Build();
    s.pause->SkipCutScene();
    EXPECT_FALSE(s.pause->scutSceneSkipBtn->activeSelf());
    EXPECT_TRUE(s.session().isSkipTrue);
}

TEST(PausePanel, PausesAtOneHundredthAndResumesAtOneAskingForTheAdEachTime) {
    LevelScene s;
    s.Build();
    s.ToPlay();
    ClearPluginRequests();
    // Two rounds, so that an advertisement asked for on the first pause alone would show up as
    // missing requests in the list below.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        s.pause->PausePanel();
        EXPECT_FLOAT_EQ(s.world.time().timeScale, 0.01f);
        EXPECT_TRUE(s.pause->pausePanel->activeSelf());
        // Letting frames pass checks that no per-frame code puts the time scale back while the
        // panel is open.
        s.Run(1);
        EXPECT_FLOAT_EQ(s.world.time().timeScale, 0.01f);
        s.pause->Resume();
        EXPECT_EQ(s.world.time().timeScale, 1.0f);
        EXPECT_FALSE(s.pause->pausePanel->activeSelf());
    }
    using K = PluginRequest::Kind;
    const std::vector<PluginRequest> expected = {
        {K::HideBanner, "", false}, {K::Interstitial, "Pause", false}, {K::Event, "GamePlay_Pause_clk", false}, {K::ShowBanner, "", false},
        {K::HideBanner, "", false}, {K::Interstitial, "Pause", false}, {K::Event, "GamePlay_Pause_clk", false}, {K::ShowBanner, "", false},
    };
    // Compares the whole list, so order, content and the absence of extra requests are all
    // checked: four requests a round, the banner hidden first and shown again last.
    EXPECT_EQ(PluginRequests(), expected);
}

TEST(PausePanel, PausingDuringTheFadeHoldsItAndResumingLetsItFinish) {
    LevelScene s;
    s.Build();
    s.ToPlay();
    s.controller->EnableVehicleControls();
    s.Run(1);
    s.pause->PausePanel();
    // The fade has to follow game time. It has had 1 s before the pause and gets 20 x 0.01 = 0.2 s
    // here; with 0.7 s after resuming it stands at 1.9 s and is still showing, and at 2.1 s it is
    // gone. Counted in real time it would have ended during this run.
    s.Run(20);  // 0.2 s of game time
    EXPECT_TRUE(s.pause->fadeInOut->activeSelf());
    s.pause->Resume();
    s.Run(0.7);
    EXPECT_TRUE(s.pause->fadeInOut->activeSelf());
    s.Run(0.2);
    EXPECT_FALSE(s.pause->fadeInOut->activeSelf());
}

TEST(PauseGameOver, ShowsThePanelAsksForTheAdAndLogsTheFailWithTheStoredLevel) {
    LevelScene s;
    PlayerPrefs::SetInt(PrefKey::LevelNo, 3);
    s.Build({.levelNumber = 3});
    s.ToPlay();
    ClearPluginRequests();
    // Clears the sounds recorded on the way to play, so the count below covers just what follows.
    s.audio.ClearRecord();
    s.pause->GameOver();
    EXPECT_TRUE(s.pause->gameOver->activeSelf());
    EXPECT_EQ(RequestedInterstitials(), std::vector<std::string>{"Game_Over"});
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Level_3_Fail"});
    EXPECT_EQ(s.SoundsPlayed("gameOverMusic"), 1);
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    // A drop finished behind the game-over panel does not complete the level.
    s.Complete();
    s.Run(1);
    // The 0 passed in is the fallback for a key that was not stored, so this holds when no
    // completed level has been recorded.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::PrevLevel, 0), 0);
    EXPECT_FALSE(s.pause->completepanel->activeSelf());
}

TEST(PauseRetry, RetryReloadsTheSameLevelLoggingByWhereItWasTapped) {
    // The flag passed to Retry selects the event: true for the game-over panel, false for the
    // pause panel. Both cases are set up identically through PausePanel, so the argument alone
    // accounts for the different event, and the time scale has to come back from 0.01 in both.
    struct Case {
        bool state;
        const char* event;
    } cases[] = {{true, "Level_3_Fail_Retry"}, {false, "Pause_Restart_clk"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        LevelScene s;
        RegisterScenes(s);
        PlayerPrefs::SetInt(PrefKey::LevelNo, 3);
        s.Build({.levelNumber = 3});
        s.ToPlay();
        s.pause->PausePanel();
        ClearPluginRequests();
        // Compared as a difference, so unloads made while the level was being built do not matter.
        const int unloads = s.world.unloadUnusedAssetsCount();
        s.pause->Retry(c.state);
        EXPECT_EQ(s.world.time().timeScale, 1.0f);
        EXPECT_EQ(LoggedEvents(), std::vector<std::string>{c.event});
        EXPECT_EQ(RequestedInterstitials(), std::vector<std::string>{"RetryBtn"});
        EXPECT_EQ(s.world.unloadUnusedAssetsCount(), unloads + 1);
        // The load is carried out on the next clock step and not inside the call, so the active
        // scene can be checked only after stepping.
        s.clock.Step();
        EXPECT_EQ(s.world.activeSceneIndex(), kSceneGamePlay);
        EXPECT_EQ(s.session().selectedLevel, 3);
    }
}

// One finished level and what should follow it. unlockedBefore is the stored unlock count before
// the level is completed; expectLevelNo is the stored level after tapping Next, which stays at 20
// after the last level although the session's selection goes on to 21.
struct NextCase {
    const char* name;
    int completed;
    int unlockedBefore;
    int expectLevelNo;
    const char* expectScene;
};

TEST(PauseCompletion, NextLevelLoadsTheNextLevelOrAfterTheLastTheEnding) {
    const NextCase cases[] = {
        {"after 19: level 20", 19, 19, 20, kSceneNameGamePlay},
        // The ending, which passes on to the menu.
        {"after 20: the ending", 20, 20, 20, kSceneNameEnding},
        {"after 5 with 12 unlocked", 5, 12, 6, kSceneNameGamePlay},
    };
    for (const NextCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelScene s;
        RegisterScenes(s);
        PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, c.unlockedBefore);
        PlayerPrefs::SetInt(PrefKey::LevelNo, c.completed);
        s.Build({.levelNumber = c.completed});
        s.ToPlay();
        s.Complete();
        s.Run(1.5);
        // The completion panel stops time altogether, unlike the pause panel's 0.01, so NextLevel
        // has to restore the scale itself.
        ASSERT_EQ(s.world.time().timeScale, 0.0f);
        ClearPluginRequests();
        s.pause->NextLevel();
        s.pause->NextLevel();  // a second tap in the same frame
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::LevelNo, 0), c.expectLevelNo);
        EXPECT_EQ(s.world.time().timeScale, 1.0f);
        EXPECT_TRUE(RequestedInterstitials().empty());
        // Completing the level already moves the selection on by one, so neither tap may move it
        // again: after level 5 it is 6, not 7 or 8.
        EXPECT_EQ(s.session().selectedLevel, c.completed + 1);
        // Read after both taps and before the step, so the rise of exactly one shows that the
        // double tap results in a single load.
        const int loads = s.world.sceneLoadCount();
        s.clock.Step();
        EXPECT_EQ(s.world.sceneLoadCount(), loads + 1);
        EXPECT_EQ(s.world.activeSceneName(), c.expectScene);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::TotalStars, 0), 500);  // credited once
    }
}

TEST(PauseCompletion, NextLevelKeepsLevelNoWhenTheNextLevelIsNotUnlocked) {
    LevelScene s;
    RegisterScenes(s);
    PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, 2);
    PlayerPrefs::SetInt(PrefKey::LevelNo, 7);
    s.Build({.levelNumber = 7});
    // The selection is moved by hand because the level is not completed here, which leaves the
    // unlock count at 2. Level 8 lies beyond that, so the stored level must remain 7; compare the
    // case above with 12 unlocked, where 6 is stored.
    s.session().selectedLevel = 8;
    s.pause->NextLevel();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::LevelNo, 0), 7);
}

TEST(PauseCompletion, ReplayAfterLevelFiveRebuildsLevelFive) {
    LevelScene s;
    RegisterScenes(s);
    PlayerPrefs::SetInt(PrefKey::LevelNo, 5);
    PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, 5);
    s.Build({.levelNumber = 5});
    s.ToPlay();
    s.Complete();
    s.Run(1);
    // Completion has already selected level 6, so Retry_OnComplet has to step back to 5; reloading
    // with the selection as it stands would start the wrong level. The event must name level 5 as
    // well.
    ASSERT_EQ(s.session().selectedLevel, 6);
    ClearPluginRequests();
    s.pause->Retry_OnComplet();
    EXPECT_EQ(s.session().selectedLevel, 5);
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Level_5_Complete_Restart"});
    EXPECT_EQ(RequestedInterstitials(), std::vector<std::string>{"RetryBtn"});
    s.clock.Step();
    EXPECT_EQ(s.world.activeSceneIndex(), kSceneGamePlay);
}

TEST(PauseCompletion, HomeShowsTheLoadingPictureAndHeadsForTheMenuOnceForADoubleTap) {
    LevelScene s;
    RegisterScenes(s);
    s.Build();
    s.ToPlay();
    s.Complete();
    ClearPluginRequests();
    // A tap is represented by two calls, the logging one and then Home itself. The repeat is
    // absorbed in Home: the event appears twice in the log, while the interstitial and the scene
    // load happen once.
    s.pause->HomeBtnAnayltics(false);
    s.pause->Home();
    s.pause->HomeBtnAnayltics(false);
    s.pause->Home();
    EXPECT_TRUE(s.pause->Loading_img->activeSelf());
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    EXPECT_EQ(RequestedInterstitials(), std::vector<std::string>{"HomeBtn"});
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro's arguments at the comma in the list.
    EXPECT_EQ(LoggedEvents(), (std::vector<std::string>{"lvl_cmplt_Home_clk", "lvl_cmplt_Home_clk"}));
    const int loads = s.world.sceneLoadCount();
    s.clock.Step();
    EXPECT_EQ(s.world.sceneLoadCount(), loads + 1);
    // The menu is reached through the opening cut scene.
    EXPECT_EQ(s.world.activeSceneName(), kSceneNameOpeningCutScene);
}

// Home goes to the menu through the opening cut scene, except from the completion panel of the
// last level: the ending plays first.
TEST(PauseCompletion, HomeAfterTheLastLevelIsCompletedGoesToTheEnding) {
    struct Case {
        const char* name;
        int level;
        bool completed;
        const char* expectScene;
    };
    // The two neighbours of the first case change one condition each: level 20 without completion,
    // and completion of a level that is not the last. Both must be true for the ending to play.
    const Case cases[] = {
        {"level 20 completed", 20, true, kSceneNameEnding},
        {"level 20 paused", 20, false, kSceneNameOpeningCutScene},
        {"level 19 completed", 19, true, kSceneNameOpeningCutScene},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelScene s;
        RegisterScenes(s);
        PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, c.level);
        s.Build({.levelNumber = c.level});
        s.ToPlay();
        if (c.completed) {
            s.Complete();
            // Gives the completion time to take effect before Home is tapped, since Home's
            // destination depends on it.
            s.Run(1);
        } else {
            s.pause->PausePanel();
        }
        s.pause->Home();
        s.clock.Step();
        EXPECT_EQ(s.world.activeSceneName(), c.expectScene);
    }
}

TEST(PauseCompletion, HomeAnalyticsNamesThePanel) {
    LevelScene s;
    s.Build();
    // The argument names the panel the button sits on: true for pause, false for completion.
    s.pause->HomeBtnAnayltics(true);
    s.pause->HomeBtnAnayltics(false);
    EXPECT_EQ(LoggedEvents(), (std::vector<std::string>{"Pause_Home_clk", "lvl_cmplt_Home_clk"}));
}

TEST(PauseRateUs, ThePromptOpensTheAppsStorePageOrGoesBackToTheCompletionPanel) {
    LevelScene s;
    s.Build();
    s.pause->RateUsPanel();
    EXPECT_TRUE(s.pause->rateUsPanel->activeSelf());
    s.pause->RateUsPanel_Off();
    EXPECT_FALSE(s.pause->rateUsPanel->activeSelf());
    // The completion panel was not opened earlier in this test, so RateUsPanel_Off itself must
    // have shown it.
    EXPECT_TRUE(s.pause->completepanel->activeSelf());
    s.pause->RateUsPanel();
    s.pause->GoTorateUS_OnComplete();
    EXPECT_FALSE(s.pause->rateUsPanel->activeSelf());
    EXPECT_EQ(s.world.application().openedUrls(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.herorescue"});
    // With no address, nothing may be opened and one error is expected; the list of opened pages
    // keeps the single entry from the call before.
    s.pause->storeWebAddress.clear();
    s.pause->GoTorateUS_OnComplete();
    EXPECT_EQ(s.world.application().openedUrls().size(), 1u);
    EXPECT_EQ(s.ErrorsContaining("storeWebAddress is not set"), 1);
}

TEST(PauseCompletion, GameCompleteShowsThePanelsHidesTheBannerAndStopsTheMusic) {
    LevelScene s;
    s.Build();
    ClearPluginRequests();
    s.pause->GameComplete();
    EXPECT_TRUE(s.pause->completepanel->activeSelf());
    EXPECT_TRUE(s.pause->gameComplete->activeSelf());
    // Exactly one request, so showing these panels asks for no interstitial and logs no event.
    ASSERT_EQ(PluginRequests().size(), 1u);
    EXPECT_EQ(PluginRequests()[0].kind, PluginRequest::Kind::HideBanner);
}

}  // namespace
}  // namespace game
