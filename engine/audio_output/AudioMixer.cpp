/*
 * Two threads meet here on one mutex-guarded list of playing voices. Sync matches the list by id
 * against the system's voices, sets gain and pitch targets, adds new entries and drops finished or
 * stopped ones. MixInto then walks the same list, adds each voice into a zeroed buffer, and
 * advances the cursor that Sync and Done judge by. Only the voice walk holds the lock; master
 * volume and the frame count are atomics.
 */
#include "engine/audio_output/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Pitch 1 gives exactly 4294967296, which is kOne and so allows the plain path; 1.5 gives
// 6442450944. The floor of 0.05 keeps the step above zero, since MixInto divides by it.
std::uint64_t StepOf(float pitch) {
    const double rate = std::isfinite(pitch) ? std::clamp(static_cast<double>(pitch), 0.05, 4.0) : 1.0;
    return static_cast<std::uint64_t>(std::llround(rate * 4294967296.0));
}

// A NaN would pass through std::clamp and spoil the sum of all voices, so a gain that is not
// finite counts as silence.
float Gain(float g) { return std::isfinite(g) ? std::clamp(g, 0.0f, 2.0f) : 0.0f; }

}  // namespace

void AudioMixer::Sync(const std::vector<AudioSystem::Voice>& voices, double realTime) {
    std::lock_guard lock(mutex_);
    // Runs parallel to playing_: entry i tells whether voice i is still in the system's list. A
    // new voice must be pushed to both.
    std::vector<bool> listed(playing_.size(), false);
    for (const AudioSystem::Voice& v : voices) {
        // An empty clip must not get in: the modulo below and `length - 1` in MixInto need at
        // least one sample.
        if (!v.clip || v.clip->samples().empty()) continue;
        auto it = std::find_if(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.id == v.id; });
        if (it != playing_.end()) {
            listed[static_cast<std::size_t>(it - playing_.begin())] = true;
            it->lastSeenPosition = v.position;
            it->lastSeenTime = realTime;
            it->lastSeenPitch = v.pitch;
            it->step = StepOf(v.pitch);
            const float l = Gain(v.gainLeft), r = Gain(v.gainRight);
            // Compared with the targets, not the gains heard now, so a Sync that changes nothing
            // lets a running ramp finish. A new ramp starts from the gain heard now: from 1.0 to
            // 0.5 it moves by -0.5 / 256 a sample.
            if (l != it->targetLeft || r != it->targetRight) {
                it->targetLeft = l;
                it->targetRight = r;
                it->rampLeft = kRampFrames;
                it->rampStepLeft = (l - it->left) / kRampFrames;
                it->rampStepRight = (r - it->right) / kRampFrames;
            }
            continue;
        }
        const std::size_t length = v.clip->samples().size();
        auto sample = static_cast<std::size_t>(std::max(0.0, std::round(v.position * kSampleRate)));
        // A loop may report a position past its length: sample 2500 of a 1000-sample clip starts
        // at 500.
        if (v.loop) sample %= length;
        if (sample >= length) continue;  // already over
        Playing p;
        p.id = v.id;
        p.clip = v.clip;
        p.loop = v.loop;
        p.cursor = static_cast<std::uint64_t>(sample) << 32;
        p.step = StepOf(v.pitch);
        p.left = p.targetLeft = Gain(v.gainLeft);
        p.right = p.targetRight = Gain(v.gainRight);
        p.lastSeenPosition = v.position;
        p.lastSeenTime = realTime;
        p.lastSeenPitch = v.pitch;
        playing_.push_back(std::move(p));
        listed.push_back(true);
    }
    for (std::size_t i = 0; i < playing_.size(); ++i) {
        if (listed[i]) continue;
        Playing& p = playing_[i];
        // The system drops a one-shot at the frame its position reaches the clip's length.
        const double reached = p.lastSeenPosition + (realTime - p.lastSeenTime) * p.lastSeenPitch;
        const bool endedOnItsOwn = !p.loop && reached >= p.clip->length() - 1e-6;
        if (!endedOnItsOwn || Done(p)) p.clip.reset();  // stopped, or over: dropped below
    }
    // Erased only after the loop above, because removing entries earlier would shift the indices
    // shared with `listed`.
    std::erase_if(playing_, [](const Playing& p) { return !p.clip; });
}

template <int Channels>
void AudioMixer::MixInto(float* out, int frames) {
    std::fill(out, out + frames * Channels, 0.0f);
    // Read once, so one block has one volume even if the setting changes meanwhile.
    const float master = master_.load();
    {
        std::lock_guard lock(mutex_);
        for (Playing& p : playing_) {
            if (Done(p)) continue;
            const float* samples = p.clip->samples().data();
            const std::size_t length = p.clip->samples().size();
            const std::uint64_t end = static_cast<std::uint64_t>(length) << 32;
            int i = 0;
            // Gains on their way to a new target, or a pitch other than 1: read between samples.
            while (i < frames && (p.rampLeft > 0 || p.step != kOne || (p.cursor & 0xffffffffu) != 0)) {
                // Subtracting the length instead of resetting to zero keeps the fraction, so the
                // loop's pitch stays even across the seam. The loop condition then tests again, in
                // case the cursor is still past the end.
                if (p.cursor >= end) {
                    if (!p.loop) break;
                    p.cursor -= end;
                    continue;
                }
                // Up to the last sample the next one is inside the clip; the last one is read
                // on its own, its neighbour the loop's start (or itself).
                const std::uint64_t inside = static_cast<std::uint64_t>(length - 1) << 32;
                int n = 1;
                // The division rounds up to count the reads that begin before the last sample.
                // With 4 samples, cursor 0 and pitch 1.5 it gives 2 reads, at 0 and 1.5; the next,
                // at 3, is the last sample and goes alone with n = 1.
                if (p.cursor < inside)
                    n = static_cast<int>(std::min<std::uint64_t>(static_cast<std::uint64_t>(frames - i),
                                                                 (inside - p.cursor + p.step - 1) / p.step));
                // Ends the run where the ramp ends, so dl and dr hold for the whole run.
                if (p.rampLeft > 0) n = std::min(n, p.rampLeft);
                const bool last = p.cursor >= inside;
                const float dl = p.rampLeft > 0 ? p.rampStepLeft : 0.0f, dr = p.rampLeft > 0 ? p.rampStepRight : 0.0f;
                float l = p.left, r = p.right;
                std::uint64_t cursor = p.cursor;
                for (int k = 0; k < n; ++k) {
                    const std::size_t at = static_cast<std::size_t>(cursor >> 32);
                    const float frac = static_cast<float>(cursor & 0xffffffffu) * (1.0f / 4294967296.0f);
                    const float a = samples[at];
                    const float b = last ? samples[p.loop ? 0 : at] : samples[at + 1];
                    const float v = a + (b - a) * frac;
                    // Stepped before use, so the ramp's final sample is already at the target
                    // gain.
                    l += dl;
                    r += dr;
                    if constexpr (Channels == 2) {
                        out[2 * (i + k)] += v * l;
                        out[2 * (i + k) + 1] += v * r;
                    } else {
                        out[i + k] += v * 0.5f * (l + r);
                    }
                    cursor += p.step;
                }
                p.cursor = cursor;
                p.left = l;
                p.right = r;
                if (p.rampLeft > 0 && (p.rampLeft -= n) == 0) {
                    // Sets the exact targets, dropping the rounding error gathered over the ramp's
                    // additions.
                    p.left = p.targetLeft;
                    p.right = p.targetRight;
                }
                i += n;
            }
            // Steady gains at pitch 1: in runs up to the clip's end, a plain multiply-add.
            while (i < frames) {
                // The cursor has no fraction here, since the loop above keeps going while one is
                // left; whole samples can be copied without interpolation.
                std::size_t at = static_cast<std::size_t>(p.cursor >> 32);
                if (at >= length) {
                    if (!p.loop) break;
                    at = 0;
                }
                // With 1024 frames wanted and a 1000-sample loop at 600, the first run is 400
                // samples and the next starts at 0 for the other 624.
                const int run = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(frames - i), length - at));
                const float* from = samples + at;
                if constexpr (Channels == 2) {
                    const float l = p.left, r = p.right;
                    float* o = out + 2 * i;
                    for (int k = 0; k < run; ++k) {
                        o[2 * k] += from[k] * l;
                        o[2 * k + 1] += from[k] * r;
                    }
                } else {
                    const float g = 0.5f * (p.left + p.right);
                    for (int k = 0; k < run; ++k) out[i + k] += from[k] * g;
                }
                i += run;
                // A run to the clip's end leaves the cursor at its length, which Done takes as
                // over for a one-shot and the next pass wraps for a loop.
                p.cursor = static_cast<std::uint64_t>(at + static_cast<std::size_t>(run)) << 32;
            }
        }
    }
    // Clipped after all voices are summed and scaled, so a lower master volume can bring a loud
    // sum back into range.
    for (int i = 0; i < frames * Channels; ++i) out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
    framesMixed_ += frames;
}

void AudioMixer::Mix(float* out, int frames) {
    if (frames > 0) MixInto<1>(out, frames);
}

void AudioMixer::MixStereo(float* out, int frames) {
    if (frames > 0) MixInto<2>(out, frames);
}

void AudioMixer::SetMasterVolume(float volume) { master_ = std::clamp(volume, 0.0f, 1.0f); }

// Can be less than the list's size, as finished one-shots stay listed until Sync drops them.
int AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(playing_.begin(), playing_.end(), [](const Playing& p) { return !Done(p); }));
}

}  // namespace engine
