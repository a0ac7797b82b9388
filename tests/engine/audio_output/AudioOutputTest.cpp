/*
 * Checks how the audio output carries a world's sounds to a device, and how it behaves when no
 * device opens. The fixture holds a world with an audio system and one speaker. A test picks the
 * SDL driver through the environment before calling Open, plays a one-shot, and calls Update so
 * that the output's mixer learns of the voice. With a device, another thread then pulls frames
 * until the voice ends; without one, the voice stays and no frame is mixed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio_output/AudioOutput.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TestSupport.h"

using namespace engine;

namespace {

class AudioOutputTest : public ::testing::Test {
protected:
    AudioOutputTest() : audio(world.AddSystem<AudioSystem>()) {
        source = world.CreateObject("speaker").AddComponent<AudioSource>();
    }
    // Clears the driver choice after the test body has ended, so that it does not carry over to a
    // later test in the same process.
    ~AudioOutputTest() override { unsetenv("SDL_AUDIODRIVER"); }

    // Must stay declared before audio, which the constructor binds to a system living inside this
    // world.
    World world;
    AudioSystem& audio;
    AudioSource* source = nullptr;
};

TEST_F(AudioOutputTest, TheDummyDevicePullsTheVoicesInRealTime) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ScopedLogCapture log;
    AudioOutput output;
    ASSERT_TRUE(output.Open());
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(output.driver(), "dummy");
    EXPECT_EQ(output.sampleRate(), AudioClip::kSampleRate);
    EXPECT_GE(output.channels(), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Audio: dummy device"));
    EXPECT_TRUE(output.Open());  // already open

    // One twentieth of a second of samples, short enough for the wait below to end soon.
    source->PlayOneShot(std::make_shared<AudioClip>("blip", std::vector<float>(AudioClip::kSampleRate / 20, 0.5f)));
    output.Update(world);
    EXPECT_EQ(output.mixer().voiceCount(), 1);
    // The device's thread mixes the 50 ms one-shot to its end.
    EXPECT_TRUE(hrtest::SpinUntil([&] { return output.mixer().voiceCount() == 0; }));
    EXPECT_GE(output.mixer().framesMixed(), AudioClip::kSampleRate / 20);

    output.Close();
    EXPECT_FALSE(output.isOpen());
    EXPECT_EQ(output.channels(), 0);
    EXPECT_TRUE(output.Open());  // and again
}

TEST_F(AudioOutputTest, WithoutASoundDeviceOneLineAndSilence) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ScopedLogCapture log;
    AudioOutput output;
    EXPECT_FALSE(output.Open());
    EXPECT_FALSE(output.isOpen());
    // Exactly one line for the failed Open, so the capture must begin before it.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.lines()[0].text.find("the game plays silent"), std::string::npos) << log.lines()[0].text;

    // The game goes on: the voices are followed, nothing is pulled.
    source->PlayOneShot(std::make_shared<AudioClip>("blip", std::vector<float>(100, 0.5f)));
    output.Update(world);
    EXPECT_EQ(output.mixer().voiceCount(), 1);
    EXPECT_EQ(output.mixer().framesMixed(), 0);
}

}  // namespace
