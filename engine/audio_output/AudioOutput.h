// The windowed game's sound: an SDL audio device fed by an AudioMixer that follows the world's
// AudioSystem. Linked only into the windowed app; headless runs never open a device.
//
// Open asks SDL for its default output (float stereo samples at the clips' rate; SDL converts
// to what the device takes). Without a sound device (no driver, or the device does not open) it logs
// one line and the game plays silent: Update still follows the voices, nothing is heard.
// SDL_AUDIODRIVER=dummy gives a device that pulls samples at the real-time rate without
// hardware.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio_output/AudioMixer.h"
#include "engine/core/World.h"

namespace engine {

class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default device and starts pulling samples; false (one log line) when there is
    // none. Opening an open output does nothing and returns true.
    bool Open();
    // Stops the device; Open may be called again.
    void Close();
    bool isOpen() const { return device_ != 0; }

    // Once a frame on the main thread, after the world's frame: follows the voices of the
    // world's AudioSystem (nothing without one).
    void Update(World& world);

    AudioMixer& mixer() { return mixer_; }
    // What the device took: samples a second and channels (0 while closed).
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // The SDL audio driver in use ("" while closed).
    const std::string& driver() const { return driver_; }

private:
    static void Callback(void* self, unsigned char* stream, int bytes);
    void Fill(float* out, int frames);

    AudioMixer mixer_;
    unsigned device_ = 0;
    bool subsystemUp_ = false;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::string driver_;
    std::vector<float> mono_;  // the device thread's scratch
};

}  // namespace engine
