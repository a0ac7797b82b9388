/*
 * Keeps the list of playing voices and works out what each should sound like. AudioSource adds
 * voices through Start and removes them through StopAll; OnFrameBegin moves them on by unscaled
 * time and drops those that have ended or lost their source. Refresh derives a voice's pitch and
 * stereo gains from its source and the listener, using Spatialize for distance and side and
 * EqualPowerPan for the channels.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
constexpr float kMinPitch = 0.05f, kMaxPitch = 4.0f;

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
}  // namespace

AudioSystem::Heard AudioSystem::Spatialize(const Listener& listener, Vec3 at, float minDistance, float maxDistance,
                                           AudioSource::Rolloff rolloff) {
    // Keeps 0 < lo <= hi even for zero, reversed or non-finite distances, so the divisions below
    // have a non-zero divisor.
    const float lo = std::max(1e-3f, Finite(minDistance, 1.0f));
    const float hi = std::max(lo, Finite(maxDistance, lo));
    const Vec3 offset = at - listener.position;
    const float distance = offset.Length();
    Heard out;
    if (!std::isfinite(distance)) return {0, 0};
    if (rolloff == AudioSource::Rolloff::Linear) {
        // With distances 10 and 50, a source 30 away gets (50 - 30) / 40 = 0.5. When lo equals hi
        // the first test catches everything from there on, so hi - lo is not divided by.
        if (distance >= hi) out.gain = 0;
        else if (distance > lo) out.gain = (hi - distance) / (hi - lo);
    } else {
        // With distances 1 and 50, a source 4 away gets 0.25, and one at 80 stays at 1/50 = 0.02.
        out.gain = lo / std::clamp(distance, lo, hi);
    }
    // A source on top of the listener has no direction, so its pan stays 0.
    if (distance > 1e-4f) out.pan = std::clamp(offset.Dot(listener.right.Normalized()) / distance, -1.0f, 1.0f);
    return out;
}

AudioSystem::PanGains AudioSystem::EqualPowerPan(float pan) {
    pan = std::clamp(Finite(pan, 0), -1.0f, 1.0f);
    // Gives centred sounds exactly 1 per side, free of rounding.
    if (pan == 0) return {1, 1};
    const float angle = (pan + 1.0f) * 0.78539816f;  // 0..pi/2
    constexpr float kCentre = 1.41421356f;  // 1 / cos(pi/4)
    // Full right gives about 1.414 on the right and 0 on the left, so a channel gain can exceed 1.
    // The max removes a tiny negative cosine from rounding at the end of the range.
    return {std::max(0.0f, std::cos(angle)) * kCentre, std::max(0.0f, std::sin(angle)) * kCentre};
}

void AudioSystem::SetListener(const Transform& transform) {
    const Quat r = transform.rotation();
    listener_ = {transform.position(), r * Vec3{1, 0, 0}, r * Vec3{0, 0, 1}};
}

bool AudioSystem::Played(const std::string& clipName) const {
    return std::any_of(record_.begin(), record_.end(), [&](const PlayRecord& r) { return r.clip == clipName; });
}

void AudioSystem::Refresh(Voice& v) const {
    const AudioSource* source = v.source.Get();
    // The voice keeps its last values; OnFrameBegin or StopAll removes it.
    if (!source) return;
    v.pitch = std::clamp(Finite(source->pitch, 1.0f), kMinPitch, kMaxPitch);
    float gain = v.volume, pan = Finite(source->panStereo, 0);
    if (source->spatial) {
        const Heard heard = Spatialize(listener_, source->gameObject().transform().position(), source->minDistance,
                                       source->maxDistance, source->rolloff);
        gain *= heard.gain;
        pan += heard.pan;
    }
    // The summed pan may leave -1..1; EqualPowerPan clamps it.
    const PanGains gains = EqualPowerPan(pan);
    v.gainLeft = gain * gains.left;
    v.gainRight = gain * gains.right;
}

void AudioSystem::Refresh() {
    for (Voice& v : voices_) Refresh(v);
}

void AudioSystem::OnFrameBegin(World& world) {
    const double dt = world.time().unscaledDeltaTime;
    // The pitch set during the last frame is the one the mix played the time since at.
    Refresh();
    // Advance first, then drop finished voices, then wrap loops: a 1 s loop at 0.9 that moves 0.2
    // ends at 0.1, while a one-shot there is removed.
    for (Voice& v : voices_) v.position += dt * v.pitch;
    std::erase_if(voices_, [](const Voice& v) {
        const AudioSource* source = v.source.Get();
        if (!source || !source->isActiveAndEnabled()) return true;
        if (v.loop) return false;
        return v.position >= v.clip->length();
    });
    for (Voice& v : voices_)
        if (v.loop && v.clip->length() > 0) v.position = std::fmod(v.position, v.clip->length());
}

void AudioSystem::Start(AudioSource& source, std::shared_ptr<const AudioClip> clip, float volume, bool loop,
                        bool oneShot) {
    // The record must be written before the next line moves `clip` away.
    record_.push_back({clip->name(), source.gameObject().Path(), volume, loop, oneShot, source.world().time().unscaledTime});
    voices_.push_back({Handle<AudioSource>(&source), std::move(clip), volume, loop, oneShot, 0, nextVoiceId_++});
    // Gives the new voice its pitch and gains at once, so a mixer reading it before the next frame
    // doesn't hear the defaults.
    Refresh(voices_.back());
}

void AudioSystem::StopAll(const AudioSource& source, bool oneShotsToo) {
    std::erase_if(voices_, [&](const Voice& v) {
        const AudioSource* s = v.source.Get();
        // Voices whose source is gone are swept out too, whichever source is being stopped.
        return !s || (s == &source && (oneShotsToo || !v.oneShot));
    });
}

void AudioSystem::SetClipVolume(const AudioSource& source, float volume) {
    for (Voice& v : voices_)
        if (!v.oneShot && v.source.Get() == &source) {
            v.volume = volume;
            Refresh(v);
        }
}

bool AudioSystem::IsPlaying(const AudioSource& source) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return !v.oneShot && v.source.Get() == &source; });
}

}  // namespace engine
