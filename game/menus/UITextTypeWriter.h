// The typewriter on the mission text label of the objective panel: PlayText types out the
// text the label holds, one character each 0.05 s of real time (so it types while the game is
// frozen), then shows the panel's OK button.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/gameplay/TypeWriterEffect.h"

namespace engine {
class Text;
}

namespace game {

class UITextTypeWriter : public engine::Component, public TypeWriterEffect {
public:
    // Real seconds between one character and the next, and after the last before the OK button.
    static constexpr double kSecondsPerCharacter = 0.05;

    // The label on this object; found when the component is created.
    engine::Handle<engine::Text> txt;
    // The full text being typed; taken from the label when the typing starts.
    std::string story;
    // The objective panel's OK button (the in-level screens' `okBtn`), shown when the typing
    // ends; wired by the scene builder.
    engine::Handle<engine::GameObject> okBtn;

    // The typing routine, for the caller to start (on any component; it ends with that one's
    // object, or quietly when this one is gone). Without a label it shows the OK button at once.
    engine::Routine PlayText() override;

    void Awake() override;

private:
    static engine::Routine Typing(engine::Handle<UITextTypeWriter> self);
    void ShowOkButton();
};

}  // namespace game
