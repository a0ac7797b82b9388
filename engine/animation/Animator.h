// A small animation model: an Animator on a character's object names the skeleton mapping its
// animations play through (its avatar), the state it is in, and the triggers that move it from
// state to state. It computes no poses; a renderer or a timeline reads the state and the avatar.
//
//   auto* anim = hero.AddComponent<engine::Animator>();
//   anim->transitions = {{"Punch", "", "Punch"}, {"Idle", "", "Idle"}};
//   anim->SetTrigger("Punch");   // taken in the next Update: currentState() becomes "Punch"
//
// Transitions are checked once a frame in Update, whatever the time scale, in the order listed;
// at most one is taken a frame. Taking a transition uses up its trigger; a trigger that no
// transition takes stays set until ResetTrigger or until the animator is enabled again.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// The mapping of an animation's standard bones onto one model's skeleton. An animation played
// through an animator moves the model its avatar maps. An empty name is no avatar.
struct Avatar {
    std::string name;
    // Standard bone name ("Hips", "Head") to the name of the model's object that carries it.
    std::map<std::string, std::string> bones;

    bool isValid() const { return !name.empty(); }
    bool operator==(const Avatar&) const = default;
};

class Animator : public Component {
public:
    // A move to `to` when `trigger` is set and the current state is `from` (empty: any state).
    struct Transition {
        std::string trigger;
        std::string from;
        std::string to;
    };

    Avatar avatar;
    // The state entered each time the animator is enabled.
    std::string entryState = "Idle";
    std::vector<Transition> transitions;

    // Sets a trigger; recorded in triggerHistory().
    void SetTrigger(std::string_view name);
    // Clears a trigger that no transition has taken yet.
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // Goes to `state` at once, without a transition.
    void Play(std::string_view state);

    const std::string& currentState() const { return currentState_; }
    // Every SetTrigger call, oldest first.
    const std::vector<std::string>& triggerHistory() const { return triggerHistory_; }

    void OnEnable() override;
    void Update() override;

private:
    std::string currentState_;
    std::set<std::string, std::less<>> setTriggers_;
    std::vector<std::string> triggerHistory_;
};

}  // namespace engine
