#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Synth.h"

namespace engine {
namespace {

// One sample of `wave` at `phase`; noise from a seeded generator, the same on every run.
float WaveAt(AudioClip::Wave wave, double phase, unsigned& noise) { return synth::Oscillator(wave, phase, noise); }

}  // namespace

AudioClip::AudioClip(std::string name, std::vector<float> samples) : name_(std::move(name)), samples_(std::move(samples)) {}

std::shared_ptr<const AudioClip> AudioClip::Synthesize(std::string name, Wave wave, const std::vector<Note>& notes,
                                                      float sustain, unsigned seed) {
    std::vector<float> out;
    unsigned noise = seed;
    for (const Note& note : notes) {
        const auto count = static_cast<size_t>(std::max(0.0f, note.seconds) * kSampleRate);
        const size_t attack = std::min<size_t>(count / 4, kSampleRate / 100);
        double phase = 0;
        for (size_t i = 0; i < count; ++i) {
            float envelope;
            if (i < attack) envelope = static_cast<float>(i) / static_cast<float>(attack);
            else envelope = 1.0f - (1.0f - sustain) * static_cast<float>(i - attack) / static_cast<float>(count - attack);
            // The last hundredth of a note fades to silence, so notes do not click.
            const size_t tail = count - i;
            if (tail < kSampleRate / 100) envelope *= static_cast<float>(tail) / (kSampleRate / 100.0f);
            out.push_back(note.frequency > 0 ? WaveAt(wave, phase, noise) * envelope * 0.5f : 0.0f);
            phase = std::fmod(phase + note.frequency / kSampleRate, 1.0);
        }
    }
    return std::make_shared<const AudioClip>(std::move(name), std::move(out));
}

std::shared_ptr<const AudioClip> AudioClip::Sweep(std::string name, Wave wave, float fromHz, float toHz, float seconds,
                                                 unsigned seed) {
    const auto count = static_cast<size_t>(std::max(0.0f, seconds) * kSampleRate);
    std::vector<float> out(count);
    unsigned noise = seed;
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(count);
        const double hz = fromHz + (toHz - fromHz) * u;
        out[i] = WaveAt(wave, phase, noise) * static_cast<float>(1 - u) * 0.5f;
        phase = std::fmod(phase + hz / kSampleRate, 1.0);
    }
    return std::make_shared<const AudioClip>(std::move(name), std::move(out));
}

}  // namespace engine
