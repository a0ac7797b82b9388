// The hero's own sounds, on the hero's object: the jetpack's thrust loop while the jetpack is
// on and the hero flies (louder and higher with the thrust: speed and climb), the wind while
// flying (with the speed), and a footstep for every stride walked on the ground. The clips are
// the sound controller's (`jetpackLoop`, `windLoop`, `footstep`); nothing plays without a
// controller, with the music switch off (the switch of every gameplay effect), or while the
// game is paused or frozen (time scale under 0.5), and the loops fade rather than cut.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "game/gameplay/SoundLoop.h"

namespace game {

class HeroSounds : public engine::Component {
public:
    // Distance walked on the ground between two footsteps.
    float strideLength = 1.5f;

    // The jetpack loop for a hero moving at `speed` and climbing at `climb` (units / s) with a
    // flying speed of `flyingSpeed`, the jetpack on and flying.
    static LoopLevel JetpackLevel(float speed, float climb, float flyingSpeed);
    // The wind while flying at `speed`.
    static LoopLevel WindLevel(float speed, float flyingSpeed);

    const SoundLoop& jetpack() const { return jetpack_; }
    const SoundLoop& wind() const { return wind_; }

    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    SoundLoop jetpack_;
    SoundLoop wind_;
    engine::Handle<engine::AudioSource> steps_;
    float walked_ = 0;
    int stepCount_ = 0;
};

}  // namespace game
