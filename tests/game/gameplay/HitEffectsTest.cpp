// The hero's and enemies' hit components, the laser bolt, the dissolving sprite and the glass
// pane's hit detector.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/SpriteRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/DissolveSprite.h"
#include "game/gameplay/EnemyHealthBar_.h"
#include "game/gameplay/HealthUp_Script.h"
#include "game/gameplay/SoundController.h"
#include "game/gameplay/brokenGlassVR.h"
#include "game/gameplay/hitDetect.h"
#include "game/gameplay/laserMove.h"

namespace game {
namespace {

using engine::AudioClip;
using engine::GameObject;
using engine::PlayerPrefs;
using engine::Vec3;

// One rendered frame at sixty per second. The expectations turn speeds into frame counts through
// it: 30 frames are half a second.
constexpr double kFrame = 1.0 / 60;

// Shared setup for all tests here: a world with an audio system whose record of played clips is
// the evidence for what was heard. Components take effect only once the test ticks the world or
// calls them directly.
class HitEffectsTest : public ::testing::Test {
protected:
    // A reference member has to be bound here, and this works because world is declared above
    // audio and so is constructed first.
    HitEffectsTest() : audio(world.AddSystem<engine::AudioSystem>()) {}

    // Gives each clip field a short tone named after the field, so a name in the audio record
    // tells which field was played. Whether a test calls this before or after the first tick
    // decides if the hit components find the controller.
    SoundController& MakeSound() {
        auto* sound = world.CreateObject("SoundController").AddComponent<SoundController>();
        for (const auto& field : SoundController::ClipFields())
            sound->*field.field = AudioClip::Sweep(std::string(field.name), AudioClip::Wave::Sine, 440, 440, 0.1f);
        return *sound;
    }
    // Keeps the order of the record, so comparing with a list checks the sequence of clips as well
    // as their names.
    std::vector<std::string> Played() const {
        std::vector<std::string> out;
        for (const auto& r : audio.record()) out.push_back(r.clip);
        return out;
    }
    void Frames(int n, double seconds = kFrame) {
        for (int i = 0; i < n; ++i) world.Tick(seconds);
    }

    // Declared before the world and therefore destroyed after it, so components torn down with the
    // world still run inside this preference scope.
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    engine::AudioSystem& audio;
};

// ---------------------------------------------------------------- hero and enemy sounds

TEST_F(HitEffectsTest, HitOperationsPlayTheirEffectsTogetherThroughTheControllerFoundAtStart) {
    // The call receives the object and looks the component up itself, which lets one table drive
    // both hero and enemy methods.
    struct Case {
        const char* name;
        std::function<void(GameObject&)> call;
        std::vector<std::string> clips;
    };
    // A punch expects two clips in this order, a death just one.
    const Case cases[] = {
        {"OnPlayerDeathSound", [](GameObject& o) { o.GetComponent<HealthUp_Script>()->OnPlayerDeathSound(); },
         {"playerDeathSound_"}},
        {"OnPlayerPunchRcvSound", [](GameObject& o) { o.GetComponent<HealthUp_Script>()->OnPlayerPunchRcvSound(); },
         {"playerPunchRcv", "playerShoot"}},
        {"EnemyDeathSound", [](GameObject& o) { o.GetComponent<EnemyHealthBar_>()->EnemyDeathSound(); },
         {"enemyDeathSound_"}},
        {"EnemyPunchRcvSound", [](GameObject& o) { o.GetComponent<EnemyHealthBar_>()->EnemyPunchRcvSound(); },
         {"enemyPunchRcv", "enemyShoot"}},
    };
    SoundController& sound = MakeSound();
    auto& hero = world.CreateObject("hero");
    hero.AddComponent<HealthUp_Script>();
    auto& enemy = world.CreateObject("enemy");
    enemy.AddComponent<EnemyHealthBar_>();
    // Runs the start steps without letting time pass. The controller has to exist by now, because
    // this is when both components look for it.
    world.Tick(0);
    EXPECT_EQ(hero.GetComponent<HealthUp_Script>()->soundController.Get(), &sound);
    EXPECT_EQ(enemy.GetComponent<EnemyHealthBar_>()->soundController.Get(), &sound);

    for (const Case& c : cases) {
        // The row's name picks the target: EnemyDeathSound goes to the enemy, OnPlayerDeathSound
        // to the hero. A new row has to keep that prefix rule, or its call looks for a component
        // the object lacks.
        GameObject& target = std::string(c.name).starts_with("Enemy") ? enemy : hero;
        // Zero is the value under which the clips are expected to play; one, further down,
        // silences them.
        PlayerPrefs::SetInt(PrefKey::IsMusicOn, 0);
        audio.ClearRecord();
        c.call(target);
        EXPECT_EQ(Played(), c.clips) << c.name;
        // Equal times show that the two punch clips start together and not one after the other.
        // With an empty record the loop body is skipped, so the first element is not read.
        for (const auto& r : audio.record()) EXPECT_EQ(r.realTime, audio.record()[0].realTime) << c.name;

        PlayerPrefs::SetInt(PrefKey::IsMusicOn, 1);  // the controller's gate applies
        // Without this the clips of the first half would still be in the record and the emptiness
        // check would fail.
        audio.ClearRecord();
        c.call(target);
        EXPECT_TRUE(audio.record().empty()) << c.name << " with music off";
    }
}

// Covers the null case of the controller reference: all four sound methods have to return quietly
// when the lookup at start found nothing.
TEST_F(HitEffectsTest, WithoutASoundControllerTheHitSoundsAreSkipped) {
    auto& hero = world.CreateObject("hero");
    auto* health = hero.AddComponent<HealthUp_Script>();
    auto* bar = world.CreateObject("enemy").AddComponent<EnemyHealthBar_>();
    world.Tick(0);
    MakeSound();  // too late: each looked when it started
    health->OnPlayerDeathSound();
    health->OnPlayerPunchRcvSound();
    bar->EnemyDeathSound();
    bar->EnemyPunchRcvSound();
    EXPECT_TRUE(audio.record().empty());
}

// The contact handler is called directly, so the outcome depends on the tag alone and not on
// shapes or movement.
TEST_F(HitEffectsTest, TheHeroRemovesHealthAndSwordPickUpsItTouchesAndNothingElse) {
    auto& hero = world.CreateObject("hero");
    hero.AddComponent<HealthUp_Script>();
    auto& bystander = world.CreateObject("bystander");
    world.Tick(0);
    // The collider state is a separate column because the two removable kinds differ in the moment
    // between contact and removal.
    struct Case {
        const char* tag;
        bool removed;
        bool colliderOff;  // right after the contact, before the removal
    };
    // Health_ keeps its collider until it is gone, while PikSword switches it off within the
    // contact call. The row health_ shows that the tag comparison is case-sensitive.
    const Case cases[] = {{"Health_", true, false},
                          {"PikSword", true, true},
                          {"Untagged", false, false},
                          {"health_", false, false},
                          {"Player", false, false}};
    for (const Case& c : cases) {
        auto& pickUp = world.CreateObject("pickUp");
        pickUp.tag = c.tag;
        pickUp.transform().localPosition = {1, 2, 3};
        auto* box = pickUp.AddComponent<engine::BoxCollider>();
        auto& child = world.CreateObject("glow", &pickUp.transform());
        // Taken before the contact, since the plain references dangle once the objects are
        // removed. A handle turns false instead, which is what the checks after the tick read.
        engine::Handle<GameObject> pickUpHandle(&pickUp), childHandle(&child);
        const Vec3 heroAt = hero.transform().localPosition;

        hero.GetComponent<HealthUp_Script>()->OnCollisionEnter(pickUp);
        EXPECT_EQ(box->enabled(), !c.colliderOff) << c.tag;
        // The removal is checked one frame later; the collider check above has to come before it,
        // while box still points to a live component.
        world.Tick(kFrame);
        EXPECT_EQ(!pickUpHandle, c.removed) << c.tag;
        EXPECT_EQ(!childHandle, c.removed) << c.tag << ": the pick-up goes with its children";
        EXPECT_TRUE(hero.activeSelf());
        EXPECT_EQ(hero.transform().localPosition, heroAt);
        EXPECT_EQ(world.FindAllByName("bystander").size(), 1u);
        // Pick-ups that were left alone are cleared by hand, so each row starts with only the hero
        // and the bystander.
        if (pickUpHandle) world.Destroy(pickUp);
        world.Tick(0);
    }
    EXPECT_TRUE(audio.record().empty()) << "a pick-up plays nothing";
    EXPECT_TRUE(bystander.activeSelf());
}

// ---------------------------------------------------------------- laser bolt

class LaserTest : public HitEffectsTest {
protected:
    // The hero stands 5 units along x from the bolt. At the 10 units a second these tests expect,
    // that is half a second, or 30 frames of a sixth of a unit.
    LaserTest() {
        hero.transform().localPosition = {5, 0, 0};
        bolt.transform().localPosition = {0, 0, 0};
        laser = bolt.AddComponent<laserMove>();
        laser->_player = engine::Handle<GameObject>(&hero);
    }
    // The hook is static and outlives the test. One test stores a lambda that refers to a local
    // variable, so leaving it set would let a later bolt call into a dead stack frame.
    ~LaserTest() override { laserMove::spaceKeyPressed = nullptr; }
    float DistanceToHero() const { return Vec3::Distance(bolt.transform().position(), hero.transform().position()); }

    GameObject& hero = world.CreateObject("hero");
    GameObject& bolt = world.CreateObject("bolt");
    laserMove* laser = nullptr;
};

TEST_F(LaserTest, ABoltFiredFiveUnitsAwayArrivesAfterHalfASecondOfRealTimeEvenAtTimeScaleOnePercent) {
    // If the bolt used game time, 30 frames would count as 0.005 s and move it only 0.05 units.
    world.time().timeScale = 0.01f;
    world.Tick(kFrame);
    laser->Shoot();
    Frames(29);
    // 29 frames cover about 4.83 units, leaving 0.17, which is clear of the 0.1 limit.
    EXPECT_GT(DistanceToHero(), 0.1f) << "not there after 29 frames";
    EXPECT_NEAR(bolt.transform().position().y, 0, 1e-6) << "straight at the target";
    Frames(1);
    EXPECT_LT(DistanceToHero(), 1e-4f) << "there after 30 frames, 0.5 s of real time";
    // Thirty additions of a sixth can end a rounding error short of 5, so exact equality is asked
    // for only after one more frame.
    Frames(1);
    EXPECT_EQ(bolt.transform().position(), hero.transform().position()) << "it lands exactly on the target";
    Frames(10);
    EXPECT_EQ(bolt.transform().position(), hero.transform().position());
    EXPECT_TRUE(laser->_shoot) << "it stays on the target until it hits something";
}

// Moves the target in mid-flight: a bolt that had stored its direction or goal at the shot would
// miss the new place.
TEST_F(LaserTest, ABoltFollowsItsTargetsCurrentPosition) {
    world.Tick(kFrame);
    laser->Shoot();
    Frames(15);  // half-way
    hero.transform().localPosition = {2.5f, 4, 0};  // now 4 units away, straight up
    // The bolt has made 2.5 units, so 4 more need 24 frames. After 23 it is still 0.17 away; the
    // two that follow include one spare for rounding.
    Frames(23);
    EXPECT_GT(DistanceToHero(), 0.1f);
    Frames(2);
    EXPECT_EQ(bolt.transform().position(), hero.transform().position());
}

TEST_F(LaserTest, UntilShotAndFromTheFrameAfterACollisionTheBoltSitsAtItsStart) {
    // Set before the first tick, because the bolt records its start position then and returns to
    // it later.
    bolt.transform().localPosition = {0, 1, 0};
    world.Tick(kFrame);
    EXPECT_EQ(laser->_originalPosition, (Vec3{0, 1, 0}));
    bolt.transform().localPosition = {3, 3, 3};  // knocked away while waiting
    Frames(1);
    EXPECT_EQ(bolt.transform().position(), (Vec3{0, 1, 0}));

    laser->Shoot();
    // Six frames make about one unit of flight, enough to tell the position from the start.
    Frames(6);
    const Vec3 inFlight = bolt.transform().position();
    EXPECT_NE(inFlight, (Vec3{0, 1, 0}));
    // The collision only clears the flag. The next update, seeing it cleared, puts the bolt back.
    laser->OnCollisionEnter(hero);
    EXPECT_FALSE(laser->_shoot);
    EXPECT_EQ(bolt.transform().position(), inFlight) << "it jumps back on the next frame";
    Frames(1);
    EXPECT_EQ(bolt.transform().position(), (Vec3{0, 1, 0}));
}

TEST_F(LaserTest, TheSpaceKeyShootsTheBolt) {
    bool spaceDown = false;
    // Replaces the keyboard for the test. The lambda reads spaceDown by reference, so the test can
    // press and release between frames.
    laserMove::spaceKeyPressed = [&] { return spaceDown; };
    world.Tick(kFrame);
    Frames(5);
    EXPECT_FALSE(laser->_shoot);
    spaceDown = true;
    Frames(1);
    // One frame of the key is enough; after it the flag keeps the bolt flying.
    spaceDown = false;
    EXPECT_TRUE(laser->_shoot);
    // One frame of travel leaves 5 - 0.167, about 4.83 units.
    EXPECT_NEAR(DistanceToHero(), 5 - 10 * kFrame, 1e-4) << "it moves on the frame of the press";
}

// ---------------------------------------------------------------- dissolving sprite

class DissolveTest : public HitEffectsTest {
protected:
    // Both renderers start with the same material, so the tests can tell whether dissolving one
    // sprite touches the other.
    DissolveTest() {
        renderer = sprite.AddComponent<engine::SpriteRenderer>();
        renderer->SetSharedMaterials({shared});
        other->SetSharedMaterials({shared});
        dissolve = sprite.AddComponent<DissolveSprite>();
    }
    // The fallback of -1 lies outside the 0 to 1 range of the cutoff, so a missing property cannot
    // pass for a cutoff of zero.
    float Cutoff() const { return renderer->sharedMaterial()->GetFloat("_Cutoff", -1); }

    std::shared_ptr<engine::Material> shared = std::make_shared<engine::Material>("Dissolve");
    GameObject& sprite = world.CreateObject("sprite");
    engine::SpriteRenderer* renderer = nullptr;
    engine::SpriteRenderer* other = world.CreateObject("other").AddComponent<engine::SpriteRenderer>();
    DissolveSprite* dissolve = nullptr;
};

// The expected curve is (sin((7.85 + t) * 0.6) + 1) / 2. At t = 0 the angle is 4.71, just short of
// 3π/2, which gives about 0.0000014 and not exactly zero.
TEST_F(DissolveTest, TheCutoffStartsNearZeroAndReachesOneAboutFivePointTwoSecondsLater) {
    world.Tick(kFrame);
    EXPECT_EQ(dissolve->spriteRenderer.Get(), renderer);
    EXPECT_NEAR(Cutoff(), 0.0000014, 2e-7);
    double peak = 0, peakAt = 0;
    // Eight seconds hold one peak only: the sine rises for π / 0.6, about 5.24 s, and would next
    // peak near 15.7 s.
    for (int frame = 1; frame <= 8 * 60; ++frame) {
        world.Tick(kFrame);
        if (Cutoff() > peak) {
            peak = Cutoff();
            peakAt = frame * kFrame;
        }
    }
    EXPECT_GT(peak, 0.99999);
    // The tolerance is three frames, since the curve is almost flat around its peak.
    EXPECT_NEAR(peakAt, 3.14159 / 0.6, 0.05);
    EXPECT_FALSE(shared->HasProperty("_Cutoff")) << "the sprite dissolves its own material, not the shared one";
    EXPECT_FALSE(other->sharedMaterial()->HasProperty("_Cutoff"));
}

TEST_F(DissolveTest, TheCutoffFollowsGameTimeAndAnotherSpeedChangesThePeriod) {
    // Has to be set before the first tick, so that the component starts with this speed.
    dissolve->speed = 1.2f;
    world.time().timeScale = 0;
    world.Tick(kFrame);
    EXPECT_NEAR(Cutoff(), 0.0000014, 2e-7) << "every speed starts at the same phase";
    Frames(60);
    EXPECT_NEAR(Cutoff(), 0.0000014, 2e-7) << "frozen while the game is";
    world.time().timeScale = 1;
    Frames(158);  // the 158th frame shows 157 frames of game time, π / 1.2 s: the peak
    EXPECT_GT(Cutoff(), 0.9999);
    // With the 157 frames before, this makes 314 frames or 5.23 s, so the cutoff is back at its
    // low point.
    Frames(157);  // a whole period of 2π / 1.2 s
    EXPECT_LT(Cutoff(), 0.0001);
}

// One object has a renderer without a material and the other no renderer at all; both end in the
// same message.
TEST_F(DissolveTest, ASpriteWithoutAMaterialOrASpeedOfZeroIsLoggedAndDoesNotBreak) {
    engine::ScopedLogCapture log;
    auto& bare = world.CreateObject("bare");
    bare.AddComponent<engine::SpriteRenderer>();
    bare.AddComponent<DissolveSprite>();
    auto& none = world.CreateObject("none");
    none.AddComponent<DissolveSprite>();
    dissolve->speed = 0;
    // Three frames with a count of one show that the problem is reported once and not on each
    // update.
    Frames(3);
    EXPECT_EQ(log.Count("DissolveSprite: bare has no sprite renderer with a material"), 1);
    EXPECT_EQ(log.Count("DissolveSprite: none has no sprite renderer with a material"), 1);
    EXPECT_EQ(log.Count("DissolveSprite: sprite has speed 0"), 1);
    EXPECT_FLOAT_EQ(dissolve->speed, 0.6f);
    EXPECT_TRUE(std::isfinite(Cutoff()));
    // A speed of zero is replaced by 0.6. The third frame shows two frames of game time, about
    // 0.000078, which the tolerance separates from the starting value.
    EXPECT_NEAR(Cutoff(), (std::sin((7.85 + 2 * kFrame) * 0.6) + 1) * 0.5, 1e-5);
}

// ---------------------------------------------------------------- cracked glass

TEST_F(HitEffectsTest, AnyCollisionOfThePaneCracksTheNearestEffectOnItOrItsParents) {
    // The chain is outer, effect, pane, with the detector at the bottom. No frame is ticked here,
    // so the values change only through the calls below.
    auto& outer = world.CreateObject("outer");
    auto* outerGlass = outer.AddComponent<brokenGlassVR>();
    auto& effect = world.CreateObject("effect", &outer.transform());
    auto* glass = effect.AddComponent<brokenGlassVR>();
    auto& pane = world.CreateObject("pane", &effect.transform());
    auto* detector = pane.AddComponent<hitDetect>();
    auto& ball = world.CreateObject("ball");

    detector->OnCollisionEnter(ball);
    EXPECT_FLOAT_EQ(glass->_distortion, 128);
    EXPECT_TRUE(glass->_cracked);
    EXPECT_FLOAT_EQ(outerGlass->_distortion, 0) << "only the nearest effect";
    EXPECT_FALSE(outerGlass->_cracked);

    // Sets up a half-healed pane by hand. The next hit has to set 128 again, not add to the 40.
    glass->_distortion = 40;  // healing
    glass->_cracked = true;
    detector->OnCollisionEnter(ball);
    EXPECT_FLOAT_EQ(glass->_distortion, 128) << "a later hit cracks it afresh";

    // Added after two hits, so finding it shows that the search runs at each hit and begins with
    // the detector's own object.
    auto* onPane = pane.AddComponent<brokenGlassVR>();
    detector->OnCollisionEnter(ball);
    EXPECT_TRUE(onPane->_cracked) << "the pane's own effect comes first";

    auto& loose = world.CreateObject("loose");
    loose.AddComponent<hitDetect>()->OnCollisionEnter(ball);  // no effect anywhere: nothing happens
    // Still the three effects made above: a hit without an effect in reach does not create one.
    EXPECT_EQ(world.FindObjectsOfType<brokenGlassVR>().size(), 3u);
}

}  // namespace
}  // namespace game
