/*
 * Keeps the list of playing voices and a log of starts. AudioSource adds and removes voices
 * through Start and StopAll, while OnFrameBegin advances them by unscaled time and drops those
 * that are over or whose source is gone or inactive.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

bool AudioSystem::Played(const std::string& clipName) const {
    return std::any_of(record_.begin(), record_.end(), [&](const PlayRecord& r) { return r.clip == clipName; });
}

void AudioSystem::OnFrameBegin(World& world) {
    const double dt = world.time().unscaledDeltaTime;
    for (Voice& v : voices_) v.position += dt;
    std::erase_if(voices_, [](const Voice& v) {
        const AudioSource* source = v.source.Get();
        if (!source || !source->isActiveAndEnabled()) return true;
        if (v.loop) return false;
        return v.position >= v.clip->length();
    });
    // Wraps by remainder to keep the overshoot: a 2 s loop at 2.3 s goes on from 0.3 s. The length
    // check avoids fmod by zero, which gives NaN.
    for (Voice& v : voices_)
        if (v.loop && v.clip->length() > 0) v.position = std::fmod(v.position, v.clip->length());
}

void AudioSystem::Start(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                        bool oneShot) {
    // The record comes first because the next line moves clip away.
    record_.push_back({clip->name(), source.gameObject().Path(), volume, loop, oneShot, source.world().time().unscaledTime});
    voices_.push_back({Handle<AudioSource>(&source), std::move(clip), volume, loop, oneShot, 0, nextVoiceId_++});
}

void AudioSystem::StopAll(const AudioSource& source, bool oneShotsToo) {
    std::erase_if(voices_, [&](const Voice& v) {
        const AudioSource* s = v.source.Get();
        // Voices whose source no longer exists are swept out here too, whichever source is being
        // stopped.
        return !s || (s == &source && (oneShotsToo || !v.oneShot));
    });
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return !v.oneShot && v.source.Get() == &source; });
}

}  // namespace engine
