/*
 * Checks how AudioSource starts and stops voices in AudioSystem, and what samples AudioClip
 * synthesizes. A source's calls show up in two places: the voice list, which holds what is
 * sounding now, and the record, which keeps past starts until it is cleared. World.Tick moves the
 * voices on and drops those that have ended, so the tests choose frame lengths around the clip
 * lengths.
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

    // Must stay declared before audio and speaker: members are initialized in declaration order,
    // and both references are obtained from world.
    World world;
    AudioSystem& audio;
    GameObject& speaker;
    AudioSource* source = nullptr;
    // Half a second long.
    std::shared_ptr<const AudioClip> music =
        AudioClip::Synthesize("music", AudioClip::Wave::Triangle, {{440, 0.25f}, {0, 0.25f}});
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
    // 0.25 + 0.25 is exactly the clip's 0.5 seconds, so a voice that reaches its length counts as
    // ended.
    world.Tick(0.25);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(audio.voices().empty());
}

TEST_F(AudioTest, ALoopKeepsPlayingAndPlayReplacesTheClipButNotTheOneShots) {
    source->clip = music;
    source->loop = true;
    source->Play();
    // Three seconds in all, six times the clip's length, so the position has to wrap to stay below
    // it.
    for (int i = 0; i < 12; ++i) world.Tick(0.25);
    EXPECT_TRUE(source->isPlaying());
    ASSERT_EQ(audio.voices().size(), 1u);
    EXPECT_LT(audio.voices()[0].position, music->length());

    source->PlayOneShot(tick);
    source->PlayOneShot(tick, 0.5f);
    source->Play();  // restarts the loop; the one-shots go on
    // One looping voice and two one-shots. Had Play added a voice instead of replacing the old
    // one, there would be four.
    EXPECT_EQ(audio.voices().size(), 3u);
    EXPECT_EQ(std::count_if(audio.voices().begin(), audio.voices().end(), [](auto& v) { return !v.oneShot; }), 1);
    // The restart is the newest entry, at the source's full volume; the one before it is the
    // second one-shot, scaled by 0.5.
    EXPECT_FLOAT_EQ(audio.record().back().volume, 1.0f);
    EXPECT_FLOAT_EQ(audio.record()[audio.record().size() - 2].volume, 0.5f);

    // Unlike Play, Stop ends the one-shots along with the loop.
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
    // The first tick is now 0.11 seconds old, past its 0.1 second length, while the second is at
    // 0.06.
    world.Tick(0.06);  // the first has ended
    EXPECT_EQ(audio.voices().size(), 1u);
}

TEST_F(AudioTest, AnInactiveOrDestroyedSourceIsSilent) {
    source->clip = music;
    source->loop = true;
    speaker.SetActive(false);
    // Starts asked of an inactive source are dropped, not postponed: they leave no entry in the
    // record.
    source->Play();
    source->PlayOneShot(tick);
    EXPECT_TRUE(audio.record().empty());

    speaker.SetActive(true);
    source->Play();
    speaker.SetActive(false);  // deactivating stops it
    EXPECT_TRUE(audio.voices().empty());

    speaker.SetActive(true);
    source->Play();
    world.Destroy(speaker);
    world.Tick(0.02);
    world.Tick(0.02);
    EXPECT_TRUE(audio.voices().empty());
    audio.ClearRecord();
    // Played answers from the record, so clearing it forgets the earlier starts of music.
    EXPECT_FALSE(audio.Played("music"));
}

TEST(AudioClipTest, SynthesisedClipsHaveTheirNotesLengthStayInRangeAndRepeat) {
    auto a = AudioClip::Synthesize("a", AudioClip::Wave::Noise, {{300, 0.1f}, {0, 0.2f}, {500, 0.1f}}, 0.5f, 7);
    auto b = AudioClip::Synthesize("a", AudioClip::Wave::Noise, {{300, 0.1f}, {0, 0.2f}, {500, 0.1f}}, 0.5f, 7);
    // The tolerance is three sample lengths, which leaves room for each of the three notes to be
    // rounded to whole samples.
    EXPECT_NEAR(a->length(), 0.4, 1.0 / AudioClip::kSampleRate * 3);
    EXPECT_EQ(a->samples(), b->samples());
    float peak = 0;
    for (float s : a->samples()) peak = std::max(peak, std::fabs(s));
    // Guards against a silent clip, which would pass the range and equality checks.
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
    // The rest between the notes is silent.
    const size_t restStart = AudioClip::kSampleRate / 10, restEnd = restStart + AudioClip::kSampleRate / 5;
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
    // The first music voice was replaced, leaving tick, tick and the restarted music. The restart
    // comes last because it took a new id instead of keeping its old place.
    ASSERT_EQ(audio.voices().size(), 3u);
    // Starting from 0 also requires the first id to be above 0.
    std::uint64_t last = 0;
    for (const auto& v : audio.voices()) {
        EXPECT_GT(v.id, last);
        last = v.id;
    }
    EXPECT_FALSE(audio.voices().back().oneShot);
}

}  // namespace
