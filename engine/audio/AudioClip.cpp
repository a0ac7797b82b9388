/*
 * Makes sounds by calculation, either a run of notes shaped by an envelope or a pitch sweep that
 * fades out. Synthesize and Sweep work out the sample count first, then hand Make a recipe holding
 * copies of its arguments. Make runs the recipe at once or stores it in the clip, where the first
 * samples() call runs it. Count and recipe both rely on SamplesFor, so the length known before
 * filling matches what is made.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/audio/Synth.h"

namespace engine {
namespace {

// One sample of `wave` at `phase`; noise from a seeded generator, the same on every run.
float WaveAt(AudioClip::Wave wave, double phase, unsigned& noise) { return synth::Oscillator(wave, phase, noise); }

// Negative lengths give 0 samples, and a fraction of a sample is dropped.
std::size_t SamplesFor(float seconds) { return static_cast<std::size_t>(std::max(0.0f, seconds) * AudioClip::kSampleRate); }

std::vector<float> NotesSamples(AudioClip::Wave wave, const std::vector<AudioClip::Note>& notes, float sustain,
                                unsigned seed) {
    constexpr int kSampleRate = AudioClip::kSampleRate;
    std::vector<float> out;
    unsigned noise = seed;
    for (const AudioClip::Note& note : notes) {
        const std::size_t count = SamplesFor(note.seconds);
        // The rise takes a hundredth of a second, or a quarter of a shorter note. With 3 samples
        // attack is 0, so the division by attack below is never reached.
        const size_t attack = std::min<size_t>(count / 4, kSampleRate / 100);
        double phase = 0;
        for (size_t i = 0; i < count; ++i) {
            float envelope;
            if (i < attack) envelope = static_cast<float>(i) / static_cast<float>(attack);
            else envelope = 1.0f - (1.0f - sustain) * static_cast<float>(i - attack) / static_cast<float>(count - attack);
            // The last hundredth of a note fades to silence, so notes do not click.
            const size_t tail = count - i;
            if (tail < kSampleRate / 100) envelope *= static_cast<float>(tail) / (kSampleRate / 100.0f);
            // A frequency of zero or less is a rest: silent, but it still fills its time.
            out.push_back(note.frequency > 0 ? WaveAt(wave, phase, noise) * envelope * 0.5f : 0.0f);
            // Wrapping at one cycle keeps phase small, so precision holds over long notes.
            phase = std::fmod(phase + note.frequency / kSampleRate, 1.0);
        }
    }
    return out;
}

std::vector<float> SweepSamples(AudioClip::Wave wave, float fromHz, float toHz, float seconds, unsigned seed) {
    const std::size_t count = SamplesFor(seconds);
    std::vector<float> out(count);
    unsigned noise = seed;
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(count);
        const double hz = fromHz + (toHz - fromHz) * u;
        out[i] = WaveAt(wave, phase, noise) * static_cast<float>(1 - u) * 0.5f;
        // Adding up phase step by step keeps the wave continuous while hz changes.
        phase = std::fmod(phase + hz / AudioClip::kSampleRate, 1.0);
    }
    return out;
}

}  // namespace

// The size must be read before the move empties the vector, so sampleCount_ has to be declared
// ahead of samples_.
AudioClip::AudioClip(std::string name, std::vector<float> samples)
    : name_(std::move(name)), sampleCount_(samples.size()), filled_(true), samples_(std::move(samples)) {}

AudioClip::AudioClip(std::string name, std::size_t sampleCount, FillFunction fill)
    : name_(std::move(name)), sampleCount_(sampleCount), fill_(std::move(fill)) {
    assert(fill_ && "a lazily filled clip needs a fill function");
}

const std::vector<float>& AudioClip::samples() const {
    if (!filled_.load(std::memory_order_acquire)) {
        // Threads arriving together wait here for one fill. If the fill throws, the flag stays
        // unset and a later call tries again.
        std::call_once(once_, [this] {
            std::vector<float> made = fill_ ? fill_() : std::vector<float>{};
            assert(made.size() == sampleCount_ && "a clip's fill made another count of samples than it said");
            made.resize(sampleCount_, 0.0f);  // the length the clip gave out stays true
            samples_ = std::move(made);
            fill_ = nullptr;  // frees what the recipe captured
            // Stored last: a thread that sees true reads samples_ without waiting.
            filled_.store(true, std::memory_order_release);
        });
    }
    return samples_;
}

std::shared_ptr<const AudioClip> AudioClip::Make(std::string name, std::size_t sampleCount, FillFunction fill,
                                                 Fill when) {
    if (when == Fill::Now) {
        // Made now, the clip is exactly what the fill made (what a lazy clip is compared with).
        std::vector<float> made = fill();
        assert(made.size() == sampleCount && "a clip's fill made another count of samples than it said");
        return std::make_shared<const AudioClip>(std::move(name), std::move(made));
    }
    return std::make_shared<const AudioClip>(std::move(name), sampleCount, std::move(fill));
}

std::shared_ptr<const AudioClip> AudioClip::Synthesize(std::string name, Wave wave, const std::vector<Note>& notes,
                                                      float sustain, unsigned seed, Fill when) {
    std::size_t count = 0;
    // Rounded down per note, as NotesSamples does: two notes of 1.5 samples make 2, not 3.
    for (const Note& note : notes) count += SamplesFor(note.seconds);
    // Notes are captured by copy because a lazy fill can outlive the caller's vector.
    return Make(std::move(name), count,
                [wave, notes, sustain, seed] { return NotesSamples(wave, notes, sustain, seed); }, when);
}

std::shared_ptr<const AudioClip> AudioClip::Sweep(std::string name, Wave wave, float fromHz, float toHz, float seconds,
                                                 unsigned seed, Fill when) {
    return Make(std::move(name), SamplesFor(seconds),
                [=] { return SweepSamples(wave, fromHz, toHz, seconds, seed); }, when);
}

}  // namespace engine
