// The level controller: set-up of the chosen level, the vehicle switch, respawns, the rating,
// the progress written at completion, the completion sequence with its coin count-up, and the
// level's countdown.
#include "game/gameplay/GameController_.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/gameplay/LevelScene.h"

namespace game {
namespace {

using engine::GameObject;
using engine::PlayerPrefs;
using engine::Vec3;
using hrtest::LevelOptions;
using hrtest::LevelScene;

// Compares axis by axis, so a failure names the coordinate that is off. Tests pass a wider
// tolerance where the object may already have moved a little since it was placed.
void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Level numbers count from 1 while the controller's index and the root list count from 0, so level
// 7 is index 6 and roots[6]. Characters count from 0 and are used as they are.
TEST(GameControllerSetUp, BuildsTheSelectedLevelWithTheStoredCharacterAtTheLevelsStartPoint) {
    LevelScene s;
    s.Build({.levelNumber = 7, .selectedPlayer = 3});
    EXPECT_EQ(s.controller->currentLevel, 6);
    EXPECT_EQ(s.controller->playerIndex, 3);
    EXPECT_EQ(&s.hero(), s.heroes[3]);
    EXPECT_TRUE(s.heroes[3]->activeSelf());
    EXPECT_FALSE(s.heroes[0]->activeSelf());
    EXPECT_TRUE(s.environment->activeSelf());
    EXPECT_TRUE(s.roots[6]->activeSelf());
    EXPECT_FALSE(s.roots[5]->activeSelf());
    EXPECT_EQ(s.levels->currentLevel, 6);
    ExpectNear(s.hero().transform().position(), LevelScene::HeroStart(6), 0.05f);
    // Both the orbit camera and the minimap must follow the chosen hero, not the one at index 0.
    EXPECT_EQ(s.orbit->target(), &s.hero());
    EXPECT_EQ(s.minimap->target(), &s.hero());
    EXPECT_EQ(GameController_::Instance(s.world), s.controller);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::FirstTimePlay, 0), 1);
    // The play event belongs to the very first start; the test below shows the case where it is
    // logged.
    EXPECT_TRUE(LoggedEvents().empty());
    // The scene starts: the in-game music and the frame-rate measurement.
    ASSERT_FALSE(PluginRequests().empty());
    EXPECT_EQ(PluginRequests().front().kind, PluginRequest::Kind::FrameRateEvent);
    EXPECT_EQ(s.SoundsPlayed("ingameMusic") >= 1, true);
}

TEST(GameControllerSetUp, FirstEverStartBuildsLevelOneAndLogsItsPlayEvent) {
    LevelScene s;
    // No level has been chosen yet (0), but the first start turns that into level 1 without going
    // through a menu. The chosen character 1 is still respected.
    s.Build({.levelNumber = 0, .selectedPlayer = 1, .firstTimePlay = true});
    EXPECT_EQ(s.session().selectedLevel, 1);
    EXPECT_EQ(s.controller->currentLevel, 0);
    EXPECT_EQ(&s.hero(), s.heroes[1]);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::FirstTimePlay, 0), 1);
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Level_1_Play"});
}

TEST(GameControllerSetUp, TheAmbulanceServesLevelsOneAndTwoTheCharactersOwnVehicleTheRest) {
    struct Case {
        // The expected vehicle is an index into the scene's vehicles, which matches the
        // character's index from level 3 on. Level 3 with character 2 therefore gives vehicles[2],
        // and level 2 with character 4 gives the ambulance.
        int level, character;
        int vehicle;  // -1: the ambulance
    } cases[] = {{1, 2, -1}, {2, 4, -1}, {3, 2, 2}, {20, 4, 4}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", character " + std::to_string(c.character));
        LevelScene s;
        s.Build({.levelNumber = c.level, .selectedPlayer = c.character});
        GameObject* expected = c.vehicle < 0 ? s.ambulance : s.vehicles[static_cast<std::size_t>(c.vehicle)];
        EXPECT_EQ(s.controller->currentVehicle.Get(), expected);
        EXPECT_FALSE(expected->activeSelf());  // until the pick-up
    }
}

TEST(GameControllerSetUp, TestModePlaysTheConfiguredLevelWithCharacterZero) {
    LevelScene s;
    // The test level is already a zero-based index: 4 means roots[4], the fifth level. The
    // selected level 12 and the stored character 3 are both ignored.
    s.Build({.levelNumber = 12, .selectedPlayer = 3, .isTestMode = true, .testLevelNo = 4});
    EXPECT_EQ(s.controller->currentLevel, 4);
    EXPECT_EQ(s.controller->playerIndex, 0);
    EXPECT_EQ(&s.hero(), s.heroes[0]);
    EXPECT_TRUE(s.roots[4]->activeSelf());
}

TEST(GameControllerSetUp, ASelectedLevelOutsideOneToTwentyIsClampedWithOneErrorLine) {
    struct Case {
        // Values below the range go to 1 and values above go to 20; 0 and 21 are the nearest ones
        // outside on either side.
        int selected, built;
    } cases[] = {{0, 1}, {-3, 1}, {21, 20}, {99, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        LevelScene s;
        s.Build({.levelNumber = c.selected});
        EXPECT_EQ(s.controller->currentLevel, c.built - 1);
        EXPECT_EQ(s.session().selectedLevel, c.built);  // so completion rates the level built
        // The message quotes the number as it was selected, before clamping, and must appear
        // exactly once.
        EXPECT_EQ(s.ErrorsContaining("SelectedLevel " + std::to_string(c.selected) + " outside 1..20"), 1);
    }
}

// An invalid character falls back to 0 as a whole: hero, vehicle and material all have to agree,
// or the player would see a mixed set.
TEST(GameControllerSetUp, AStoredCharacterOutsideZeroToFourPlaysCharacterZeroWithOneErrorLine) {
    for (int stored : {7, -1}) {
        SCOPED_TRACE(stored);
        LevelScene s;
        s.Build({.levelNumber = 5, .selectedPlayer = stored});
        EXPECT_EQ(s.controller->playerIndex, 0);
        EXPECT_EQ(&s.hero(), s.heroes[0]);
        EXPECT_EQ(s.controller->currentVehicle.Get(), s.vehicles[0]);
        // The controller names the level and the field; the hero's look follows it silently.
        EXPECT_EQ(s.ErrorsContaining("SelectedPlayer " + std::to_string(stored)), 1);
        EXPECT_EQ(s.ErrorsContaining("(level 5): stored SelectedPlayer"), 1);
        // The look is read from the renderer on the hero's second child, which must carry the
        // first material.
        EXPECT_EQ(s.heroes[0]->transform().GetChild(1)->gameObject().GetComponent<engine::SkinnedMeshRenderer>()->sharedMaterial(),
                  s.materials[0].get());
    }
}

TEST(GameControllerSetUp, ALevelRootWithoutItsStartPointsIsLoggedOnceAndNothingBreaks) {
    LevelScene s;
    // Level 4 is LevelList[3]. Its child 0 is needed at set-up and its child 1 at the vehicle
    // switch, so the two errors appear at different moments.
    s.Build({.levelNumber = 4, .startPoints = false, .respawns = {}});
    EXPECT_EQ(s.ErrorsContaining("LevelList[3] has no child 0"), 1);
    EXPECT_EQ(&s.hero(), s.heroes[2]);
    s.controller->EnableVehicleControls();
    // The repeated call is deliberate: the count of 1 below shows that the missing child is not
    // reported again.
    s.controller->EnableVehicleControls();
    EXPECT_EQ(s.ErrorsContaining("LevelList[3] has no child 1"), 1);
    // No respawn point at all: a fall is logged and ignored.
    s.mission().GivePlayerChance();
    // Runs past the one-second respawn delay, so a late attempt to use the missing point would
    // also come to light.
    s.Run(1.5);
    EXPECT_EQ(s.ErrorsContaining("respwanPositions is empty"), 1);
}

TEST(GameControllerSetUp, ALevelListShorterThanTheLevelIsOneErrorLineNamingTheList) {
    LevelScene s;
    // Level 15 needs index 14, but the list ends at index 9. The frames run afterwards show that
    // the scene carries on without that root.
    s.Build({.levelNumber = 15, .levelCount = 10});
    EXPECT_EQ(s.ErrorsContaining("LevelList[14] is not set (10 entries)"), 1);
    s.Run(0.5);
}

TEST(GameControllerVehicle, ThePickUpSwitchesFromTheHeroToTheVehicleAtItsStartPoint) {
    LevelScene s;
    s.Build({.levelNumber = 6, .selectedPlayer = 1});
    s.ToPlay();
    // The hero's controls have to be on beforehand, otherwise finding them off after the switch
    // would prove nothing.
    ASSERT_TRUE(s.pause->controlsEnable->activeSelf());
    // One call swaps everything at once: the vehicle's controls replace the hero's, the hero's rig
    // goes off, the vehicle comes on, and both the vehicle camera and the minimap change target.
    s.controller->EnableVehicleControls();
    GameObject& vehicle = *s.controller->currentVehicle;
    EXPECT_EQ(&vehicle, s.vehicles[1]);
    EXPECT_TRUE(s.rccControls->activeSelf());
    EXPECT_FALSE(s.pause->controlsEnable->activeSelf());
    EXPECT_FALSE(s.pause->eventSystemObject->activeSelf());
    EXPECT_FALSE(s.rig->activeSelf());
    EXPECT_TRUE(vehicle.activeSelf());
    EXPECT_EQ(s.vehicleCamera->target(), &vehicle);
    EXPECT_EQ(s.minimap->target(), &vehicle);
    ExpectNear(vehicle.transform().position(), LevelScene::VehicleStart(5));
    EXPECT_TRUE(s.pause->fadeInOut->activeSelf());
    // The fade lasts 2 seconds: still there at 1.9, gone at 2.1.
    s.Run(1.9);
    EXPECT_TRUE(s.pause->fadeInOut->activeSelf());
    s.Run(0.2);
    EXPECT_FALSE(s.pause->fadeInOut->activeSelf());
}

TEST(GameControllerRespawn, TheHeroComesBackThreeAboveThePointAfterOneSecondOfGameTimeWithItsJetpackClosed) {
    LevelScene s;
    s.Build();
    s.ToPlay();
    // The jetpack must be running first, so that its closed state at the end is the work of the
    // respawn.
    ASSERT_TRUE(s.jetPack()._isjetpackStart);
    GameObject& point = *s.respawns[1];
    s.controller->ResetPosition(point);
    EXPECT_TRUE(s.pause->fadeInOut->activeSelf());
    // The move happens after 1 second: at 0.9 the hero is still more than 10 units away, at 1.05
    // it is 3 above the point.
    s.Run(0.9);
    EXPECT_GT(Vec3::Distance(s.hero().transform().position(), point.transform().position()), 10.0f);
    s.Run(0.15);
    ExpectNear(s.hero().transform().position(), point.transform().position() + Vec3{0, 3, 0}, 0.2f);
    EXPECT_FALSE(s.jetPack()._isjetpackStart);
}

TEST(GameControllerRespawn, TheRespawnWaitsInGameTimeSoAPauseHoldsIt) {
    LevelScene s;
    s.Build();
    s.ToPlay();
    s.controller->ResetPosition(*s.respawns[0]);
    s.pause->PausePanel();  // 0.01: one game second takes a hundred real ones
    // Five real seconds at a time scale of 0.01 are 0.05 game seconds, far short of the one-second
    // wait.
    s.Run(5);
    EXPECT_GT(Vec3::Distance(s.hero().transform().position(), s.respawns[0]->transform().position()), 10.0f);
    EXPECT_TRUE(s.pause->fadeInOut->activeSelf());
    s.pause->Resume();
    // Together with the 0.05 from the pause this makes 1.15 game seconds, so the hero has arrived.
    // The fade needs 2 and is still running; the next second brings it to 2.15.
    s.Run(1.1);
    ExpectNear(s.hero().transform().position(), s.respawns[0]->transform().position() + Vec3{0, 3, 0}, 0.2f);
    s.Run(1.0);
    EXPECT_FALSE(s.pause->fadeInOut->activeSelf());
}

TEST(GameControllerRespawn, TheVehicleIsSlowedHeldWithoutGravityThenPlacedAtRest) {
    LevelScene s;
    s.Build({.levelNumber = 4});
    s.ToPlay();
    s.controller->EnableVehicleControls();
    s.Run(0.5);
    GameObject& vehicle = *s.controller->currentVehicle;
    auto* body = vehicle.GetComponent<engine::Rigidbody>();
    // A known speed to check the slowing against: each component drops to a sixth, so 6 and 12
    // become 1 and 2.
    body->velocity = {6, 0, 12};
    s.controller->RestartZone(*s.respawns[2]);
    ExpectNear(body->velocity, {1, 0, 2});
    EXPECT_FALSE(body->useGravity);
    // Held for one second of game time; checked in the frame it lets go, before physics moves it.
    for (int frame = 0; frame < 70 && !body->useGravity; ++frame) s.clock.Step();
    // The expected clock reading is 5.6: 4.1 for reaching play, 0.5 of driving and the 1.0 the
    // vehicle is held.
    EXPECT_NEAR(s.clock.now(), 1.0 + 0.5 + 4.1, 2 * hrtest::kLevelFrame);
    EXPECT_TRUE(body->useGravity);
    EXPECT_EQ(s.vehicleCamera->target(), &vehicle);
    ExpectNear(vehicle.transform().position(), s.respawns[2]->transform().position() + Vec3{0, 3, 0}, 0.05f);
    // Both velocities must be cleared, or the vehicle would carry its old motion or spin away from
    // the respawn point.
    ExpectNear(body->velocity, {0, 0, 0});
    ExpectNear(body->angularVelocity, {0, 0, 0});
}

TEST(GameControllerRespawn, ManyFallsInARowEachRespawnWithoutTrouble) {
    LevelScene s;
    s.Build();
    s.ToPlay();
    // A new fall every 0.3 seconds, while the one-second waits of earlier falls are still running,
    // so several respawns overlap.
    for (int i = 0; i < 25; ++i) {
        s.mission().GivePlayerChance();
        s.Run(0.3);
    }
    // The last fall came 0.3 seconds before the loop ended, so its respawn is due 0.7 seconds into
    // this run.
    s.Run(1.2);
    const Vec3 at = s.hero().transform().position(), point = s.mission().restartTransform->transform().position();
    // Height is left out of the distance because the hero drops after being placed; the ground
    // position must still match the last restart point.
    EXPECT_LT(Vec3::Distance({at.x, 0, at.z}, {point.x, 0, point.z}), 0.1f);  // landed there, falling since
    // The last fade began 3.6 seconds before the next check and lasts 2, so no earlier fall may
    // leave the screen dark.
    s.Run(2.1);
    EXPECT_FALSE(s.pause->fadeInOut->activeSelf());
}

struct RatingCase {
    float seconds;
    int stars;
};

TEST(GameControllerRating, RatesThreeStarsFromTwentyFiveTwoFromFifteenBothInclusive) {
    // Pairs on each side of the limits: 25.0 gives three stars and 24.9 two, 15.0 gives two and
    // 14.9 one. Even 0 seconds earns one star.
    const RatingCase cases[] = {{25.0f, 3}, {24.9f, 2}, {15.0f, 2}, {14.9f, 1}, {46, 3}, {0, 1}};
    for (const RatingCase& c : cases) {
        SCOPED_TRACE(c.seconds);
        LevelScene s;
        // The rating is asked for before the countdown has started, so the configured time is also
        // the time left.
        s.Build({.gameTimer = c.seconds});
        s.controller->Given_Stars();
        EXPECT_EQ(s.controller->starCount, c.stars);
        // The images fill from the first: two stars switch on images 0 and 1 and leave 2 off.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(s.images[static_cast<std::size_t>(i)]->activeSelf(), i < c.stars) << "img" << i + 1;
    }
}

TEST(GameControllerRating, TheImagesAreOnlyEverSwitchedOn) {
    LevelScene s;
    s.Build({.gameTimer = 10});
    // Ten seconds rate one star, yet the third image stays on because rating does not switch
    // images off. A correct display thus depends on the images being off beforehand.
    s.images[2]->SetActive(true);
    s.controller->Given_Stars();
    EXPECT_EQ(s.controller->starCount, 1);
    EXPECT_TRUE(s.images[2]->activeSelf());
}

// One completion: the progress stored before it, the time that sets the rating, and the progress
// expected after it.
struct ProgressCase {
    const char* name;
    int level;
    int unlocked;      // "TotalLevelsUnlock" before
    int storedStars;   // n_Star_ before
    float seconds;     // rating time
    int expectUnlocked;
    int expectStars;
};

TEST(GameControllerCompletion, WritesTheBestRatingThePreviousLevelTheUnlockAndTheCoins) {
    // Unlocking moves on just when the newest unlocked level is finished: 3 of 3 gives 4, but 4
    // with 9 unlocked stays 9, and 20 is the ceiling. Stars keep the better result: 5 seconds rate
    // one star, so a stored 3 remains.
    const ProgressCase cases[] = {
        {"level 3 newly unlocked", 3, 3, 0, 30, 4, 3},
        {"level 19 unlocks 20", 19, 19, 0, 20, 20, 2},
        {"level 20 stays 20", 20, 20, 0, 20, 20, 2},
        {"replay of level 4 with 9 unlocked", 4, 9, 2, 30, 9, 3},
        {"best rating kept", 3, 5, 3, 5, 5, 3},
    };
    for (const ProgressCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelScene s;
        // The earlier progress is stored before Build, so the controller starts up with it already
        // in place.
        PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, c.unlocked);
        PlayerPrefs::SetInt(PrefKey::LevelStars(c.level), c.storedStars);
        PlayerPrefs::SetInt(PrefKey::TotalStars, 100);
        s.Build({.levelNumber = c.level, .gameTimer = c.seconds, .rewardCash = 500});
        s.Complete();
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::LevelStars(c.level), -1), c.expectStars);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::PrevLevel, -1), c.level);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::TotalLevelsUnlock, -1), c.expectUnlocked);
        // The selection moves on to the next level even after level 20, which gives 21; set-up
        // clamps that to 20, as tested above.
        EXPECT_EQ(s.session().selectedLevel, c.level + 1);
        // 100 stored coins plus the reward of 500.
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::TotalStars, -1), 600);
        // Completion consumes the signal, so later frames do not find it still set.
        EXPECT_FALSE(s.session().completeCheck);
        EXPECT_EQ(s.SoundsPlayed("gameComplete"), 1);
    }
}

// Each condition is tried alone first, and the previous-level key serves as the sign that
// completion ran: it stays unset until both hold.
TEST(GameControllerCompletion, NeedsBothTheDropsAndTheCutScenesSignal) {
    LevelScene s;
    s.Build();
    s.session().completeCheck = true;  // no drop yet
    s.Run(0.2);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::PrevLevel, 0), 0);
    s.session().completeCheck = false;
    s.session().totalDropNo = 1;  // a drop, no signal yet
    s.Run(0.2);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::PrevLevel, 0), 0);
    s.session().completeCheck = true;
    // One frame is enough once both conditions are met, since the controller checks them in its
    // update.
    s.clock.Step();
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::PrevLevel, 0), 3);
}

TEST(GameControllerCompletion, FreezesTheGameOpensThePanelAndAsksForTheAdAndTheEvent) {
    LevelScene s;
    PlayerPrefs::SetInt(PrefKey::LevelNo, 6);
    s.Build({.levelNumber = 6});
    s.ToPlay();
    // Clears the requests from set-up and the start of play, leaving just those of the completion.
    ClearPluginRequests();
    s.Complete();
    // The whole game stands still from here, so whatever still runs on the complete panel has to
    // use real time.
    EXPECT_EQ(s.world.time().timeScale, 0.0f);
    EXPECT_TRUE(s.pause->completepanel->activeSelf());
    EXPECT_TRUE(s.pause->gameComplete->activeSelf());
    EXPECT_FALSE(s.controller->gameCompleteCorutineCheck);
    EXPECT_EQ(RequestedInterstitials(), std::vector<std::string>{"Level_Complete"});
    // The event name carries the number 6, which both the stored level number and the selected
    // level hold in this test.
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Level_6_Complete"});
    EXPECT_FALSE(s.session().timerStart);
}

TEST(GameControllerCompletion, CountsTheRewardUpInThirtyStepsOfThreeHundredthsOfARealSecondWhileFrozen) {
    LevelScene s;
    s.Build({.rewardCash = 500});
    s.ToPlay();
    // Forgets the sounds played so far, so the 30 counted below belong to the count-up alone.
    s.audio.ClearRecord();
    s.Complete();
    ASSERT_EQ(s.world.time().timeScale, 0.0f);
    const double start = s.clock.now();
    // The first text is taken right after completion and must be 470, the reward less the 30 steps
    // to come.
    std::vector<std::string> shown{s.controller->rewardTxt->text};
    double lastChange = start;
    for (int frame = 0; frame < 120; ++frame) {
        s.clock.Step();
        // Records a text just when it changes, so the list shows each value once and in order,
        // however many frames it stays.
        if (s.controller->rewardTxt->text != shown.back()) {
            shown.push_back(s.controller->rewardTxt->text);
            lastChange = s.clock.now();
        }
    }
    std::vector<std::string> expected;
    // From 470 to 500 there are 31 texts but 30 changes, which is why the sound is expected 30
    // times.
    for (int v = 470; v <= 500; ++v) expected.push_back(std::to_string(v));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(s.SoundsPlayed("cashCountSound"), 30);
    // 30 × 0.03 s = 0.9 s, to the frame; the game time stood still all along.
    EXPECT_NEAR(lastChange - start, 0.9, 1.5 * hrtest::kLevelFrame);
    EXPECT_EQ(s.world.time().timeScale, 0.0f);
    // The coins were credited once, at completion, not by the count-up.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::TotalStars, 0), 500);
}

TEST(GameControllerCompletion, ASecondSignalAfterCompletionCreditsNothingMore) {
    LevelScene s;
    PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, 3);
    s.Build({.levelNumber = 3, .rewardCash = 250});
    s.Complete();
    // Lets the count-up finish before the second signal, so the two completions cannot be
    // confused.
    s.Run(2);
    s.session().completeCheck = true;  // a stray second signal
    s.Run(2);
    // Coins, selected level, unlock count and ad request must all stand as the first completion
    // left them; a repeat would give 500 coins and level 5.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::TotalStars, 0), 250);
    EXPECT_EQ(s.session().selectedLevel, 4);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::TotalLevelsUnlock, 0), 4);
    EXPECT_EQ(RequestedInterstitials().size(), 1u);
    EXPECT_FALSE(s.session().completeCheck);
}

TEST(GameControllerCompletion, CompletingDuringARespawnFinishesBoth) {
    LevelScene s;
    s.Build();
    s.ToPlay();
    s.controller->EnableVehicleControls();
    s.Run(0.5);
    // Starts a respawn whose one-second wait is still open when completion freezes game time.
    s.controller->RestartZone(*s.respawns[0]);
    s.Complete();  // frozen: the respawn's game-time wait stands still, the count-up runs on
    s.Run(2);
    // The frozen wait must not hold up the reward display, nor change the amount credited.
    EXPECT_EQ(s.controller->rewardTxt->text, "500");
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::TotalStars, 0), 500);
}

TEST(GameControllerCountdown, CountsDownInGameTimeFromTheObjectivePanelsCloseAndRatesTheTimeLeft) {
    LevelScene s;
    s.Build({.gameTimer = 46});
    s.Run(10);  // opening cut scene and objective panel: no countdown yet
    EXPECT_FLOAT_EQ(s.controller->timeLeft, 46);
    EXPECT_EQ(s.controller->timerTxt->text, "0:46");
    s.pause->ObjectiveWait_Off();
    EXPECT_TRUE(s.session().timerStart);
    // 46 - 22.5 = 23.5, shown as 0:24, so the display does not cut off the started second.
    s.Run(22.5);
    EXPECT_NEAR(s.controller->timeLeft, 23.5f, 0.05f);
    EXPECT_EQ(s.controller->timerTxt->text, "0:24");
    EXPECT_EQ(s.controller->gameTimer, 46);  // the configured value stays
    s.cutScene().StartLastCutScene();
    // Starting the closing cut scene stops the timer, and its four seconds cost the player
    // nothing.
    EXPECT_FALSE(s.session().timerStart);
    s.Run(4.1);  // the closing cut scene
    EXPECT_NEAR(s.controller->timeLeft, 23.5f, 0.05f);
    s.Complete();
    // 23.5 seconds left rate two stars. The configured 46 would have given three, so this shows
    // that the remaining time is what counts.
    EXPECT_EQ(s.controller->starCount, 2);
}

// The pick-up and the respawns fade the screen out for 2 s of game time; the player cannot play
// then, so the countdown holds until the fade is gone and runs on from the same value.
TEST(GameControllerCountdown, HoldsWhileTheScreenIsFadedOutForThePickUpAndTheRespawns) {
    struct Case {
        const char* name;
        // The step that brings on the fade, run against the fresh scene of each row. The lambdas
        // capture nothing, so they convert to this plain function pointer.
        void (*fade)(LevelScene&);
    };
    const Case cases[] = {
        {"pick-up", [](LevelScene& s) { s.controller->EnableVehicleControls(); }},
        {"hero respawn", [](LevelScene& s) { s.controller->ResetPosition(*s.respawns[0]); }},
        {"vehicle respawn",
         [](LevelScene& s) {
             s.controller->EnableVehicleControls();
             // Waits until the pick-up's own 2-second fade is over, so the fade measured
             // afterwards is that of the respawn.
             s.Run(2.1);
             s.controller->RestartZone(*s.respawns[1]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelScene s;
        s.Build({.gameTimer = 46});
        s.ToPlay();
        s.Run(3);
        c.fade(s);
        // Read after the fade has begun, because the vehicle row lets time pass inside its step.
        const float before = s.controller->timeLeft;
        ASSERT_TRUE(s.pause->fadeInOut->activeSelf());
        s.Run(1.9);
        EXPECT_TRUE(s.pause->fadeInOut->activeSelf());
        EXPECT_FLOAT_EQ(s.controller->timeLeft, before);
        s.Run(0.2);
        ASSERT_FALSE(s.pause->fadeInOut->activeSelf());
        // The fade ends at 2.0 and the check is at 2.1, so the countdown may have run for 0.1
        // seconds plus a frame.
        EXPECT_NEAR(s.controller->timeLeft, before, 0.1f + hrtest::kLevelFrame);
        s.Run(5);
        // Five more seconds must cost five, from the value held before the fade: the hold delays
        // the countdown without losing or adding time.
        EXPECT_NEAR(s.controller->timeLeft, before - 5, 0.1f + hrtest::kLevelFrame);
    }
}

TEST(GameControllerCountdown, HoldsWhileACutSceneOfTheLevelIsShown) {
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing" : "opening");
        LevelScene s;
        s.Build({.gameTimer = 46});
        s.ToPlay();
        s.Run(1);
        CutSceneController& cut = s.cutScene();
        engine::GameObject& shown = closing ? *cut.lastCutScene : *cut.firstCutScene;
        // The timer flag stays set here, as the cut-scene object is switched on directly. The hold
        // must therefore come from the object being shown, not from the flag.
        ASSERT_TRUE(GameController_::timerStart);
        const float before = s.controller->timeLeft;
        shown.SetActive(true);
        s.Run(3);
        EXPECT_FLOAT_EQ(s.controller->timeLeft, before);
        // Hiding the object is enough to let the countdown go on from the held value.
        shown.SetActive(false);
        s.Run(2);
        EXPECT_NEAR(s.controller->timeLeft, before - 2, 0.05f);
    }
}

TEST(GameControllerCountdown, ThePausedCountdownCreepsAtOneHundredthOfTheRealTime) {
    LevelScene s;
    s.Build({.gameTimer = 46});
    s.ToPlay();
    s.pause->PausePanel();
    s.Run(10);
    // Ten real seconds at a time scale of 0.01 are 0.1 game seconds: 46 - 0.1 = 45.9.
    EXPECT_NEAR(s.controller->timeLeft, 45.9f, 0.01f);
}

TEST(GameControllerCountdown, ReachingZeroIsAGameOverOnceAndTheLevelCannotCompleteAfterwards) {
    LevelScene s;
    PlayerPrefs::SetInt(PrefKey::LevelNo, 3);
    s.Build({.levelNumber = 3, .gameTimer = 5});
    s.ToPlay();
    ClearPluginRequests();
    // 4.9 of 5 seconds: not lost yet. The next 0.2 carry the countdown past zero.
    s.Run(4.9);
    EXPECT_FALSE(s.pause->gameOver->activeSelf());
    s.Run(0.2);
    EXPECT_TRUE(s.pause->gameOver->activeSelf());
    EXPECT_TRUE(s.controller->levelLost());
    // The last frame oversteps zero, but the value is held at exactly 0, so the text does not show
    // a negative time.
    EXPECT_EQ(s.controller->timeLeft, 0);
    EXPECT_EQ(s.controller->timerTxt->text, "0:00");
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Level_3_Fail"});
    EXPECT_EQ(RequestedInterstitials(), std::vector<std::string>{"Game_Over"});
    // Unlike completion, running out of time leaves game time at normal speed.
    EXPECT_EQ(s.world.time().timeScale, 1.0f);
    s.Run(3);
    // Three seconds further on there is still one event: a countdown standing at zero must not
    // report the loss again each frame.
    EXPECT_EQ(LoggedEvents().size(), 1u);
    // Both completion conditions are met now, but the lost level wins: no previous level, no coins
    // and no complete panel.
    s.Complete();
    s.Run(1);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::PrevLevel, 0), 0);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::TotalStars, 0), 0);
    EXPECT_FALSE(s.pause->completepanel->activeSelf());
}

TEST(GameControllerInstance, FindsTheControllerWhenTheRegisteredOneIsGone) {
    auto first = std::make_unique<LevelScene>();
    first->Build();
    // Destroys the scene whose controller was registered, so the lookup below cannot rely on that
    // registration and has to find the new one.
    first.reset();
    LevelScene s;
    s.world.BeginBatch();
    auto* controller = s.world.CreateObject("GameController").AddComponent<GameController_>();
    // Set while the batch is still open, so the field is in place before EndBatch closes it.
    controller->isTestMode = true;
    s.world.EndBatch();
    EXPECT_EQ(GameController_::Instance(s.world), controller);
    LevelScene other;
    // The lookup is bound to the world it is given: a world without a controller yields null, even
    // though another world has one.
    EXPECT_EQ(GameController_::Instance(other.world), nullptr);
}

TEST(GameControllerRevive, RevivePanelShowsTheRevivePanel) {
    LevelScene s;
    s.Build();
    s.controller->RevivePanel();
    EXPECT_TRUE(s.pause->watchVideoForRevive->activeSelf());
}

}  // namespace
}  // namespace game
