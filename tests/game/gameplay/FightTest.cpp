// A level's fights: enemies that guard their post, chase and punch the hero; the hero's hit
// points, punches and health bar; the revive offered on the first fall and game over after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/EnemyFighter.h"
#include "game/gameplay/EnemyHealthBar_.h"
#include "game/gameplay/HealthUp_Script.h"
#include "game/gameplay/HeroHealth.h"
#include "game/gameplay/HeroPunch.h"
#include "game/gameplay/HeroRevive.h"
#include "game/gameplay/SoundController.h"
#include "tests/game/gameplay/LevelScene.h"

namespace game {
namespace {

using engine::AudioClip;
using engine::GameObject;
using engine::Vec3;

// One simulated frame at 60 frames a second, in seconds.
constexpr double kFrame = 1.0 / 60;

// A small world with a sound controller, one hero at the origin and as many enemies as a test
// adds. Time moves on just through Tick, and sounds are checked by clip name in the audio system's
// record.
class FightTest : public ::testing::Test {
protected:
    FightTest() : audio(world.AddSystem<engine::AudioSystem>()) {
        auto* sound = world.CreateObject("SoundController").AddComponent<SoundController>();
        // Gives each clip slot a short tone named after its field, which lets Count look up a
        // sound by the field's name.
        for (const auto& field : SoundController::ClipFields())
            sound->*field.field = AudioClip::Sweep(std::string(field.name), AudioClip::Wave::Sine, 440, 440, 0.1f);
        GameObject& h = world.CreateObject("players[0]");
        h.AddComponent<HealthUp_Script>();
        hero = h.AddComponent<HeroHealth>();
        punch = h.AddComponent<HeroPunch>();
        GameObject& bar = world.CreateObject("heroHealthFill");
        fill = bar.AddComponent<engine::Image>();
        hero->healthFill = engine::HandleOf(fill);
        // Counts the hero's falls. The callback captures the fixture, which also owns the world
        // the hero lives in.
        hero->onDeath = [this] { ++falls; };
    }
    // Places an enemy at its post with a health bar as its child. The numbers set here are the
    // ones the tests count with: 10 points a punch, 2 seconds between punches, sight of 8.
    EnemyFighter& Enemy(const std::string& name, Vec3 at) {
        GameObject& e = world.CreateObject(name);
        e.transform().localPosition = at;
        GameObject& bar = world.CreateObject("healthImg", &e.transform());
        e.AddComponent<EnemyHealthBar_>()->healthImg = engine::HandleOf(&bar);
        auto* fighter = e.AddComponent<EnemyFighter>();
        fighter->healthBar = engine::HandleOf(&bar);
        fighter->damage = 10;
        fighter->attackInterval = 2;
        fighter->sightRange = 8;
        return *fighter;
    }
    void Run(double seconds) {
        // The small margin keeps rounding in the summed time from adding a frame: one second is 60
        // ticks, not 61.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) world.Tick(kFrame);
    }
    int Count(const std::string& clip) const {
        int n = 0;
        for (const auto& r : audio.record()) n += r.clip == clip;
        return n;
    }

    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    // Must stay declared after world, since members are initialized in declaration order and this
    // reference comes from a call on world.
    engine::AudioSystem& audio;
    HeroHealth* hero = nullptr;
    HeroPunch* punch = nullptr;
    engine::Image* fill = nullptr;
    int falls = 0;
};

TEST_F(FightTest, AnEnemyChasesTheHeroInSightPunchesOnItsIntervalAndGoesBackToItsPost) {
    EnemyFighter& enemy = Enemy("enemies[0]", {5, 0, 0});
    // At 40 units this enemy is far beyond its sight of 8, so it serves as the control that must
    // not move.
    EnemyFighter& far = Enemy("enemies[1]", {40, 0, 0});
    world.Tick(0);
    Run(1);
    // One second at 2.5 m/s takes the enemy from 5 to about 2.5, below the limit of 3.
    EXPECT_LT(enemy.transform().position().x, 5 - 2.0f) << "walks at 2.5 m/s";
    EXPECT_EQ(hero->hitPoints, 100);
    Run(1.1);  // within reach, and its first interval is up
    // 2.1 seconds have passed, so one 2-second interval is complete: one punch, 100 - 10 = 90, and
    // the bar at 0.9.
    EXPECT_EQ(hero->hitPoints, 90);
    EXPECT_EQ(Count("playerPunchRcv"), 1);
    EXPECT_EQ(Count("playerShoot"), 1);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.9f);
    Run(2);
    // At 4.1 seconds the second interval is complete as well, which makes 80.
    EXPECT_EQ(hero->hitPoints, 80);
    EXPECT_GT(enemy.transform().position().x, 1.0f) << "stops short of the hero";
    EXPECT_EQ(far.transform().position(), (Vec3{40, 0, 0})) << "out of sight, it keeps its post";

    // The hero gets away: past the enemy's sight the enemy walks back and punches no more.
    hero->transform().localPosition = {-20, 0, 0};
    // The enemy stood less than 4 units from its post, so 4 seconds at 2.5 m/s are ample for the
    // way back. The exact comparison requires it to end on the post itself.
    Run(4);
    EXPECT_EQ(enemy.transform().position(), (Vec3{5, 0, 0}));
    EXPECT_EQ(hero->hitPoints, 80);

    // Flying over it, out of reach above, the hero is not hit either.
    hero->transform().localPosition = {5, 6, 0};
    // Six units up is less than the sight range of 8, yet beyond a punch. Four seconds span two
    // intervals, so a reach test that ignored height would show as lost points.
    Run(4);
    EXPECT_EQ(hero->hitPoints, 80);
}

TEST_F(FightTest, TheHerosPunchesLandInFrontAndTheLastTakesTheEnemyOut) {
    EnemyFighter& front = Enemy("enemies[0]", {0, 0, 1.5f});
    EnemyFighter& behind = Enemy("enemies[1]", {0, 0, -1.5f});
    EnemyFighter& above = Enemy("enemies[2]", {0, 3, 1.5f});
    // With no speed the enemies hold their places, so the hero's target depends on position alone:
    // 1.5 ahead, 1.5 behind, or 3 too high.
    for (EnemyFighter* e : {&front, &behind, &above}) e->speed = 0;
    world.Tick(0);
    // The bar is fetched while the enemy is still up, as its scale is read again after the enemy's
    // object has been switched off.
    GameObject& bar = *front.healthBar.Get();
    EXPECT_EQ(punch->Target(), &front);
    punch->Punch();
    // Each punch takes one of three hit points, and the bar's x scale follows as the fraction
    // left: 2/3 here, 0 after the third.
    EXPECT_EQ(front.hitPoints, 2);
    EXPECT_FLOAT_EQ(bar.transform().localScale.x, 2.0f / 3);
    EXPECT_EQ(Count("enemyPunchRcv"), 1);
    EXPECT_EQ(Count("enemyShoot"), 1);
    punch->Punch();
    punch->Punch();
    EXPECT_TRUE(front.dead());
    EXPECT_FALSE(front.gameObject().activeSelf());
    EXPECT_EQ(Count("enemyDeathSound_"), 1);
    EXPECT_FLOAT_EQ(bar.transform().localScale.x, 0);
    // Nothing else is in front within reach: the punches after go nowhere.
    EXPECT_EQ(punch->Target(), nullptr);
    punch->Punch();
    EXPECT_EQ(behind.hitPoints, 3);
    EXPECT_EQ(above.hitPoints, 3);
    // Three punches landed and the fourth hit nobody, so the sound count stays at 3.
    EXPECT_EQ(Count("enemyPunchRcv"), 3);
}

TEST_F(FightTest, TheLastHitPlaysTheDeathSoundOnceAndADeadHeroTakesNoMoreUntilRevived) {
    world.Tick(0);
    hero->TakeHit(60);
    // 100 - 60 leaves 40, and the second 60 would give -20; the hit points stop at 0 and the fall
    // is reported once.
    hero->TakeHit(60);
    EXPECT_TRUE(hero->dead());
    EXPECT_EQ(hero->hitPoints, 0);
    EXPECT_EQ(falls, 1);
    EXPECT_EQ(Count("playerDeathSound_"), 1);
    EXPECT_FLOAT_EQ(fill->fillAmount, 0);
    hero->TakeHit(10);
    EXPECT_EQ(falls, 1);
    // Still 2: the hit on the fallen hero is dropped before it makes a sound.
    EXPECT_EQ(Count("playerPunchRcv"), 2);
    punch->Punch();  // a fallen hero throws no punch
    hero->Revive();
    EXPECT_EQ(hero->hitPoints, 100);
    EXPECT_FLOAT_EQ(fill->fillAmount, 1);
    hero->TakeHit(10);
    EXPECT_EQ(hero->hitPoints, 90);
}

// In a level: the first fall offers the revive panel; a rewarded video that is not watched to
// its end revives nobody; after a revive, the next fall is game over at once.
TEST(HeroReviveInLevel, TheFirstFallOffersTheReviveAndTheNextIsGameOver) {
    hrtest::LevelScene s;
    s.Build();
    auto* revive = s.uiRoot->AddComponent<HeroRevive>();
    revive->controller = engine::HandleOf(s.controller);
    revive->pause = engine::HandleOf(s.pause);
    GameObject& h = *s.heroes[0];
    auto* health = h.AddComponent<HeroHealth>();
    // Wires the hero's death to the revive logic by hand. Both captured components belong to
    // objects of this scene.
    health->onDeath = [revive, health] { revive->OnHeroDown(*health); };
    // Drops the requests made during set-up, so the list checked below holds just the revive
    // video.
    ClearPluginRequests();

    // 100 is the full hit points, so one hit is a fall.
    health->TakeHit(100);
    EXPECT_TRUE(s.pause->watchVideoForRevive->activeSelf());
    EXPECT_FALSE(s.pause->gameOver->activeSelf());
    revive->WatchVideo();
    // Must be an ASSERT: if no video was requested, the back() calls below could read from an
    // empty list.
    ASSERT_EQ(RequestedRewardedVideos(), std::vector<std::string>{"LvlRetryRewarded"});
    // The same callback is called twice with different results. "closed" leaves the hero down and
    // the panel open; "complete" revives and closes it.
    RewardedVideoCallbacks().back()("incentivized_result_closed", "LvlRetryRewarded");
    EXPECT_TRUE(health->dead());
    EXPECT_TRUE(s.pause->watchVideoForRevive->activeSelf());
    RewardedVideoCallbacks().back()("incentivized_result_complete", "LvlRetryRewarded");
    EXPECT_FALSE(health->dead());
    EXPECT_FALSE(s.pause->watchVideoForRevive->activeSelf());

    // The revive was used up by the first fall, so the panel stays hidden and game over opens
    // directly.
    health->TakeHit(100);
    EXPECT_FALSE(s.pause->watchVideoForRevive->activeSelf());
    EXPECT_TRUE(s.pause->gameOver->activeSelf());
}

}  // namespace
}  // namespace game
