// A looping clip on an AudioSource of its own that follows a wanted volume and pitch every
// frame: it starts (recorded as a start of the clip) when the wanted volume rises above 0,
// fades towards the wanted volume at kFadePerSecond instead of cutting, and stops once it has
// faded out. The source is positional (heard from the listener at the active camera).
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

// What a loop should sound like now: volume 0..1 and playback rate.
struct LoopLevel {
    float volume = 0;
    float pitch = 1;
};

class SoundLoop {
public:
    // Volume units a second: from silence to full in a quarter of a second.
    static constexpr float kFadePerSecond = 4.0f;

    // Adds the loop's source to `owner`, heard at full gain up to `minDistance` and falling off
    // inversely to `maxDistance`.
    void Attach(engine::GameObject& owner, float minDistance, float maxDistance);
    // Once a frame with the real time since the last: moves the loop towards `wanted` (`clip`
    // null or the source gone: nothing plays).
    void Follow(const std::shared_ptr<const engine::AudioClip>& clip, LoopLevel wanted, double realDeltaTime);
    // Stops at once (no fade).
    void Stop();

    bool isPlaying() const;
    // The volume and pitch the source has now.
    float volume() const;
    float pitch() const;
    engine::AudioSource* source() const { return source_.Get(); }

private:
    engine::Handle<engine::AudioSource> source_;
};

}  // namespace game
