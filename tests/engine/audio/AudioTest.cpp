/*
 * Checks sources, the audio system and generated clips through the system's list of voices and its
 * record of starts, without listening to any output. The fixture puts one source on one object in
 * a world of its own; its tests start sounds there, move time on with world.Tick and look at which
 * voices remain. Clip generation and the gain and pan arithmetic are also tested directly, mostly
 * without a world.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
protected:
    AudioTest() : audio(world.AddSystem<AudioSystem>()), speaker(world.CreateObject("speaker")) {
        source = speaker.AddComponent<AudioSource>();
    }

    // Declared before audio and speaker, whose initialisers call it; members are built in
    // declaration order.
    World world;
    AudioSystem& audio;
    GameObject& speaker;
    AudioSource* source = nullptr;
    // Half a second long.
    std::shared_ptr<const AudioClip> music =
        AudioClip::Synthesize("music", AudioClip::Wave::Triangle, {{440, 0.25f}, {0, 0.25f}});
    // Lasts 0.1 s, short enough for a couple of small ticks to outlast it.
    std::shared_ptr<const AudioClip> tick = AudioClip::Sweep("tick", AudioClip::Wave::Square, 900, 600, 0.1f);
};

TEST_F(AudioTest, PlayRecordsTheStartAndTheClipEndsAfterItsLengthOfRealTime) {
    source->clip = music;
    source->volume = 0.3f;
    source->Play();
    ASSERT_EQ(audio.record().size(), 1u);
    EXPECT_EQ(audio.record()[0].clip, "music");
    EXPECT_EQ(audio.record()[0].source, "speaker");
    EXPECT_FLOAT_EQ(audio.record()[0].volume, 0.3f);
    EXPECT_TRUE(audio.Played("music"));
    EXPECT_TRUE(source->isPlaying());

    world.time().timeScale = 0;  // sounds run in real time
    world.Tick(0.25);
    EXPECT_TRUE(source->isPlaying());
    // 0.25 + 0.25 reaches the clip's 0.5 s exactly, and a position at the very end already counts
    // as finished.
    world.Tick(0.25);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(audio.voices().empty());
}

TEST_F(AudioTest, ALoopKeepsPlayingAndPlayReplacesTheClipButNotTheOneShots) {
    source->clip = music;
    source->loop = true;
    source->Play();
    // Three seconds in all, six times the clip's length, so the position has to have wrapped to
    // stay below length().
    for (int i = 0; i < 12; ++i) world.Tick(0.25);
    EXPECT_TRUE(source->isPlaying());
    ASSERT_EQ(audio.voices().size(), 1u);
    EXPECT_LT(audio.voices()[0].position, music->length());

    source->PlayOneShot(tick);
    source->PlayOneShot(tick, 0.5f);
    source->Play();  // restarts the loop; the one-shots go on
    // One looping voice and two one-shots; without the replacement the second Play would make it
    // four.
    EXPECT_EQ(audio.voices().size(), 3u);
    EXPECT_EQ(std::count_if(audio.voices().begin(), audio.voices().end(), [](auto& v) { return !v.oneShot; }), 1);
    // The record is in start order: the restarted loop at full volume comes last, and the one-shot
    // scaled by 0.5 just before it.
    EXPECT_FLOAT_EQ(audio.record().back().volume, 1.0f);
    EXPECT_FLOAT_EQ(audio.record()[audio.record().size() - 2].volume, 0.5f);

    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(audio.voices().empty());
}

TEST_F(AudioTest, OneShotsOverlapWithoutCountingAsTheSourcePlaying) {
    source->PlayOneShot(tick);
    world.Tick(0.05);
    source->PlayOneShot(tick);
    EXPECT_EQ(audio.voices().size(), 2u);
    EXPECT_FALSE(source->isPlaying());
    // The first one-shot is now at 0.11 s, past its 0.1 s, while the second is only at 0.06 s.
    world.Tick(0.06);  // the first has ended
    EXPECT_EQ(audio.voices().size(), 1u);
}

TEST_F(AudioTest, AnInactiveOrDestroyedSourceIsSilent) {
    source->clip = music;
    source->loop = true;
    speaker.SetActive(false);
    source->Play();
    source->PlayOneShot(tick);
    // Starts on an inactive object are not even recorded, so the record can be used to tell that
    // nothing was played.
    EXPECT_TRUE(audio.record().empty());

    speaker.SetActive(true);
    source->Play();
    speaker.SetActive(false);  // deactivating stops it
    EXPECT_TRUE(audio.voices().empty());

    speaker.SetActive(true);
    source->Play();
    // The clip loops and would never end by itself, so an empty voice list can only come from the
    // destruction.
    world.Destroy(speaker);
    world.Tick(0.02);
    world.Tick(0.02);
    EXPECT_TRUE(audio.voices().empty());
    audio.ClearRecord();
    EXPECT_FALSE(audio.Played("music"));
}

TEST(AudioClipTest, SynthesisedClipsHaveTheirNotesLengthStayInRangeAndRepeat) {
    auto a = AudioClip::Synthesize("a", AudioClip::Wave::Noise, {{300, 0.1f}, {0, 0.2f}, {500, 0.1f}}, 0.5f, 7);
    auto b = AudioClip::Synthesize("a", AudioClip::Wave::Noise, {{300, 0.1f}, {0, 0.2f}, {500, 0.1f}}, 0.5f, 7);
    // Three notes, each of which may be rounded to whole samples, hence a tolerance of three
    // sample periods.
    EXPECT_NEAR(a->length(), 0.4, 1.0 / AudioClip::kSampleRate * 3);
    // Equal arguments must give equal samples even for noise, so the noise has to be repeatable.
    EXPECT_EQ(a->samples(), b->samples());
    float peak = 0;
    for (float s : a->samples()) peak = std::max(peak, std::fabs(s));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
    // The rest between the notes is silent.
    const size_t restStart = AudioClip::kSampleRate / 10, restEnd = restStart + AudioClip::kSampleRate / 5;
    // The rest covers 0.1 s to 0.3 s. ASSERT stops at the first sample that is not silent instead
    // of reporting thousands.
    for (size_t i = restStart; i < restEnd; ++i) ASSERT_EQ(a->samples()[i], 0.0f) << i;

    auto sweep = AudioClip::Sweep("s", AudioClip::Wave::Sine, 1000, 200, 0.05f);
    EXPECT_EQ(sweep->samples().size(), static_cast<size_t>(0.05f * AudioClip::kSampleRate));
}

}  // namespace

namespace {

TEST_F(AudioTest, EveryStartIsANewVoiceIdInStartOrder) {
    source->clip = music;
    source->Play();
    source->PlayOneShot(tick);
    source->PlayOneShot(tick);
    source->Play();  // a restart is a new voice too
    // Four starts leave three voices, because the second Play replaced the first. That restart has
    // the newest id and is therefore last in the list.
    ASSERT_EQ(audio.voices().size(), 3u);
    std::uint64_t last = 0;
    for (const auto& v : audio.voices()) {
        EXPECT_GT(v.id, last);
        last = v.id;
    }
    EXPECT_FALSE(audio.voices().back().oneShot);
}

}  // namespace

namespace {

// The listener at the origin facing +Z (right is +X): what a source at each place sounds like.
TEST(AudioSpatialTest, PanAndGainFromTheListener) {
    using R = AudioSource::Rolloff;
    struct Case {
        const char* where;
        Vec3 at;
        R rolloff;
        float gain, pan;
    };
    // With distances 2 and 20, inverse gain is 2 / distance, held between them: 2 / 8 = 0.25, and
    // at 500 it stays at 2 / 20 = 0.1. Linear gain falls from 1 to 0: at 11 it is (20 - 11) / (20
    // - 2) = 0.5. Pan is the sideways share of the direction, 4 / sqrt(32) = 0.707 at 45 degrees.
    const Case cases[] = {
        {"ahead, near", {0, 0, 0.5f}, R::Inverse, 1.0f, 0.0f},
        {"ahead at the min distance", {0, 0, 2}, R::Inverse, 1.0f, 0.0f},
        {"right", {4, 0, 0}, R::Inverse, 0.5f, 1.0f},
        {"left", {-4, 0, 0}, R::Inverse, 0.5f, -1.0f},
        {"behind", {0, 0, -8}, R::Inverse, 0.25f, 0.0f},
        {"ahead right at 45 degrees", {4, 0, 4}, R::Inverse, 2 / std::sqrt(32.0f), 0.70710678f},
        {"far beyond max: inverse holds at min / max", {0, 0, 500}, R::Inverse, 0.1f, 0.0f},
        {"linear halfway", {0, 0, 11}, R::Linear, 0.5f, 0.0f},
        {"linear near", {1, 0, 0}, R::Linear, 1.0f, 1.0f},
        {"linear at max", {-20, 0, 0}, R::Linear, 0.0f, -1.0f},
        {"linear far", {0, 0, -300}, R::Linear, 0.0f, 0.0f},
        {"on the listener", {0, 0, 0}, R::Linear, 1.0f, 0.0f},
    };
    AudioSystem::Listener listener;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const auto heard = AudioSystem::Spatialize(listener, c.at, 2, 20, c.rolloff);
        EXPECT_NEAR(heard.gain, c.gain, 1e-5f);
        EXPECT_NEAR(heard.pan, c.pan, 1e-5f);
    }
    // A turned listener: facing -X, its right is +Z, so a source at +Z is on the right.
    World world;
    auto& system = world.AddSystem<AudioSystem>();
    GameObject& camera = world.CreateObject("camera");
    camera.transform().localRotation = Quat::LookRotation({-1, 0, 0}, {0, 1, 0});
    camera.transform().localPosition = {10, 0, 0};
    system.SetListener(camera.transform());
    // Seen from the camera at x = 10 the source is at {0, 0, 3}, fully to the right, and its gain
    // is 2 / 3. Ignoring the listener's position would give a different distance.
    EXPECT_NEAR(AudioSystem::Spatialize(system.listener(), {10, 0, 3}, 2, 20, R::Inverse).pan, 1.0f, 1e-5f);
    EXPECT_NEAR(AudioSystem::Spatialize(system.listener(), {10, 0, 3}, 2, 20, R::Inverse).gain, 2 / 3.0f, 1e-5f);
}

TEST(AudioSpatialTest, EqualPowerPanKeepsTheCentreAtUnityAndThePowerConstant) {
    // 7 lies outside the range -1 to 1 and must still give gains that are not negative and have
    // the same total power.
    for (float pan : {-1.0f, -0.5f, 0.0f, 0.3f, 1.0f, 7.0f}) {
        SCOPED_TRACE(pan);
        const auto g = AudioSystem::EqualPowerPan(pan);
        // The sum is 2 because the centre plays both sides at 1. A sound fully on one side
        // therefore reaches sqrt(2), about 1.414, there.
        EXPECT_NEAR(g.left * g.left + g.right * g.right, 2.0f, 1e-5f);
        EXPECT_GE(g.left, 0.0f);
        EXPECT_GE(g.right, 0.0f);
    }
    EXPECT_EQ(AudioSystem::EqualPowerPan(0).left, 1.0f);
    EXPECT_NEAR(AudioSystem::EqualPowerPan(1).left, 0.0f, 1e-6f);
    EXPECT_NEAR(AudioSystem::EqualPowerPan(-1).right, 0.0f, 1e-6f);
    EXPECT_GT(AudioSystem::EqualPowerPan(0.5f).right, AudioSystem::EqualPowerPan(0.5f).left);
}

}  // namespace

TEST_F(AudioTest, AVoiceFollowsItsSourcesPitchVolumeAndPlaceEveryFrame) {
    source->clip = music;  // 0.5 s
    source->loop = false;
    source->spatial = true;
    source->minDistance = 1;
    source->maxDistance = 100;
    speaker.transform().localPosition = {0, 0, 4};
    source->Play();
    ASSERT_EQ(audio.voices().size(), 1u);
    // At distance 4 with a minimum of 1 the gain is 1 / 4, and straight ahead the left side gets
    // all of it.
    EXPECT_NEAR(audio.voices()[0].gainLeft, 0.25f, 1e-5f);
    // Twice the rate: the clip is over after 0.25 s of real time, not 0.5.
    source->pitch = 2;
    // The move and the new volume come after Play, so the next Tick has to carry them over to the
    // running voice.
    speaker.transform().localPosition = {2, 0, 0};
    source->SetVolume(0.5f);
    world.Tick(0.1);
    ASSERT_EQ(audio.voices().size(), 1u);
    EXPECT_FLOAT_EQ(audio.voices()[0].pitch, 2.0f);
    EXPECT_NEAR(audio.voices()[0].gainLeft, 0.0f, 1e-5f);
    // Distance 2 gives 1 / 2, the volume another 0.5, and a full pan to the right sqrt(2): about
    // 0.354.
    EXPECT_NEAR(audio.voices()[0].gainRight, 0.5f * 0.5f * std::sqrt(2.0f), 1e-5f);
    world.Tick(0.1);
    ASSERT_EQ(audio.voices().size(), 1u);
    // Position counts seconds of the clip, not of real time: two ticks of 0.1 s at pitch 2 make
    // 0.4. The third would reach 0.6, past the end at 0.5.
    EXPECT_NEAR(audio.voices()[0].position, 0.4, 1e-6);
    world.Tick(0.1);
    EXPECT_TRUE(audio.voices().empty());
}
