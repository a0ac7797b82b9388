// A vehicle's sounds, on the vehicle's object while it is in play: the engine loop (its rate
// and volume rise with the speed), the tyres' skid when the car slides sideways or stops hard,
// and, on a
// vehicle with `siren` set (the ambulance), the siren. The clips are the sound controller's
// (`engineLoop`, `tyreSkid`, `siren`); gated like every gameplay effect (the music switch, a
// paused or frozen game), fading in and out.
#pragma once

#include "engine/core/Component.h"
#include "game/gameplay/SoundLoop.h"

namespace game {

class VehicleSounds : public engine::Component {
public:
    bool siren = false;

    // The engine at `speed` (units / s, either way) of a car whose top speed is `topSpeed`.
    static LoopLevel EngineLevel(float speed, float topSpeed);
    // The tyres sliding sideways at `slip` units / s, or locked by a hard stop: slowing by
    // `deceleration` units / s² at `speed`.
    static LoopLevel SkidLevel(float slip, float deceleration, float speed);

    const SoundLoop& engine() const { return engine_; }
    const SoundLoop& skid() const { return skid_; }
    const SoundLoop& sirenLoop() const { return siren_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    SoundLoop engine_;
    SoundLoop skid_;
    SoundLoop siren_;
    float lastSpeed_ = 0;
};

}  // namespace game
