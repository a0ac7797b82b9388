// An on-screen joystick: a round pad on a UI element that writes two virtual-input axes, by
// default "Horizontal" and "Vertical" (the hero's stick); a second one with "Analog X" and
// "Analog Y" makes the orbit pad. It registers its axes (under the names set then) when enabled
// and unregisters them when disabled, so the axes exist exactly while the control is on screen.
//
// The front end passes pointer events in screen pixels: a press on the pad, drags, and the
// release, which puts the stick back at rest. The deflection is the pointer's offset from the
// centre of the element's rectangle over `radius` pixels (half the rectangle's width when 0),
// its length at most 1, less than `deadZone` counting as none. Keyboards, gamepads and scripts
// write the same axes through VirtualInput, or call SetValue.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace platform::virtual_input {
class VirtualInput;
}

namespace platform::locomotion {

class VirtualJoystick : public engine::Component {
public:
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    float radius = 0;
    float deadZone = 0.05f;

    // Pointer events, in screen pixels (origin bottom-left). A press outside the element's
    // rectangle is not taken and returns false; drags and releases follow only a taken press.
    bool OnPointerDown(engine::Vec2 screenPoint);
    void OnDrag(engine::Vec2 screenPoint);
    void OnPointerUp();
    // Deflects the stick directly (x right, y up), clamped to length 1.
    void SetValue(engine::Vec2 value);
    engine::Vec2 value() const { return value_; }
    bool pressed() const { return pressed_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    virtual_input::VirtualInput* Input() const;
    void Write();

    engine::Vec2 value_{};
    bool pressed_ = false;
};

}  // namespace platform::locomotion
