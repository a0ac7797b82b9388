/*
 * Drives one looping positional source whose volume glides towards a wanted level. Attach creates
 * the source, and repeated calls to Follow start it from silence, fade it and stop it once it is
 * silent.
 */
#include "game/gameplay/SoundLoop.h"

#include <algorithm>
#include <cmath>

namespace game {

void SoundLoop::Attach(engine::GameObject& owner, float minDistance, float maxDistance) {
    auto* source = owner.AddComponent<engine::AudioSource>();
    source->loop = true;
    source->spatial = true;
    source->minDistance = minDistance;
    source->maxDistance = maxDistance;
    source->rolloff = engine::AudioSource::Rolloff::Inverse;
    source->volume = 0;
    source_ = engine::Handle<engine::AudioSource>(source);
}

void SoundLoop::Follow(const std::shared_ptr<const engine::AudioClip>& clip, LoopLevel wanted, double realDeltaTime) {
    engine::AudioSource* source = source_.Get();
    if (!source) return;
    // A missing clip or non-finite volume counts as 0, so a playing loop fades out instead of
    // cutting off.
    const float target = clip && std::isfinite(wanted.volume) ? std::clamp(wanted.volume, 0.0f, 1.0f) : 0.0f;
    if (std::isfinite(wanted.pitch)) source->pitch = wanted.pitch;
    // The clip is taken only at a start; a different one passed while playing waits until the loop
    // has stopped.
    if (!source->isPlaying()) {
        if (target <= 0 || !clip || !source->isActiveAndEnabled()) return;
        source->clip = clip;
        source->volume = 0;
        source->Play();
    }
    const float step = kFadePerSecond * static_cast<float>(std::max(0.0, realDeltaTime));
    const float now = source->volume;
    // The min and max prevent overshoot: from 0.25 towards 0.3 with a step of 0.1, the result is
    // 0.3, not 0.35.
    const float next = now < target ? std::min(target, now + step) : std::max(target, now - step);
    if (next != now) source->SetVolume(next);
    // Both must be 0, or a loop just started with no time elapsed would stop at once.
    if (next <= 0 && target <= 0) source->Stop();
}

// Cuts the loop immediately, without the fade.
void SoundLoop::Stop() {
    if (engine::AudioSource* source = source_.Get()) {
        source->Stop();
        source->volume = 0;
    }
}

bool SoundLoop::isPlaying() const {
    const engine::AudioSource* source = source_.Get();
    return source && source->isPlaying();
}

float SoundLoop::volume() const {
    const engine::AudioSource* source = source_.Get();
    return source && source->isPlaying() ? source->volume : 0.0f;
}

float SoundLoop::pitch() const {
    const engine::AudioSource* source = source_.Get();
    return source ? source->pitch : 1.0f;
}

}  // namespace game
