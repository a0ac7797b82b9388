/*
 * Turns pointer positions into a two-axis deflection and writes it to VirtualInput. OnPointerDown
 * starts a drag that OnDrag follows until OnPointerUp, and each passes its result through
 * SetValue, which applies the dead zone and length limit before Write sends both axes.
 */
#include "platform/locomotion/VirtualJoystick.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "platform/virtual_input/VirtualInput.h"

namespace platform::locomotion {

using engine::Vec2;

virtual_input::VirtualInput* VirtualJoystick::Input() const {
    return world().GetSystem<virtual_input::VirtualInput>();
}

void VirtualJoystick::OnEnable() {
    auto* in = Input();
    if (!in) {
        engine::Log::Error("VirtualJoystick on '" + gameObject().name() + "': the world has no VirtualInput system; it drives nothing");
        return;
    }
    in->RegisterAxis(horizontalAxisName);
    in->RegisterAxis(verticalAxisName);
    value_ = {};
    pressed_ = false;
    Write();
}

void VirtualJoystick::OnDisable() {
    value_ = {};
    pressed_ = false;
    if (auto* in = Input()) {
        in->UnRegisterAxis(horizontalAxisName);
        in->UnRegisterAxis(verticalAxisName);
    }
}

bool VirtualJoystick::OnPointerDown(Vec2 screenPoint) {
    if (!isActiveAndEnabled()) return false;
    if (!engine::GetScreenRect(gameObject()).Contains(screenPoint)) return false;
    // Set before OnDrag, which ignores the pointer unless a press is held; the stick deflects at
    // once to the pressed point.
    pressed_ = true;
    OnDrag(screenPoint);
    return true;
}

void VirtualJoystick::OnDrag(Vec2 screenPoint) {
    if (!pressed_ || !isActiveAndEnabled()) return;
    const engine::Rect rect = engine::GetScreenRect(gameObject());
    const float r = radius > 0 ? radius : rect.width * 0.5f;
    if (!(r > 0)) return;
    // With radius 0 on a pad 200 pixels wide, r is 100, and a pointer 50 pixels right of the
    // centre gives x = 0.5.
    SetValue((screenPoint - rect.center()) * (1.0f / r));
}

void VirtualJoystick::OnPointerUp() {
    pressed_ = false;
    SetValue({});
}

void VirtualJoystick::SetValue(Vec2 value) {
    const float len = std::sqrt(value.x * value.x + value.y * value.y);
    if (!(len >= deadZone)) value = {};  // also catches NaN
    else if (len > 1) value = value * (1.0f / len);
    value_ = value;
    Write();
}

void VirtualJoystick::Write() {
    if (!isActiveAndEnabled()) return;
    if (auto* in = Input()) {
        in->SetAxis(horizontalAxisName, value_.x);
        in->SetAxis(verticalAxisName, value_.y);
    }
}

}  // namespace platform::locomotion
