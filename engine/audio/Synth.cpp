/*
 * Synthesises sound from layered oscillators and supplies the oscillator, filter and envelope that
 * Sequencer.cpp also uses. Render gives AudioClip the patch's length and a function that runs
 * PatchSamples on demand. There each layer is generated, shaped by its envelope, filtered and
 * added to the output; a looping patch then has its overrun blended into its start, and the sum is
 * clipped to -1..1.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine::synth {

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = AudioClip::kSampleRate;

// A second-order filter with the last two inputs and outputs as its memory. Set replaces the
// coefficients but leaves that memory alone, so the cutoff can move mid-sound without restarting
// the filter.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void Set(Filter::Type type, double cutoff, double q) {
        // Keeps the cutoff between 10 Hz and 19845 Hz, below half the sample rate, and the next
        // line keeps q from reaching zero as a divisor.
        cutoff = std::clamp(cutoff, 10.0, kRate * 0.45);
        q = std::max(0.1, q);
        const double w = kTwoPi * cutoff / kRate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        switch (type) {
            case Filter::Type::LowPass: b0 = (1 - c) / 2; b1 = 1 - c; b2 = (1 - c) / 2; break;
            case Filter::Type::HighPass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = (1 + c) / 2; break;
            case Filter::Type::BandPass: b0 = alpha; b1 = 0; b2 = -alpha; break;
            case Filter::Type::None: b0 = a0; b1 = b2 = 0; break;
        }
        // Run assumes a leading feedback coefficient of 1, so the others are divided by a0.
        b0 /= a0; b1 /= a0; b2 /= a0;
        a1 = -2 * c / a0;
        a2 = (1 - alpha) / a0;
        if (type == Filter::Type::None) a1 = a2 = 0;
    }
    float Run(float x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1; x1 = x; y2 = y1; y1 = y;
        return static_cast<float>(y);
    }
};
}  // namespace

// `phase` is in cycles, 0 to 1. Square and saw are scaled down to 0.6 and 0.7. Noise ignores the
// phase and advances the caller's state instead, so the caller must keep `noise` between samples.
float Oscillator(AudioClip::Wave wave, double phase, unsigned& noise) {
    switch (wave) {
        case AudioClip::Wave::Sine: return static_cast<float>(std::sin(kTwoPi * phase));
        case AudioClip::Wave::Square: return phase < 0.5 ? 0.6f : -0.6f;
        case AudioClip::Wave::Triangle: return static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
        case AudioClip::Wave::Saw: return static_cast<float>(2 * phase - 1) * 0.7f;
        case AudioClip::Wave::Noise:
            noise = noise * 1664525u + 1013904223u;
            // Uses the upper 24 bits, which vary better than the low ones in this kind of
            // generator and fit a float exactly; the result lies in -1 up to just below 1.
            return static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }
    return 0;
}

void ApplyFilter(std::vector<float>& samples, const Filter& filter) {
    if (filter.type == Filter::Type::None || samples.empty()) return;
    Biquad f;
    // A cutoffTo of zero or less means a fixed cutoff.
    const bool glides = filter.cutoffTo > 0 && filter.cutoffTo != filter.cutoff;
    f.Set(filter.type, filter.cutoff, filter.q);
    const double n = static_cast<double>(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Coefficients are recomputed every 64 samples, about 1.5 ms, to avoid a sine and cosine
        // per sample. The cutoff moves linearly: from 1000 to 3000 Hz it is near 2000 halfway.
        if (glides && i % 64 == 0)
            f.Set(filter.type, filter.cutoff + (filter.cutoffTo - filter.cutoff) * (static_cast<double>(i) / n), filter.q);
        samples[i] = f.Run(samples[i]);
    }
}

// Attack, decay and sustain apply while the note is held, then the release fades to zero. The fade
// starts from the level reached at `held`: with a 0.1 s attack and a note held 0.05 s, it starts
// from 0.5, not from the sustain level.
float EnvelopeAt(const Envelope& e, double t, double held) {
    auto level = [&](double at) -> double {
        if (at < e.attack) return e.attack > 0 ? at / e.attack : 1.0;
        at -= e.attack;
        // A zero decay skips this division and goes straight to sustain. With sustain 0.6, the
        // level halfway through the decay is 0.8.
        if (at < e.decay) return 1.0 - (1.0 - e.sustain) * (at / e.decay);
        return e.sustain;
    };
    if (t < 0) return 0;
    if (t < held) return static_cast<float>(level(t));
    const double after = t - held;
    if (after >= e.release) return 0;
    return static_cast<float>(level(held) * (1.0 - after / std::max(1e-6f, e.release)));
}

namespace {
// Samples of the patch's length (a loop is as long: its fade overlaps its start).
std::size_t PatchLength(const Patch& patch) {
    return static_cast<std::size_t>(std::max(0.0, std::round(static_cast<double>(patch.seconds) * kRate)));
}

std::vector<float> PatchSamples(const Patch& patch) {
    const std::size_t length = PatchLength(patch);
    // The overrun is 1764 samples (40 ms), or a quarter of the loop if that is less. A 1 s loop is
    // thus rendered as 45864 samples and cut back to 44100 at the end.
    const std::size_t fade = patch.loop ? std::min<std::size_t>(length / 4, static_cast<std::size_t>(0.04 * kRate)) : 0;
    const std::size_t total = length + fade;
    std::vector<float> out(total, 0.0f);
    std::vector<float> layerSamples;
    for (const Layer& layer : patch.layers) {
        // A layer starting past the end is pinned to `total`, so its count becomes 0 and it is
        // skipped.
        const auto begin = std::min(total, static_cast<std::size_t>(std::max(0.0f, layer.start) * kRate));
        const std::size_t count = layer.seconds > 0
                                      ? std::min(total - begin, static_cast<std::size_t>(layer.seconds * kRate))
                                      : total - begin;
        if (count == 0) continue;
        layerSamples.assign(count, 0.0f);
        unsigned noise = layer.seed;
        double phase = 0;
        const double from = std::max(0.0f, layer.from), to = layer.to > 0 ? layer.to : from;
        const double seconds = static_cast<double>(count) / kRate;
        // A loop's full-length layers play through (no envelope at the ends); a one-shot's
        // layers, and a loop's shorter ones, are shaped.
        const bool through = patch.loop && begin == 0 && layer.seconds <= 0;
        // The release is taken out of the layer's length, so the fade finishes as the layer ends.
        const double held = std::max(0.0, seconds - layer.envelope.release);
        for (std::size_t i = 0; i < count; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double u = static_cast<double>(i) / static_cast<double>(count);
            // Glides by equal ratios: from 400 to 100 Hz it passes 200 halfway. A `from` of 0
            // skips the division.
            double hz = from > 0 && to != from ? from * std::pow(to / from, u) : from;
            if (layer.vibratoDepth > 0) hz *= 1.0 + layer.vibratoDepth * std::sin(kTwoPi * layer.vibratoHz * t);
            float s = Oscillator(layer.wave, phase, noise);
            if (layer.tremoloDepth > 0)
                s *= static_cast<float>(1.0 - layer.tremoloDepth * 0.5 * (1 - std::cos(kTwoPi * layer.tremoloHz * t)));
            const float env = through ? 1.0f : EnvelopeAt(layer.envelope, t, held);
            layerSamples[i] = s * env;
            phase = NextPhase(phase, hz / kRate);
        }
        ApplyFilter(layerSamples, layer.filter);
        for (std::size_t i = 0; i < count; ++i) out[begin + i] += layerSamples[i] * layer.gain;
    }
    if (fade > 0) {
        // The samples past the end fade out over the first ones fading in. The loop's first sample
        // is therefore almost out[length], which naturally follows out[length - 1], so the repeat
        // has no jump. The squares of the two gains add up to 1, which holds the loudness steady
        // for unrelated signals.
        for (std::size_t i = 0; i < fade; ++i) {
            const double u = (static_cast<double>(i) + 0.5) / static_cast<double>(fade);
            const double in = std::sin(u * kTwoPi / 4), outGain = std::cos(u * kTwoPi / 4);
            out[i] = static_cast<float>(out[i] * in + out[length + i] * outGain);
        }
        out.resize(length);
    }
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}
}  // namespace

std::size_t RenderedSamples(const Patch& patch) { return PatchLength(patch); }

std::shared_ptr<const AudioClip> Render(std::string name, const Patch& patch, AudioClip::Fill when) {
    // The patch is copied into the lambda, since the samples may be made after the caller's patch
    // has gone.
    return AudioClip::Make(std::move(name), RenderedSamples(patch), [patch] { return PatchSamples(patch); }, when);
}

}  // namespace engine::synth
