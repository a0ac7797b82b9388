/*
 * Runs a string-keyed state machine: SetTrigger collects names in a set, and Update spends one of
 * them on the first listed transition that fits the current state. Enabling returns to the entry
 * state and drops pending triggers, but keeps the trigger history.
 */
#include "engine/animation/Animator.h"

namespace engine {

void Animator::SetTrigger(std::string_view name) {
    setTriggers_.emplace(name);
    triggerHistory_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = setTriggers_.find(name); it != setTriggers_.end()) setTriggers_.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const { return setTriggers_.find(name) != setTriggers_.end(); }

void Animator::Play(std::string_view state) { currentState_ = state; }

void Animator::OnEnable() {
    currentState_ = entryState;
    setTriggers_.clear();
}

void Animator::Update() {
    for (const Transition& t : transitions) {
        if (!t.from.empty() && t.from != currentState_) continue;
        auto it = setTriggers_.find(t.trigger);
        if (it == setTriggers_.end()) continue;
        // Erased before returning, or the same trigger would fire again next frame.
        setTriggers_.erase(it);
        currentState_ = t.to;
        return;
    }
}

}  // namespace engine
