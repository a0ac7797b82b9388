/*
 * Drives the mixer from a real World and AudioSystem: a tick moves the system's voices on, Sync
 * passes the voice list and the unscaled time to the mixer, and Mix pulls frames as an output
 * device would. Ticks and pulls advance separately, which lets the tests stage a late start, a
 * lagging device or a sound the device finishes first. Ramp clips carry the sample's index in its
 * value, so the output shows which part of a clip was read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio_output/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Samples in one second, so kRate / 10 is a clip of 0.1 s.
constexpr int kRate = AudioMixer::kSampleRate;

std::shared_ptr<const AudioClip> Constant(const char* name, float value, int samples) {
    return std::make_shared<AudioClip>(name, std::vector<float>(static_cast<size_t>(samples), value));
}

// Sample i of a ramp of n samples: every sample tells where in the clip it came from.
float RampAt(int i, int n) { return static_cast<float>(i + 1) / static_cast<float>(n + 1); }

// Values run from 1/(n+1) to n/(n+1), for 100 samples 1/101 to 100/101. Neither 0 nor 1 occurs, so
// a ramp sample can't be mistaken for silence or for clipping.
std::shared_ptr<const AudioClip> Ramp(const char* name, int samples) {
    std::vector<float> s(static_cast<size_t>(samples));
    for (int i = 0; i < samples; ++i) s[static_cast<size_t>(i)] = RampAt(i, samples);
    return std::make_shared<AudioClip>(name, std::move(s));
}

class AudioMixerTest : public ::testing::Test {
protected:
    AudioMixerTest() : audio(world.AddSystem<AudioSystem>()) {
        music = world.CreateObject("music").AddComponent<AudioSource>();
        effects = world.CreateObject("effects").AddComponent<AudioSource>();
    }

    void Sync() { mixer.Sync(audio.voices(), world.time().unscaledTime); }

    std::vector<float> Pull(int frames) {
        // -7 lies outside the range of -1 to 1 that the mix is clipped to, so an untouched sample
        // can't pass for output.
        std::vector<float> out(static_cast<size_t>(frames), -7.0f);  // Mix must overwrite every sample
        mixer.Mix(out.data(), frames);
        return out;
    }

    // Must stay declared before audio: members are initialised in declaration order, and audio is
    // bound to a system that world creates.
    World world;
    AudioSystem& audio;
    AudioSource* music = nullptr;
    AudioSource* effects = nullptr;
    AudioMixer mixer;
};

TEST_F(AudioMixerTest, NothingPlayingIsSilence) {
    Sync();
    for (float s : Pull(256)) ASSERT_EQ(s, 0.0f);
    // Silent frames count as mixed too.
    EXPECT_EQ(mixer.framesMixed(), 256);
}

TEST_F(AudioMixerTest, EachVoiceAtItsVolumeAndTheWholeAtTheMasterVolume) {
    // The expected level is 0.5 × source volume × one-shot scale × master; the third row gives 0.5
    // × 0.5 × 0.5 × 1 = 0.125.
    struct Case {
        float sourceVolume, oneShotScale, master, expected;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 0.5f},
        {0.4f, 1.0f, 1.0f, 0.2f},
        {0.5f, 0.5f, 1.0f, 0.125f},
        {1.0f, 1.0f, 0.5f, 0.25f},
        {0.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.sourceVolume << " scale " << c.oneShotScale << " master " << c.master);
        // A new mixer for each case, so nothing carries over from the last one, such as a gain
        // still ramping.
        AudioMixer fresh;
        // No tick runs between the cases, so without this the previous one-shot would still be
        // listed and add to the sum.
        effects->Stop();
        effects->volume = c.sourceVolume;
        effects->PlayOneShot(Constant("half", 0.5f, 400), c.oneShotScale);
        fresh.SetMasterVolume(c.master);
        fresh.Sync(audio.voices(), world.time().unscaledTime);
        std::vector<float> out(100);
        fresh.Mix(out.data(), 100);
        for (float s : out) ASSERT_FLOAT_EQ(s, c.expected);
    }
}

TEST_F(AudioMixerTest, OverlappingSoundsAddUpAndTheSumIsClipped) {
    music->clip = Constant("music", 0.3f, kRate);
    music->loop = true;
    music->Play();
    effects->PlayOneShot(Constant("click", 0.25f, 100));
    Sync();
    std::vector<float> out = Pull(150);
    EXPECT_FLOAT_EQ(out[0], 0.55f);
    EXPECT_FLOAT_EQ(out[99], 0.55f);
    EXPECT_FLOAT_EQ(out[100], 0.3f);  // the click is over, the music goes on
    EXPECT_FLOAT_EQ(out[149], 0.3f);

    for (int i = 0; i < 3; ++i) effects->PlayOneShot(Constant("boom", 0.5f, 100));
    Sync();
    out = Pull(10);
    EXPECT_FLOAT_EQ(out[0], 1.0f);  // 0.3 + 3 × 0.5, held at full scale
    effects->Stop();
    music->volume = 1;
    music->clip = Constant("low", -0.8f, kRate);
    music->Play();
    effects->PlayOneShot(Constant("low2", -0.8f, 100));
    Sync();
    // -0.8 twice is -1.6, held at negative full scale.
    EXPECT_FLOAT_EQ(Pull(1)[0], -1.0f);
}

TEST_F(AudioMixerTest, ALoopWrapsToItsStartAndAOneShotEndsWithItsClip) {
    music->clip = Ramp("loop", 100);
    music->loop = true;
    music->Play();
    effects->PlayOneShot(Ramp("once", 30), 0.5f);
    Sync();
    EXPECT_EQ(mixer.voiceCount(), 2);
    // One pull of 250 frames crosses the 100-sample loop's end twice, so the wrap has to happen
    // inside a single Mix.
    std::vector<float> out = Pull(250);
    for (int i = 0; i < 250; ++i) {
        const float loop = RampAt(i % 100, 100);
        const float once = i < 30 ? 0.5f * RampAt(i, 30) : 0.0f;
        ASSERT_FLOAT_EQ(out[static_cast<size_t>(i)], loop + once) << i;
    }
    // No Sync came in between: the mixer drops a one-shot by itself once its clip is used up.
    EXPECT_EQ(mixer.voiceCount(), 1);
}

TEST_F(AudioMixerTest, AVoiceFirstSeenLateStartsWhereTheSystemSaysItIs) {
    music->clip = Ramp("late", kRate);  // one second
    music->Play();
    world.Tick(0.1);  // the system moved it on before the mixer heard of it
    ASSERT_EQ(audio.voices().size(), 1u);
    Sync();
    EXPECT_FLOAT_EQ(Pull(1)[0], RampAt(kRate / 10, kRate));
}

TEST_F(AudioMixerTest, AStoppedSoundFallsSilentAtTheNextSync) {
    // Two seconds long, so the silence checked below can't come from the clip running out.
    music->clip = Constant("long", 0.5f, kRate * 2);
    music->Play();
    Sync();
    EXPECT_FLOAT_EQ(Pull(10)[9], 0.5f);
    music->Stop();
    Sync();
    for (float s : Pull(100)) ASSERT_EQ(s, 0.0f);
    EXPECT_EQ(mixer.voiceCount(), 0);

    music->Play();
    Sync();
    music->gameObject().SetActive(false);  // a disabled source stops too
    Sync();
    for (float s : Pull(100)) ASSERT_EQ(s, 0.0f);

    // However short the sound, and however near its end.
    effects->PlayOneShot(Constant("click", 0.5f, 100));
    Sync();
    Pull(90);
    // Ten frames of the click are left. A voice that leaves the list through Stop must lose them,
    // unlike one that leaves by reaching its end, whose tail plays on.
    effects->Stop();
    Sync();
    for (float s : Pull(10)) ASSERT_EQ(s, 0.0f);
}

TEST_F(AudioMixerTest, TheDeviceLaggingBehindTheFramesStillPlaysATailToItsEnd) {
    const int length = kRate / 10;  // 0.1 s
    effects->PlayOneShot(Ramp("tail", length));
    Sync();
    // The device has now played 0.05 s, while the two ticks below take the system to 0.12 s, past
    // the clip's 0.1 s.
    std::vector<float> head = Pull(length / 2);
    world.Tick(0.06);
    Sync();
    world.Tick(0.06);  // the system is past the end and lets go of it
    ASSERT_TRUE(audio.voices().empty());
    Sync();
    std::vector<float> tail = Pull(length);
    // The tail resumes at the very sample where the head stopped, with nothing skipped to catch up
    // with the system.
    for (int i = 0; i < length - length / 2; ++i)
        ASSERT_FLOAT_EQ(tail[static_cast<size_t>(i)], RampAt(length / 2 + i, length)) << i;
    for (int i = length - length / 2; i < length; ++i) ASSERT_EQ(tail[static_cast<size_t>(i)], 0.0f) << i;
    Sync();
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST_F(AudioMixerTest, ASoundTheDeviceFinishedIsNotStartedAgainWhileTheSystemStillListsIt) {
    effects->PlayOneShot(Constant("short", 0.5f, 50));
    Sync();
    // 100 frames use up the 50-sample clip. The mixer has to remember that this voice is done, or
    // the next Sync would take the listed voice for a new one.
    Pull(100);
    Sync();  // no frame ran: the system still lists it at position 0
    ASSERT_EQ(audio.voices().size(), 1u);
    for (float s : Pull(100)) ASSERT_EQ(s, 0.0f);
}

// Source and clip are the same for both starts, so that pair alone can't identify a voice. The
// first has 500 samples left when the second begins: frames 0 to 499 hold 0.25 + 0.25, the rest
// 0.25.
TEST_F(AudioMixerTest, TwoStartsOfOneClipOnOneSourceAreTwoVoices) {
    auto click = Constant("click", 0.25f, 1000);
    effects->PlayOneShot(click);
    Sync();
    Pull(500);
    effects->PlayOneShot(click);
    Sync();
    std::vector<float> out = Pull(1000);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[499], 0.5f);
    EXPECT_FLOAT_EQ(out[500], 0.25f);
    EXPECT_FLOAT_EQ(out[999], 0.25f);
}

}  // namespace

TEST_F(AudioMixerTest, StereoPansEachVoiceAndAPitchReadsTheClipFaster) {
    effects->panStereo = 1;  // all right
    effects->PlayOneShot(Constant("right", 0.25f, 4000));
    music->clip = Ramp("ramp", 1000);
    music->pitch = 2;
    music->volume = 1;
    music->Play();
    audio.Refresh();
    Sync();
    std::vector<float> out(2 * 200, -7.0f);
    mixer.MixStereo(out.data(), 200);
    // Frames are interleaved, left at 2i and right at 2i + 1. A voice panned fully right adds
    // nothing on the left and √2 times its level on the right, 0.354 here. The highest sum is
    // about 0.75, so clipping doesn't disturb the check.
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        const float ramp = RampAt(2 * i, 1000);  // every other sample of the ramp
        ASSERT_NEAR(out[2 * i], ramp, 1e-5f);
        ASSERT_NEAR(out[2 * i + 1], ramp + 0.25f * std::sqrt(2.0f), 1e-5f);
    }
}

TEST_F(AudioMixerTest, AGainChangeIsRampedNotStepped) {
    music->clip = Constant("dc", 0.5f, kRate);
    music->loop = true;
    music->Play();
    Sync();
    // Lets the voice sound at full gain first, so that the change has a level to ramp down from.
    Pull(64);
    music->SetVolume(0.0f);
    Sync();
    const auto out = Pull(512);
    EXPECT_GT(out[0], 0.45f);        // starts where it was
    EXPECT_NEAR(out[300], 0.0f, 1e-6f);  // silent once the ramp is over
    for (int i = 1; i < 512; ++i) ASSERT_LE(out[i] - out[i - 1], 1e-6f) << i;  // never jumps up
    // A fall of 0.5 in steps under 0.01 takes more than 50 samples, while the check at frame 300
    // bounds the ramp from above.
    for (int i = 1; i < 512; ++i) ASSERT_LT(out[i - 1] - out[i], 0.01f) << i;  // nor steps down
}

TEST_F(AudioMixerTest, ALazyClipIsMadeAtTheSyncThatFirstSeesItNeverOnTheDevicesThread) {
    // A default id stands for no thread, so the comparison below also fails if the fill never ran.
    std::thread::id madeOn;
    const auto lazy = AudioClip::Make("lazy", 2000, [&madeOn] {
        madeOn = std::this_thread::get_id();
        std::vector<float> s(2000);
        for (int i = 0; i < 2000; ++i) s[static_cast<std::size_t>(i)] = RampAt(i, 2000);
        return s;
    });
    effects->PlayOneShot(lazy);
    EXPECT_FALSE(lazy->filled()) << "starting a sound does not make it";
    Sync();
    ASSERT_TRUE(lazy->filled());
    EXPECT_EQ(madeOn, std::this_thread::get_id());
    std::vector<float> out(1000, -7.0f);
    // Plays the device's part: Mix runs on another thread and finds the samples already made. The
    // join comes before out is read.
    std::thread device([&] { mixer.Mix(out.data(), 1000); });
    device.join();
    for (int i = 0; i < 1000; ++i) ASSERT_NEAR(out[static_cast<std::size_t>(i)], RampAt(i, 2000), 1e-6f) << i;
}
