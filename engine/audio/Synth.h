// Sound design from data: clips made of layered oscillators, each with a pitch glide, vibrato,
// tremolo, a resonant filter and an envelope, and loops whose end runs seamlessly into their
// start. Rendering is deterministic (noise from a seeded generator): the same patch gives the
// same samples on every run.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine::synth {

// Attack, decay to `sustain` (0..1 of the peak), held, then `release` at the end of the note
// or layer. Seconds.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.0f;
    float sustain = 1.0f;
    float release = 0.01f;
};

// A two-pole (biquad) filter; the cutoff glides linearly from `cutoff` to `cutoffTo` over the
// layer (`cutoffTo` 0: stays).
struct Filter {
    enum class Type { None, LowPass, HighPass, BandPass };
    Type type = Type::None;
    float cutoff = 1000.0f;  // Hz
    float cutoffTo = 0.0f;   // Hz
    float q = 0.707f;
};

struct Layer {
    AudioClip::Wave wave = AudioClip::Wave::Sine;
    float from = 440.0f;  // Hz at the layer's start
    float to = 0.0f;      // Hz at its end, on an exponential glide (0: stays at `from`)
    float gain = 0.5f;
    float start = 0.0f;    // seconds into the clip
    float seconds = 0.0f;  // length; 0: to the clip's end
    float vibratoHz = 0.0f, vibratoDepth = 0.0f;  // depth: fraction of the frequency
    float tremoloHz = 0.0f, tremoloDepth = 0.0f;  // depth: 0..1 of the gain
    Filter filter;
    Envelope envelope;
    unsigned seed = 1;
};

struct Patch {
    float seconds = 0.5f;
    // A loop's full-length layers have no envelope: its last 40 ms (at most a quarter of it)
    // are faded into its first with equal power, so it repeats without a click.
    bool loop = false;
    std::vector<Layer> layers;
};

// Filters `samples` in place.
void ApplyFilter(std::vector<float>& samples, const Filter& filter);
// The gain of `envelope` at `t` seconds of a note held for `held` seconds (then released).
float EnvelopeAt(const Envelope& envelope, double t, double held);
// `phase` moved on by `cycles` (cycles a sample, 0 or more), kept in 0..1.
inline double NextPhase(double phase, double cycles) {
    phase += cycles;
    return phase < 1.0 ? phase : phase - static_cast<double>(static_cast<long long>(phase));
}
// One sample of a wave at `phase` (cycles, 0..1); noise advances `noise`.
float Oscillator(AudioClip::Wave wave, double phase, unsigned& noise);

// Samples the clip of `patch` holds.
std::size_t RenderedSamples(const Patch& patch);
// The clip of `patch`, made now or at its first read (AudioClip::Fill).
std::shared_ptr<const AudioClip> Render(std::string name, const Patch& patch,
                                        AudioClip::Fill when = AudioClip::Fill::OnFirstRead);

}  // namespace engine::synth
