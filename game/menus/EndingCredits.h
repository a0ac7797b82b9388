// The ending after the last level: while the finale plays (its shots are scene content on a
// timeline), the credits roll up the screen, and after `length` seconds of real time the main
// menu loads. The skip button (`SkipEnding`) loads it at once. The menu loads once, whichever
// comes first. The menu music plays over it when a sound controller exists.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {
class RectTransform;
}

namespace game {

class SoundController;

class EndingCredits : public engine::Component {
public:
    // Seconds of real time from the start to the main menu.
    double length = 20;
    // The ending's skip button; hidden once the ending is left. May be empty.
    engine::Handle<engine::GameObject> endingSkipBtn;
    // The credits' rectangle: its anchored height goes from `creditsFrom` to `creditsTo`, evenly
    // over `length`. May be empty.
    engine::Handle<engine::RectTransform> credits;
    float creditsFrom = 0;
    float creditsTo = 0;
    // When unset or gone at the start, SoundController::instance_, else the first one found.
    engine::Handle<SoundController> soundController;

    // The skip button: on to the main menu now.
    void SkipEnding();
    // The end of the ending: on to the main menu (once).
    void EndEnding();
    // Seconds of real time since the start.
    double elapsed() const;

    void Start() override;
    void Update() override;

private:
    void RollCredits();
    double startedAt_ = 0;
    bool leaving_ = false;
};

}  // namespace game
