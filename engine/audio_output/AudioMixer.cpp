#include "engine/audio_output/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

std::uint64_t StepOf(float pitch) {
    const double rate = std::isfinite(pitch) ? std::clamp(static_cast<double>(pitch), 0.05, 4.0) : 1.0;
    return static_cast<std::uint64_t>(std::llround(rate * 4294967296.0));
}

float Gain(float g) { return std::isfinite(g) ? std::clamp(g, 0.0f, 2.0f) : 0.0f; }

}  // namespace

void AudioMixer::Sync(const std::vector<AudioSystem::Voice>& voices, double realTime) {
    std::lock_guard lock(mutex_);
    std::vector<bool> listed(playing_.size(), false);
    for (const AudioSystem::Voice& v : voices) {
        if (!v.clip || v.clip->samples().empty()) continue;
        auto it = std::find_if(playing_.begin(), playing_.end(), [&](const Playing& p) { return p.id == v.id; });
        if (it != playing_.end()) {
            listed[static_cast<std::size_t>(it - playing_.begin())] = true;
            it->lastSeenPosition = v.position;
            it->lastSeenTime = realTime;
            it->lastSeenPitch = v.pitch;
            it->step = StepOf(v.pitch);
            const float l = Gain(v.gainLeft), r = Gain(v.gainRight);
            if (l != it->targetLeft || r != it->targetRight) {
                it->targetLeft = l;
                it->targetRight = r;
                it->rampLeft = kRampFrames;
            }
            continue;
        }
        const std::size_t length = v.clip->samples().size();
        auto sample = static_cast<std::size_t>(std::max(0.0, std::round(v.position * kSampleRate)));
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
    std::erase_if(playing_, [](const Playing& p) { return !p.clip; });
}

template <int Channels>
void AudioMixer::MixInto(float* out, int frames) {
    std::fill(out, out + frames * Channels, 0.0f);
    const float master = master_.load();
    {
        std::lock_guard lock(mutex_);
        for (Playing& p : playing_) {
            if (Done(p)) continue;
            const float* samples = p.clip->samples().data();
            const std::size_t length = p.clip->samples().size();
            const std::uint64_t end = static_cast<std::uint64_t>(length) << 32;
            int i = 0;
            // Gains on their way to a new target, or a pitch other than 1: sample by sample.
            while (i < frames && (p.rampLeft > 0 || p.step != kOne || (p.cursor & 0xffffffffu) != 0)) {
                if (p.cursor >= end) {
                    if (!p.loop) break;
                    p.cursor -= end;
                    continue;
                }
                const std::size_t at = static_cast<std::size_t>(p.cursor >> 32);
                const float frac = static_cast<float>(p.cursor & 0xffffffffu) * (1.0f / 4294967296.0f);
                const std::size_t next = at + 1 < length ? at + 1 : (p.loop ? 0 : at);
                const float s = samples[at] + (samples[next] - samples[at]) * frac;
                if (p.rampLeft > 0) {
                    p.left += (p.targetLeft - p.left) / static_cast<float>(p.rampLeft);
                    p.right += (p.targetRight - p.right) / static_cast<float>(p.rampLeft);
                    --p.rampLeft;
                }
                if constexpr (Channels == 2) {
                    out[2 * i] += s * p.left;
                    out[2 * i + 1] += s * p.right;
                } else {
                    out[i] += s * 0.5f * (p.left + p.right);
                }
                p.cursor += p.step;
                ++i;
            }
            // Steady gains at pitch 1: in runs up to the clip's end, a plain multiply-add.
            while (i < frames) {
                std::size_t at = static_cast<std::size_t>(p.cursor >> 32);
                if (at >= length) {
                    if (!p.loop) break;
                    at = 0;
                }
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
                p.cursor = static_cast<std::uint64_t>(at + static_cast<std::size_t>(run)) << 32;
            }
        }
    }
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

int AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(playing_.begin(), playing_.end(), [](const Playing& p) { return !Done(p); }));
}

}  // namespace engine
