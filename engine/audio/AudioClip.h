// Sound clips: mono samples in memory, made in code (the game ships no sound files). Clips are
// shared, immutable values: sources hold them by shared pointer.
//
// A clip is either made with its samples, or lazily: its name and sample count are known at
// once, and a fill function makes the samples at the first samples() call (once, on whichever
// thread asks first; others wait for it). A headless run, which only records which clip
// started, never reads the samples and so never makes them. The windowed mixer reads a clip's
// samples on the main thread when the clip first plays, before the device thread sees it, so
// the device's callback never synthesises.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    enum class Wave { Sine, Square, Triangle, Saw, Noise };
    // When a made clip's samples are synthesised: at the first samples() call, or at once.
    enum class Fill { OnFirstRead, Now };
    // Makes a lazily filled clip's samples; must make exactly the clip's sample count.
    using FillFunction = std::function<std::vector<float>()>;

    // One note of a synthesised clip: `frequency` in Hz (0 for a rest), `seconds` long.
    struct Note {
        float frequency = 0;
        float seconds = 0;
    };

    AudioClip(std::string name, std::vector<float> samples);
    // A clip of `sampleCount` samples that `fill` makes at the first samples() call.
    AudioClip(std::string name, std::size_t sampleCount, FillFunction fill);
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // `fill` now (Fill::Now) or at the first read.
    static std::shared_ptr<const AudioClip> Make(std::string name, std::size_t sampleCount, FillFunction fill,
                                                 Fill when = Fill::OnFirstRead);

    // A clip that plays `notes` one after another with `wave`, each with a short attack and a
    // decay to `sustain` (0..1) of its peak, so notes stay apart.
    static std::shared_ptr<const AudioClip> Synthesize(std::string name, Wave wave, const std::vector<Note>& notes,
                                                       float sustain = 0.6f, unsigned seed = 1,
                                                       Fill when = Fill::OnFirstRead);
    // A tone sliding from `fromHz` to `toHz` over `seconds`, fading out (effects: coin ticks,
    // clicks, shots).
    static std::shared_ptr<const AudioClip> Sweep(std::string name, Wave wave, float fromHz, float toHz, float seconds,
                                                  unsigned seed = 1, Fill when = Fill::OnFirstRead);

    const std::string& name() const { return name_; }
    // The samples, -1..1; a lazy clip makes them at the first call.
    const std::vector<float>& samples() const;
    // True once the samples exist (always for a clip made with them).
    bool filled() const { return filled_.load(std::memory_order_acquire); }
    std::size_t sampleCount() const { return sampleCount_; }
    int frequency() const { return kSampleRate; }
    // Length in seconds.
    double length() const { return static_cast<double>(sampleCount_) / kSampleRate; }

private:
    std::string name_;
    std::size_t sampleCount_ = 0;
    mutable FillFunction fill_;  // a lazy clip's, until it has run
    mutable std::once_flag once_;
    mutable std::atomic<bool> filled_{false};
    mutable std::vector<float> samples_;
};

}  // namespace engine
