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
    EXPECT_FALSE(GameController_::timerStart);
    s.rig->SetActive(true);
    const double started = s.clock.now();
    s.clock.RunUntilJustBefore(started + 3.0);
    EXPECT_FALSE(GameController_::completeCheck);
    EXPECT_TRUE(s.rig->activeSelf());
    // The signal is seen by the controller in the next frame's update; no drop was counted here.
    s.clock.RunUntil(started + 3.0);
    EXPECT_TRUE(GameController_::completeCheck);
    EXPECT_FALSE(s.rig->activeSelf());
}

TEST(CutSceneControllerClosing, StartsOnceSoTheLevelCompletesOnce) {
    LevelScene s;
    s.Build({.levelNumber = 2, .rewardCash = 300});
    s.ToPlay();
    PikUpAndDropCheck::totalDropNo = 1;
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
