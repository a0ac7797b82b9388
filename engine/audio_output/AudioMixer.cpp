#include "engine/audio_output/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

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
            continue;
        }
        const std::size_t length = v.clip->samples().size();
        auto cursor = static_cast<std::size_t>(std::max(0.0, std::round(v.position * kSampleRate)));
        if (v.loop) cursor %= length;
        if (cursor >= length) continue;  // already over
        playing_.push_back({v.id, v.clip, std::clamp(v.volume, 0.0f, 1.0f), v.loop, cursor, v.position, realTime});
        listed.push_back(true);
    }
    for (std::size_t i = 0; i < playing_.size(); ++i) {
        if (listed[i]) continue;
        Playing& p = playing_[i];
        // The system drops a one-shot at the frame its position reaches the clip's length.
        const double reached = p.lastSeenPosition + (realTime - p.lastSeenTime);
        const bool endedOnItsOwn = !p.loop && reached >= p.clip->length() - 1e-6;
        if (!endedOnItsOwn || Done(p)) p.clip.reset();  // stopped, or over: dropped below
    }
    std::erase_if(playing_, [](const Playing& p) { return !p.clip; });
}

void AudioMixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + frames, 0.0f);
    const float master = master_.load();
    {
        std::lock_guard lock(mutex_);
        for (Playing& p : playing_) {
            if (Done(p)) continue;
            const std::vector<float>& samples = p.clip->samples();
            const std::size_t length = samples.size();
            for (int i = 0; i < frames; ++i) {
                if (p.cursor >= length) {
                    if (!p.loop) break;
                    p.cursor = 0;
                }
                out[i] += samples[p.cursor++] * p.volume;
            }
        }
    }
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
    framesMixed_ += frames;
}

void AudioMixer::SetMasterVolume(float volume) { master_ = std::clamp(volume, 0.0f, 1.0f); }

int AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(playing_.begin(), playing_.end(), [](const Playing& p) { return !Done(p); }));
}

}  // namespace engine
