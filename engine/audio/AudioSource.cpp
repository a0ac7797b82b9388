/*
 * Turns calls on a source into voices held by the world's AudioSystem, with no playback state kept
 * here beyond the source's own fields. Play and PlayOneShot reach the system through SystemOf,
 * which reports a missing one; stopping, fading and asking do nothing without it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {
namespace {

AudioSystem* SystemOf(const AudioSource& source) {
    auto* system = source.world().GetSystem<AudioSystem>();
    if (!system) {
        // A function static, so the error is logged once per process, not once per source or
        // world.
        static bool warned = false;
        if (!warned) Log::Error("AudioSource: the world has no AudioSystem; sounds stay silent");
        warned = true;
    }
    return system;
}

}  // namespace

void AudioSource::Play() {
    if (!clip || !isActiveAndEnabled()) return;
    if (auto* system = SystemOf(*this)) {
        // Passing false spares the one-shots: restarting the clip lets them ring out.
        system->StopAll(*this, false);
        system->Start(*this, clip, std::clamp(volume, 0.0f, 1.0f), loop, false);
    }
}

void AudioSource::Stop() {
    if (auto* system = world().GetSystem<AudioSystem>()) system->StopAll(*this, true);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    // The product is clamped after scaling: volume 0.5 with scale 3 starts at 1, not 1.5.
    if (auto* system = SystemOf(*this))
        system->Start(*this, std::move(oneShot), std::clamp(volume * volumeScale, 0.0f, 1.0f), false, true);
}

void AudioSource::SetVolume(float newVolume) {
    volume = std::clamp(newVolume, 0.0f, 1.0f);
    if (auto* system = world().GetSystem<AudioSystem>()) system->SetClipVolume(*this, volume);
}

bool AudioSource::isPlaying() const {
    const auto* system = world().GetSystem<AudioSystem>();
    return system && system->IsPlaying(*this);
}

}  // namespace engine
