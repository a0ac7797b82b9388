/*
 * Keeps its own list of voices, matched by id to the system's, and renders them into the device's
 * buffer. Sync adds, refreshes and drops entries, while Mix moves their cursors; one mutex guards
 * the list between the two threads. After a voice is added, its cursor advances by samples mixed,
 * not by the system's position, so frame jitter does not make the sound skip.
 */
#include "engine/audio_output/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

void AudioMixer::Sync(const std::vector<AudioSystem::Voice>& voices, double realTime) {
    std::lock_guard lock(mutex_);
    // Runs parallel to playing_, so each push_back below needs a matching one here.
    std::vector<bool> listed(playing_.size(), false);
    for (const AudioSystem::Voice& v : voices) {
        // Skipping empty clips also keeps the modulo below from dividing by zero.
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
        // A 1 s clip last seen at 0.98 s and missing 0.03 s later reaches 1.01 and plays out; one
        // last seen at 0.5 s reaches 0.53 and is cut. The small tolerance absorbs rounding in the
        // summed frame times.
        const bool endedOnItsOwn = !p.loop && reached >= p.clip->length() - 1e-6;
        if (!endedOnItsOwn || Done(p)) p.clip.reset();  // stopped, or over: dropped below
    }
    std::erase_if(playing_, [](const Playing& p) { return !p.clip; });
}

void AudioMixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + frames, 0.0f);
    // Read once, so a volume change from another thread cannot land in the middle of a buffer.
    const float master = master_.load();
    {
        std::lock_guard lock(mutex_);
        for (Playing& p : playing_) {
            if (Done(p)) continue;
            const float* samples = p.clip->samples().data();
            const std::size_t length = p.clip->samples().size();
            // In runs up to the clip's end, so the inner loop is a plain multiply-add.
            for (int i = 0; i < frames;) {
                if (p.cursor >= length) {
                    if (!p.loop) break;
                    p.cursor = 0;
                }
                // A looping 100-sample clip at cursor 90 fills 256 frames in runs of 10, 100, 100
                // and 46.
                const int run = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(frames - i), length - p.cursor));
                const float* from = samples + p.cursor;
                const float volume = p.volume;
                for (int k = 0; k < run; ++k) out[i + k] += from[k] * volume;
                i += run;
                p.cursor += static_cast<std::size_t>(run);
            }
        }
    }
    // Clamped after summing and scaling, so loud voices that cancel out, or a low master volume,
    // are not clipped early.
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
    framesMixed_ += frames;
}

void AudioMixer::SetMasterVolume(float volume) { master_ = std::clamp(volume, 0.0f, 1.0f); }

int AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(playing_.begin(), playing_.end(), [](const Playing& p) { return !Done(p); }));
}

}  // namespace engine
