// A level's cut scenes: the opening one hides the hero and the mission points and hands over to
// the objective panel after its length in real time; the closing one hides the controls and
// signals completion after its length in real time.
#include "game/gameplay/CutSceneController.h"

#include <gtest/gtest.h>

#include "tests/game/gameplay/LevelScene.h"

namespace game {
namespace {

using hrtest::LevelScene;

TEST(CutSceneControllerOpening, HidesTheHeroAndPointsThenHandsOverAfterItsLengthEvenWhenFrozen) {
    for (float scale : {1.0f, 0.0f}) {
        SCOPED_TRACE(scale);
        LevelScene s;
        s.Build({.levelNumber = 4});
        s.world.time().timeScale = scale;
        CutSceneController& cut = *s.cutScenes[3];
        EXPECT_EQ(cut.uiController.Get(), s.pause);
        EXPECT_TRUE(cut.firstCutScene->activeSelf());
        EXPECT_FALSE(cut.lastCutScene->activeSelf());
        EXPECT_FALSE(cut.pikDrop->activeSelf());
        EXPECT_FALSE(s.rig->activeSelf());
        s.clock.RunUntilJustBefore(4.0);
        EXPECT_FALSE(s.pause->objectiveWait->activeSelf());
        EXPECT_TRUE(cut.firstCutScene->activeSelf());
        s.clock.RunUntil(4.0);
        EXPECT_TRUE(s.pause->objectiveWait->activeSelf());
        EXPECT_TRUE(s.pause->miniMap->activeSelf());
        EXPECT_FALSE(cut.firstCutScene->activeSelf());
        EXPECT_TRUE(cut.pikDrop->activeSelf());
        EXPECT_TRUE(s.rig->activeSelf());
        EXPECT_GE(s.SoundsPlayed("ingameMusic"), 2);  // the scene's start, then the hand-over
    }
}

// The in-level skip button ends the opening cut scene at once with the hand-over its end makes;
// the timed end then finds it done and hands over nothing more, so a panel already closed stays
// closed.
TEST(CutSceneControllerOpening, TheSkipButtonEndsItAtOnceAndTheHandOverHappensOnce) {
    LevelScene s;
    s.Build({.levelNumber = 4});
    CutSceneController& cut = *s.cutScenes[3];
    s.Run(1);
    ASSERT_TRUE(cut.firstCutScene->activeSelf());
    s.pause->SkipCutScene();
    EXPECT_FALSE(s.pause->scutSceneSkipBtn->activeSelf());
    EXPECT_TRUE(LevelManager::isSkipTrue);
    EXPECT_TRUE(s.pause->objectiveWait->activeSelf());
    EXPECT_TRUE(s.pause->miniMap->activeSelf());
    EXPECT_FALSE(cut.firstCutScene->activeSelf());
    EXPECT_TRUE(cut.pikDrop->activeSelf());
    EXPECT_TRUE(s.rig->activeSelf());
    s.Run(1.1);  // the mission text starts typing a second after the hand-over
    EXPECT_EQ(s.pause->storyText->text.substr(0, 1), "M");
    s.pause->ObjectiveWait_Off();
    ASSERT_FALSE(s.pause->objectiveWait->activeSelf());
    s.Run(3);  // past the cut scene's own 4 s
    EXPECT_FALSE(s.pause->objectiveWait->activeSelf());
    s.pause->SkipCutScene();  // nothing left to skip
    EXPECT_FALSE(s.pause->objectiveWait->activeSelf());
    EXPECT_FALSE(cut.firstCutScene->activeSelf());
}

TEST(CutSceneControllerOpening, ASkipAfterItsEndOnlyHidesTheButton) {
    LevelScene s;
    s.Build({.levelNumber = 2});
    s.Run(4.1);
    ASSERT_TRUE(s.pause->objectiveWait->activeSelf());
    ASSERT_TRUE(s.pause->scutSceneSkipBtn->activeSelf());
    s.pause->ObjectiveWait_Off();
    s.pause->scutSceneSkipBtn->SetActive(true);
    s.pause->SkipCutScene();
    EXPECT_FALSE(s.pause->scutSceneSkipBtn->activeSelf());
    EXPECT_FALSE(s.pause->objectiveWait->activeSelf());
    EXPECT_FALSE(s.cutScenes[1]->firstCutScene->activeSelf());
}

TEST(CutSceneControllerClosing, HidesTheControlsAndSignalsCompletionAfterItsLengthInRealTime) {
    LevelScene s;
    s.Build({.levelNumber = 4});
    s.ToPlay();
    s.controller->EnableVehicleControls();
    CutSceneController& cut = *s.cutScenes[3];
    cut.lastCutSceneTime = 3;
    s.pause->controlsEnable->SetActive(true);
    s.pause->eventSystemObject->SetActive(false);
    cut.StartLastCutScene();
    s.world.time().timeScale = 0;  // frozen: the closing cut scene still ends on time
    EXPECT_TRUE(cut.lastCutScene->activeSelf());
    EXPECT_FALSE(s.pause->pauseButton->activeSelf());
    EXPECT_FALSE(s.pause->controlsEnable->activeSelf());
    EXPECT_TRUE(s.pause->eventSystemObject->activeSelf());
    EXPECT_FALSE(s.rccControls->activeSelf());
    EXPECT_FALSE(s.session().timerStart);
    s.rig->SetActive(true);
    const double started = s.clock.now();
    s.clock.RunUntilJustBefore(started + 3.0);
    EXPECT_FALSE(s.session().completeCheck);
    EXPECT_TRUE(s.rig->activeSelf());
    // The signal is seen by the controller in the next frame's update; no drop was counted here.
    s.clock.RunUntil(started + 3.0);
    EXPECT_TRUE(s.session().completeCheck);
    EXPECT_FALSE(s.rig->activeSelf());
}

TEST(CutSceneControllerClosing, StartsOnceSoTheLevelCompletesOnce) {
    LevelScene s;
    s.Build({.levelNumber = 2, .rewardCash = 300});
    s.ToPlay();
    s.session().totalDropNo = 1;
    CutSceneController& cut = *s.cutScenes[1];
    cut.StartLastCutScene();
    s.Run(2);
    cut.StartLastCutScene();
    s.Run(2.2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PrefKey::TotalStars, 0), 300);
    s.Run(3);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PrefKey::TotalStars, 0), 300);
    EXPECT_EQ(RequestedInterstitials().size(), 1u);
}

}  // namespace
}  // namespace game
