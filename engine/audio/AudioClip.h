// Sound clips: mono samples in memory, made in code (the game ships no sound files). Clips are
// shared, immutable values: sources hold them by shared pointer.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    enum class Wave { Sine, Square, Triangle, Saw, Noise };

    // One note of a synthesised clip: `frequency` in Hz (0 for a rest), `seconds` long.
    struct Note {
        float frequency = 0;
        float seconds = 0;
    };

    AudioClip(std::string name, std::vector<float> samples);

    // A clip that plays `notes` one after another with `wave`, each with a short attack and a
    // decay to `sustain` (0..1) of its peak, so notes stay apart.
    static std::shared_ptr<const AudioClip> Synthesize(std::string name, Wave wave, const std::vector<Note>& notes,
                                                       float sustain = 0.6f, unsigned seed = 1);
    // A tone sliding from `fromHz` to `toHz` over `seconds`, fading out (effects: coin ticks,
    // clicks, shots).
    static std::shared_ptr<const AudioClip> Sweep(std::string name, Wave wave, float fromHz, float toHz, float seconds,
                                                  unsigned seed = 1);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }
    int frequency() const { return kSampleRate; }
    // Length in seconds.
    double length() const { return static_cast<double>(samples_.size()) / kSampleRate; }

private:
    std::string name_;
    std::vector<float> samples_;  // -1..1
};

}  // namespace engine
