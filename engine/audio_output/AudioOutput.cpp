/*
 * Open starts an SDL device whose thread calls Callback, which turns bytes into frames and has
 * Fill pull them from the mixer. Update feeds that mixer from the main thread, whether or not a
 * device is open. The device thread reads channels_ and mono_ without a lock, so Open sets them
 * before playback starts and Close clears channels_ only after the device is gone.
 */
#include "engine/audio_output/AudioOutput.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

// The device must be closed before the members go, since its callback uses this object's mixer and
// scratch buffer.
AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open() {
    if (device_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(std::string("Audio: no sound driver (") + SDL_GetError() + "); the game plays silent");
        return false;
    }
    // Remembers that one SDL_QuitSubSystem is owed, so Close balances the init exactly once.
    subsystemUp_ = true;
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // 23 ms: short enough for button clicks, long enough not to starve
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Sized before the device runs, so Fill need not allocate on the audio thread.
    mono_.assign(static_cast<std::size_t>(want.samples) * 2, 0.0f);
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device_) {
        Log::Error(std::string("Audio: no sound device (") + SDL_GetError() + "); the game plays silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemUp_ = false;
        return false;
    }
    sampleRate_ = have.freq;
    channels_ = have.channels;
    const char* driver = SDL_GetCurrentAudioDriver();
    driver_ = driver ? driver : "";
    Log::Info("Audio: " + driver_ + " device, " + std::to_string(sampleRate_) + " Hz, " +
              std::to_string(channels_) + " channels");
    // SDL opens a device paused; it is released last, once channels_, which Callback divides by,
    // is set.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::Update(World& world) {
    if (auto* audio = world.GetSystem<AudioSystem>()) {
        audio->Refresh();  // this frame's pitch, fades and the listener's pan
        mixer_.Sync(audio->voices(), world.time().unscaledTime);
    }
}

void AudioOutput::Close() {
    // Once this returns the callback no longer runs, so the fields below can be reset.
    if (device_) SDL_CloseAudioDevice(device_);
    device_ = 0;
    if (subsystemUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemUp_ = false;
    sampleRate_ = channels_ = 0;
    driver_.clear();
}

// `bytes` covers all channels: 8192 bytes / 4 / 2 channels is 1024 frames.
void AudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
    auto* output = static_cast<AudioOutput*>(self);
    // Opened without allowed changes: SDL hands float frames of `channels_` samples.
    output->Fill(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)) / output->channels_);
}

void AudioOutput::Fill(float* out, int frames) {
    if (channels_ == 2) {
        mixer_.MixStereo(out, frames);
        return;
    }
    while (frames > 0) {
        // Requests larger than the scratch buffer go in pieces: with its 2048 samples, 5000 frames
        // take 2048, 2048 and 904.
        const int chunk = std::min(frames, static_cast<int>(mono_.size()));
        mixer_.Mix(mono_.data(), chunk);
        for (int i = 0; i < chunk; ++i)
            for (int c = 0; c < channels_; ++c) *out++ = mono_[static_cast<std::size_t>(i)];
        frames -= chunk;
    }
}

}  // namespace engine
