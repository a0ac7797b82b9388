// The menu hero: while enabled, strikes a random pose every `animationDelay` seconds of game
// time by firing one of its animator's four triggers (Punch, Victory, Kick, Idle), drawn
// uniformly, the same one possibly twice in a row. One pose and the next are `animationDelay`
// plus one frame apart.
#pragma once

#include <array>
#include <string_view>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace game {

class SuperheroMenu : public engine::Component {
public:
    // The triggers by number.
    static constexpr std::array<std::string_view, 4> kPoseTriggers{"Punch", "Victory", "Kick", "Idle"};

    // The model's animator, taken from this object when the component wakes. Without one the
    // hero is logged once and strikes no pose.
    engine::Handle<engine::Animator> animator;
    // Seconds of game time before each new pose; read once, when the component wakes.
    float animationDelay = 3;
    // The pause before each pose, built when the component wakes and reused for every pause.
    engine::detail::WaitAwaiter wfs;
    // True while the component is enabled.
    bool isActive = false;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine AnimationLoop();
};

}  // namespace game
