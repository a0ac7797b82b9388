// The sound device's mixer: follows the voices of an engine::AudioSystem and mixes them to a
// stereo (or mono) stream at the clips' sample rate, each voice at its pitch (playback rate,
// read with linear interpolation) and its left and right gains, summed and clipped to -1..1.
// A gain or pitch change from one Sync to the next is ramped over the next 256 samples, so a
// fade or a pan moving with the camera does not click. A voice at pitch 1 with unchanged gains
// takes a plain multiply-add.
//
// The main thread hands it the voices once a frame, after the world's frame (Sync); the device's
// thread pulls samples (Mix). A voice is followed by its id: a new one starts where the system
// says it is, a loop wraps to its start, a one-shot ends with its clip. A voice that leaves the
// system's list stops at once (a source stopped, disabled or destroyed), unless the real time
// since it was last seen took it to its end: then it ended on its own, and the mixer plays what
// the device has not yet pulled of it, so the device's lag behind the frames never clips the
// tail of a sound.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

class AudioMixer {
public:
    static constexpr int kSampleRate = AudioClip::kSampleRate;
    // Main thread, once a frame: the voices that play now, at `realTime` seconds of the world's
    // real (unscaled) clock.
    void Sync(const std::vector<AudioSystem::Voice>& voices, double realTime);
    // Any thread: writes `frames` mono samples to `out` (each voice at the mean of its two
    // gains) and moves every voice on by as many.
    void Mix(float* out, int frames);
    // Any thread: writes `frames` interleaved left, right pairs to `out` (2 × frames floats).
    void MixStereo(float* out, int frames);

    // Scales the whole mix (0..1, clamped).
    void SetMasterVolume(float volume);
    float masterVolume() const { return master_.load(); }
    // Voices being mixed now.
    int voiceCount() const;
    // Samples written by Mix since the mixer was made.
    std::int64_t framesMixed() const { return framesMixed_.load(); }

private:
    static constexpr int kRampFrames = 256;
    static constexpr std::uint64_t kOne = std::uint64_t{1} << 32;  // one sample in cursor units

    struct Playing {
        std::uint64_t id = 0;
        std::shared_ptr<const AudioClip> clip;
        bool loop = false;
        std::uint64_t cursor = 0;     // next sample of the clip, 32.32 fixed point
        std::uint64_t step = kOne;    // the pitch in cursor units a sample
        float left = 1, right = 1;    // the gains heard now
        float targetLeft = 1, targetRight = 1;
        int rampLeft = 0;             // samples until the gains reach their targets
        float rampStepLeft = 0, rampStepRight = 0;  // gain change a sample meanwhile
        double lastSeenPosition = 0;  // the system's position at the last Sync that listed it
        double lastSeenTime = 0;      // and the real time of that Sync
        float lastSeenPitch = 1;
    };
    // A one-shot mixed to its end. It is kept until the system lets go of it too, so a voice
    // the device ran ahead of is not started again.
    static bool Done(const Playing& p) { return !p.loop && (p.cursor >> 32) >= p.clip->samples().size(); }
    template <int Channels>
    void MixInto(float* out, int frames);

    mutable std::mutex mutex_;
    std::vector<Playing> playing_;
    std::atomic<float> master_{1.0f};
    std::atomic<std::int64_t> framesMixed_{0};
};

}  // namespace engine
