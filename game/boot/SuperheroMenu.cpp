/*
 * Plays random poses from a coroutine that OnEnable starts and that runs while isActive holds.
 * Awake must come first, since it builds the pause the loop waits on.
 */
#include "game/boot/SuperheroMenu.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

void SuperheroMenu::Awake() {
    animator = engine::HandleOf(GetComponent<engine::Animator>());
    if (!animator) engine::Log::Error("SuperheroMenu on " + gameObject().Path() + ": no Animator; the hero strikes no pose");
    float delay = animationDelay;
    if (!std::isfinite(delay) || delay < 0) {
        engine::Log::Error("SuperheroMenu on " + gameObject().Path() + ": animationDelay " +
                           std::to_string(animationDelay) + " is not a delay; 3 s instead");
        // Only the local copy is corrected; animationDelay keeps the value it was given.
        delay = 3;
    }
    wfs = engine::WaitForSeconds(delay);
}

void SuperheroMenu::OnEnable() {
    isActive = true;
    StartCoroutine(AnimationLoop());
}

void SuperheroMenu::OnDisable() { isActive = false; }

engine::Routine SuperheroMenu::AnimationLoop() {
    while (isActive) {
        co_await wfs;
        // The draw is made even without an animator, so the loop uses up the world's random
        // numbers either way.
        const int pose = world().random().Range(0, static_cast<int>(kPoseTriggers.size()));
        if (engine::Animator* a = animator.Get()) a->SetTrigger(kPoseTriggers[pose]);
        // Even with a delay of 0, this wait holds the loop to one pose a frame.
        co_await engine::NextFrame();
    }
}

}  // namespace game
