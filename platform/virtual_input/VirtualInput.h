// Virtual axes and buttons by name, as a cross-platform input package offers them: on-screen
// joysticks and buttons, the keyboard, a gamepad and scripts all write here, and the game's
// controls read here, so every kind of input drives the same code.
//
// An axis or button exists once registered (a control registers what it drives when it is
// enabled) until unregistered; reading one that does not exist gives 0 / false. Presses land
// between frames and are seen as "down" / "up" during the next frame only.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/World.h"

namespace platform::virtual_input {

// One write that changed what the input holds: an axis's new value, or a button pressed or
// released. Writes that change nothing (an axis set to its value, a held button pressed, a
// name not registered) are not changes.
struct InputChange {
    enum class Kind { Axis, Press, Release };
    Kind kind = Kind::Axis;
    std::string name;
    float value = 0;  // Axis: the value now held
};

class VirtualInput : public engine::WorldSystem {
public:
    // Told of every change as it is made (a recorder of the player's input); empty: none.
    void SetChangeObserver(std::function<void(const InputChange&)> observer) { observer_ = std::move(observer); }

    // Registering a name already registered keeps its value and returns false.
    bool RegisterAxis(const std::string& name);
    bool RegisterButton(const std::string& name);
    void UnRegisterAxis(const std::string& name);
    void UnRegisterButton(const std::string& name);
    bool AxisExists(const std::string& name) const { return axes_.count(name) != 0; }
    bool ButtonExists(const std::string& name) const { return buttons_.count(name) != 0; }

    // Sets an axis (clamped to -1..1); ignored for an axis that does not exist.
    void SetAxis(const std::string& name, float value);
    float GetAxis(const std::string& name) const;

    // Presses and releases a button; ignored for a button that does not exist.
    void PressButton(const std::string& name);
    void ReleaseButton(const std::string& name);
    // Held now.
    bool GetButton(const std::string& name) const;
    // Pressed / released since the frame before this one.
    bool GetButtonDown(const std::string& name) const;
    bool GetButtonUp(const std::string& name) const;

    void OnFrameBegin(engine::World&) override;

private:
    struct Button {
        bool held = false;
        bool pendingDown = false, pendingUp = false;  // since the last frame began
        bool down = false, up = false;                // during this frame
    };
    std::map<std::string, float> axes_;
    std::map<std::string, Button> buttons_;
    std::function<void(const InputChange&)> observer_;
};

}  // namespace platform::virtual_input
