// An on-screen button that drives one virtual-input button ("Jump", "Fly", "Descend", ...). It
// registers its button (under the name set then) when enabled and unregisters it when disabled. A tap on the UI Button
// of its object (engine/ui Button::Click, the scenario runner's `tap`) presses and releases the
// virtual button, which the controls see as one press in the next frame; the front end holds
// it with Press and Release (finger down and up).
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace platform::virtual_input {
class VirtualInput;
}

namespace platform::locomotion {

class VirtualButton : public engine::Component {
public:
    std::string buttonName = "Jump";

    void Press();
    void Release();
    // A press and release together: a tap.
    void Tap();

    // Adds the tap to the click listeners of the UI Button on its object, if there is one.
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    virtual_input::VirtualInput* Input() const;
};

}  // namespace platform::locomotion
