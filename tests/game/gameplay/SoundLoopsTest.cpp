// The level's loops on the hero and the vehicles: their rate and volume follow the game state
// every frame and fade in and out, gated like every gameplay effect.
#include <gtest/gtest.h>

#include <string>

#include "game/gameplay/HeroSounds.h"
#include "game/gameplay/VehicleSounds.h"
#include "platform/vehicle/VehicleController.h"
#include "tests/game/gameplay/LevelScene.h"

namespace game {
namespace {

using hrtest::LevelScene;

// Counts starts, not sounding voices: a loop that has run for seconds counts once, and a second
// count means it was restarted.
int Starts(const LevelScene& s, const std::string& clip) {
    int n = 0;
    for (const auto& r : s.audio.record()) n += r.clip == clip;
    return n;
}

// Each row changes a single argument between low and high, so a failure points at the input that
// stopped mattering. Rate and volume must both rise strictly, and the volume must stay within 1.
TEST(SoundLoopLevels, RateAndVolumeRiseWithThrustAndSpeed) {
    struct Case {
        const char* what;
        LoopLevel low, high;
    };
    const Case cases[] = {
        {"jetpack: hovering / full speed", HeroSounds::JetpackLevel(0, 0, 6), HeroSounds::JetpackLevel(6, 0, 6)},
        {"jetpack: level / climbing", HeroSounds::JetpackLevel(3, 0, 6), HeroSounds::JetpackLevel(3, 3, 6)},
        {"wind: slow / fast", HeroSounds::WindLevel(1, 6), HeroSounds::WindLevel(7, 6)},
        {"engine: idle / top speed", VehicleSounds::EngineLevel(0, 20), VehicleSounds::EngineLevel(20, 20)},
        {"engine: reversing counts as speed", VehicleSounds::EngineLevel(0, 20), VehicleSounds::EngineLevel(-5, 20)},
        {"skid: gripping / sliding", VehicleSounds::SkidLevel(2, 0, 10), VehicleSounds::SkidLevel(6, 0, 10)},
        {"skid: easy / hard stop", VehicleSounds::SkidLevel(0, 6, 10), VehicleSounds::SkidLevel(0, 15, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_GT(c.high.pitch, c.low.pitch);
        EXPECT_GT(c.high.volume, c.low.volume);
        EXPECT_LE(c.high.volume, 1.0f);
    }
    // Below their thresholds wind and skid are exactly silent, not just faint. The stop of 15 that
    // is loud at speed 10 in the table gives nothing at speed 1.
    EXPECT_EQ(HeroSounds::WindLevel(0, 6).volume, 0.0f);
    EXPECT_EQ(VehicleSounds::SkidLevel(0.5f, 0, 10).volume, 0.0f);
    EXPECT_EQ(VehicleSounds::SkidLevel(0, 15, 1).volume, 0.0f) << "stopping from a crawl is quiet";
    EXPECT_GT(VehicleSounds::EngineLevel(0, 20).volume, 0.0f) << "an idling engine is heard";
}

// Follows one loop through its life: fade in, steady hover, full thrust, fade out.
TEST(HeroSoundsTest, TheJetpackLoopFadesInAndItsRateFollowsTheFlight) {
    LevelScene s;
    s.Build({.levelNumber = 3});
    s.ToPlay();  // flying, the jetpack open
    auto* sounds = s.hero().AddComponent<HeroSounds>();
    s.Run(0.05);
    ASSERT_TRUE(sounds->jetpack().isPlaying());
    // After 0.05 s the volume may be at most what 0.06 s of fading gives, which leaves a little
    // slack over the time run.
    EXPECT_LE(sounds->jetpack().volume(), SoundLoop::kFadePerSecond * 0.06f) << "fades in, not cut in";
    s.Run(1.0);
    // Taken after a full second, when the fade in is over, so the later rise in volume comes from
    // the flight and not from the fade.
    const float hoverPitch = sounds->jetpack().pitch(), hoverVolume = sounds->jetpack().volume();
    EXPECT_FALSE(sounds->wind().isPlaying()) << "no wind while hovering";
    s.input.RegisterAxis("Vertical");
    s.input.SetAxis("Vertical", 1);
    s.Run(2.0);
    EXPECT_GT(sounds->jetpack().pitch(), hoverPitch + 0.2f);
    EXPECT_GT(sounds->jetpack().volume(), hoverVolume);
    EXPECT_TRUE(sounds->wind().isPlaying());
    EXPECT_EQ(Starts(s, "jetpackLoop"), 1) << "one loop followed, not restarted";
    // The jetpack closed: the loop fades out and stops.
    s.jetPack().opencloseBtnEvent();
    s.Run(0.05);
    // Still sounding 0.05 s after closing shows a fade and not a cut; silence after another 0.5 s
    // bounds how long that fade may take.
    EXPECT_TRUE(sounds->jetpack().isPlaying());
    s.Run(0.5);
    EXPECT_FALSE(sounds->jetpack().isPlaying());
}

// The same flight is run twice. With music off neither loop ever starts; with music on both start
// once and must then die away when the game freezes.
TEST(HeroSoundsTest, MusicOffPlaysNoLoopAndAFrozenGameFadesThemOut) {
    for (bool musicOff : {true, false}) {
        SCOPED_TRACE(musicOff ? "music off" : "frozen");
        LevelScene s;
        s.Build({.levelNumber = 3});
        auto* sounds = s.hero().AddComponent<HeroSounds>();
        // A stored 1 switches music off. It is set before play begins, so the loops never see it
        // on.
        if (musicOff) engine::PlayerPrefs::SetInt("IsMusicOn", 1);
        s.ToPlay();
        s.input.RegisterAxis("Vertical");
        s.input.SetAxis("Vertical", 1);
        s.Run(1.0);
        EXPECT_EQ(sounds->jetpack().isPlaying(), !musicOff);
        // With a time scale of 0 the game clock stands still, so the loops can reach silence only
        // if their fade does not depend on scaled time.
        if (!musicOff) s.world.time().timeScale = 0;
        s.Run(0.5);
        EXPECT_FALSE(sounds->jetpack().isPlaying());
        EXPECT_FALSE(sounds->wind().isPlaying());
        EXPECT_EQ(Starts(s, "jetpackLoop"), musicOff ? 0 : 1);
        EXPECT_EQ(Starts(s, "windLoop"), musicOff ? 0 : 1);
    }
}

// Steps are tied to distance walked on the ground: the same forward input gives none in flight.
TEST(HeroSoundsTest, WalkingTakesAStepEveryStrideAndFlyingNone) {
    LevelScene s;
    s.Build({.levelNumber = 3});
    s.ToPlay();
    auto* sounds = s.hero().AddComponent<HeroSounds>();
    s.input.RegisterAxis("Vertical");
    s.input.SetAxis("Vertical", 1);
    s.Run(1.0);
    EXPECT_EQ(Starts(s, "footstep"), 0) << "flying";
    s.locomotion().ToggleFly();
    s.Run(3.0);  // lands, then walks at walkSpeed 5: ten strides of 1.5 in 3 s, less the landing
    const int steps = Starts(s, "footstep");
    // Six strides of 1.5 take 9 units, or 1.8 s at speed 5, which allows up to 1.2 s of the 3 s
    // for the landing.
    EXPECT_GE(steps, 6);
    EXPECT_LE(steps, 10);
    EXPECT_FALSE(sounds->jetpack().isPlaying());
    s.input.SetAxis("Vertical", 0);
    s.Run(1.0);
    // One more step is allowed for a stride already under way when the input is released.
    EXPECT_LE(Starts(s, "footstep"), steps + 1) << "standing still takes no steps";
}

TEST(VehicleSoundsTest, TheEngineRateFollowsTheSpeedAndEverythingFadesWhenFrozen) {
    LevelScene s;
    s.Build({.levelNumber = 1});  // the ambulance
    s.ToPlay();
    engine::GameObject& vehicle = *s.controller->currentVehicle;
    // The top speed matches the 20 passed to EngineLevel below, so the expected rates are worked
    // out on the same scale.
    vehicle.AddComponent<platform::vehicle::VehicleController>()->topSpeed = 20;
    // Held by the test: the car reads its speed from the body's velocity.
    auto* body = vehicle.GetComponent<engine::Rigidbody>();
    body->isKinematic = true;
    auto* sounds = vehicle.AddComponent<VehicleSounds>();
    sounds->siren = true;
    s.controller->EnableVehicleControls();
    s.Run(1.0);
    ASSERT_TRUE(sounds->engine().isPlaying());
    EXPECT_TRUE(sounds->sirenLoop().isPlaying());
    const float idle = sounds->engine().pitch();
    // The body has no velocity yet, so the engine should sit at its idle rate.
    EXPECT_NEAR(idle, VehicleSounds::EngineLevel(0, 20).pitch, 0.05f);
    body->velocity = vehicle.transform().forward() * 15.0f;
    // A tenth of a second is enough for the rate to reach its new level; it is not eased in
    // slowly.
    s.Run(0.1);
    EXPECT_NEAR(sounds->engine().pitch(), VehicleSounds::EngineLevel(15, 20).pitch, 0.01f);
    // Comparing with EngineLevel alone would pass even if that function were flat, so a real rise
    // over idle is asked for too.
    EXPECT_GT(sounds->engine().pitch(), idle + 0.5f);
    // Frozen (the completion): everything fades out.
    s.world.time().timeScale = 0;
    // The body keeps its velocity of 15 while frozen, so the silence comes from the freeze and not
    // from the car slowing down.
    s.Run(0.5);
    EXPECT_FALSE(sounds->engine().isPlaying());
    EXPECT_FALSE(sounds->sirenLoop().isPlaying());
}

}  // namespace
}  // namespace game
