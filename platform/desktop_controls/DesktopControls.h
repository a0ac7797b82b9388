// The desktop's keyboard, mouse and gamepad driving the game's controls: each frame the
// bindings (ControlBindings.h) are read from the devices and written to the world's virtual
// input, UI buttons are clicked as a tap would click them, and front-end commands are given.
// Mouse clicks and touches reach the UI through a PointerRouter, with the on-screen controls
// held as a finger holds them: a joystick follows the pointer, a virtual button or a pedal is
// pressed from press to release.
//
// An axis or button is written only when what the devices ask of it changes, so an idle
// keyboard never overrides an on-screen control that is being dragged; an axis or button that
// does not exist now (its control is off screen) is written when it appears.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputDevices.h"
#include "engine/input/PointerRouter.h"
#include "platform/desktop_controls/ControlBindings.h"

namespace platform::desktop_controls {

class DesktopControls {
public:
    // Uses the world's VirtualInput and UISystem (both must be there when Update and the
    // pointer run; a world without a VirtualInput is logged once and gets no input).
    explicit DesktopControls(engine::World& world, std::vector<Binding> bindings = DefaultBindings());

    // Every SDL event, as it arrives.
    void HandleEvent(const SDL_Event& event);
    // Once a frame, before the world's frame, with the real time since the last call: writes
    // the bindings, then forgets the frame's presses and motion.
    void Update(double realDeltaSeconds);

    // Called with a Command target's name ("help", "overlay") on its input's press.
    void SetCommandHandler(std::function<void(const std::string&)> handler) { onCommand_ = std::move(handler); }

    const std::vector<Binding>& bindings() const { return bindings_; }
    engine::InputDevices& devices() { return devices_; }
    engine::PointerRouter& pointer() { return pointer_; }

private:
    float Contribution(const Binding& b, double dt) const;
    bool Held(const Binding& b) const;
    bool Pressed(const Binding& b) const;
    void Click(const std::vector<std::string>& names);
    engine::PointerRouter::Grab GrabControl(const engine::PointerRouter::Press& press);

    engine::World* world_;
    std::vector<Binding> bindings_;
    engine::InputDevices devices_;
    engine::PointerRouter pointer_;
    std::function<void(const std::string&)> onCommand_;
    std::map<std::string, float> axesWritten_;
    std::map<std::string, bool> buttonsWritten_;
    std::vector<bool> heldLastFrame_;  // by binding: for the presses of pad axes used as buttons
    bool missingInputLogged_ = false;
};

}  // namespace platform::desktop_controls
