/*
 * Turns device state into game input once a frame and lets the pointer hold on-screen controls.
 * HandleEvent feeds each SDL event to both the device tracker and the pointer router. Update then
 * sums the bindings by target name, fires clicks and commands as it meets them, and writes changed
 * axes and buttons to VirtualInput. Pointer presses take another path: the router calls
 * GrabControl, which answers with the drag and release callbacks for the control under the press.
 */
#include "platform/desktop_controls/DesktopControls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UI.h"
#include "platform/locomotion/VirtualButton.h"
#include "platform/locomotion/VirtualJoystick.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/virtual_input/VirtualInput.h"

namespace platform::desktop_controls {

using engine::Handle;
using engine::PointerRouter;

DesktopControls::DesktopControls(engine::World& world, std::vector<Binding> bindings)
    : world_(&world), bindings_(std::move(bindings)), pointer_(world), heldLastFrame_(bindings_.size(), false) {
    // The handler captures `this`, so the object must stay at one address: a copied or moved one
    // would still call into the original.
    pointer_.AddPressHandler([this](const PointerRouter::Press& press) { return GrabControl(press); });
}

void DesktopControls::HandleEvent(const SDL_Event& event) {
    devices_.HandleEvent(event);
    pointer_.HandleEvent(event);
}

namespace {

// Rescales what lies past the dead zone so the output grows from 0 instead of jumping to 0.2 at
// its edge: 0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and -0.6 gives -0.5.
float PastDeadZone(float value) {
    const float magnitude = std::fabs(value);
    if (magnitude <= kPadDeadZone) return 0;
    return std::copysign(std::min(1.0f, (magnitude - kPadDeadZone) / (1 - kPadDeadZone)), value);
}

}  // namespace

float DesktopControls::Contribution(const Binding& b, double dt) const {
    switch (b.input.kind) {
    case Input::Kind::Key:
        return devices_.KeyHeld(static_cast<SDL_Scancode>(b.input.code)) ? b.scale : 0.0f;
    case Input::Kind::PadButton:
        return devices_.PadHeld(static_cast<SDL_GameControllerButton>(b.input.code)) ? b.scale : 0.0f;
    case Input::Kind::PadAxis:
        return PastDeadZone(devices_.PadAxis(static_cast<SDL_GameControllerAxis>(b.input.code))) * b.scale;
    case Input::Kind::MouseX:
    case Input::Kind::MouseY: {
        // Motion is divided by `dt` to get a speed, so a zero `dt` must leave here. For example, 5
        // pixels in 1/60 s is 300 a second, a deflection of 0.5.
        if (!devices_.MouseHeld(SDL_BUTTON_RIGHT) || dt <= 0) return 0;
        const float pixels = b.input.kind == Input::Kind::MouseX ? devices_.mouseMotion().x : devices_.mouseMotion().y;
        return std::clamp(pixels / static_cast<float>(dt) / kMouseFullSpeed, -1.0f, 1.0f) * b.scale;
    }
    }
    return 0;
}

// With a `scale` of 1 a stick has to pass about 0.6 raw, which is 0.5 after the dead zone; pushed
// the other way the product is negative and it is not held. Mouse motion never counts as held,
// because Contribution gets a `dt` of 0.
bool DesktopControls::Held(const Binding& b) const {
    if (b.input.kind == Input::Kind::PadAxis)
        return PastDeadZone(devices_.PadAxis(static_cast<SDL_GameControllerAxis>(b.input.code))) * b.scale > 0.5f;
    return Contribution(b, 0) != 0;
}

bool DesktopControls::Pressed(const Binding& b) const {
    switch (b.input.kind) {
    case Input::Kind::Key: return devices_.KeyPressed(static_cast<SDL_Scancode>(b.input.code));
    case Input::Kind::PadButton: return devices_.PadPressed(static_cast<SDL_GameControllerButton>(b.input.code));
    // A stick's press is the step from not held at the end of the last Update to held now. The
    // index comes from the address of `b`, which must therefore be an element of `bindings_` and
    // not a copy.
    case Input::Kind::PadAxis: return Held(b) && !heldLastFrame_[static_cast<std::size_t>(&b - bindings_.data())];
    default: return false;
    }
}

void DesktopControls::Update(double dt) {
    auto* in = world_->GetSystem<virtual_input::VirtualInput>();
    // Clicks and commands below still work without a VirtualInput; just the axis and button writes
    // are skipped.
    if (!in && !missingInputLogged_) {
        engine::Log::Error("DesktopControls: the world has no VirtualInput system; keys and pads drive nothing");
        missingInputLogged_ = true;
    }
    // Gathered by name before anything is written, so inputs can share a target: opposite keys at
    // 1 and -1 cancel to 0, and a key plus half a stick makes 1.5, clamped to 1 below.
    std::map<std::string, float> axes;
    std::map<std::string, bool> buttons;
    for (const Binding& b : bindings_) {
        const std::string& name = b.target.names.empty() ? std::string() : b.target.names.front();
        switch (b.target.kind) {
        case Target::Kind::Axis: axes[name] += Contribution(b, dt); break;
        case Target::Kind::Button: buttons[name] = buttons[name] || Held(b); break;
        case Target::Kind::Click:
            if (Pressed(b)) Click(b.target.names);
            break;
        case Target::Kind::Command:
            if (Pressed(b) && onCommand_) onCommand_(name);
            break;
        }
    }
    if (in) {
        for (auto& [name, value] : axes) {
            value = std::clamp(value, -1.0f, 1.0f);
            if (!in->AxisExists(name)) {
                axesWritten_[name] = 0;  // written when it appears, if asked for then
                continue;
            }
            auto [it, fresh] = axesWritten_.try_emplace(name, 0.0f);
            // Compared with the last value written from here, not the axis's present one: letting
            // go of a key writes one 0, then leaves the axis to others.
            if (it->second != value) in->SetAxis(name, value);
            it->second = value;
        }
        for (auto& [name, held] : buttons) {
            if (!in->ButtonExists(name)) {
                // Forgetting the press makes a key that is still held count as a change once the
                // button exists again.
                buttonsWritten_[name] = false;
                continue;
            }
            auto [it, fresh] = buttonsWritten_.try_emplace(name, false);
            if (it->second != held) {
                if (held) in->PressButton(name);
                else in->ReleaseButton(name);
            }
            it->second = held;
        }
    }
    // Has to follow the binding loop: refreshed earlier, it would make Pressed miss each stick
    // press.
    for (std::size_t i = 0; i < bindings_.size(); ++i) heldLastFrame_[i] = Held(bindings_[i]);
    devices_.EndFrame();
}

// Tries every object of one name before the next name, and goes on while Click returns false, so a
// press clicks at most one button.
void DesktopControls::Click(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        for (engine::GameObject* o : world_->FindAllByName(name))
            if (auto* button = o->GetComponent<engine::Button>(); button && button->Click()) return;
}

PointerRouter::Grab DesktopControls::GrabControl(const PointerRouter::Press& press) {
    using platform::vehicle::DrivingControls;
    using platform::vehicle::Pedal;
    if (engine::Button* button = press.button) {
        if (!button->IsInteractable()) return {};
        engine::GameObject& object = button->gameObject();
        if (auto* virtualButton = object.GetComponent<locomotion::VirtualButton>(); virtualButton && virtualButton->isActiveAndEnabled()) {
            virtualButton->Press();
            // The callbacks keep handles rather than pointers, since a control may be destroyed
            // while it is held; the release then does nothing.
            return {nullptr, [held = engine::HandleOf(virtualButton)] {
                        if (auto* b = held.Get()) b->Release();
                    }};
        }
        for (DrivingControls* controls : world_->FindObjectsOfType<DrivingControls>()) {
            const std::pair<Handle<engine::Button>, Pedal> pedals[] = {{controls->gasPedal, Pedal::Gas},
                                                                       {controls->brakePedal, Pedal::Brake},
                                                                       {controls->steerLeft, Pedal::Left},
                                                                       {controls->steerRight, Pedal::Right}};
            for (const auto& [pedalButton, pedal] : pedals)
                if (pedalButton.Get() == button) {
                    controls->Press(pedal);
                    return {nullptr, [held = engine::HandleOf(controls), pedal = pedal] {
                                if (auto* c = held.Get()) c->Release(pedal);
                            }};
                }
        }
        return {};  // an ordinary button: a tap on release
    }
    std::vector<locomotion::VirtualJoystick*> sticks = world_->FindObjectsOfType<locomotion::VirtualJoystick>();
    // Goes from the last stick found to the first; the first active one whose OnPointerDown
    // accepts the point keeps the pointer.
    for (auto it = sticks.rbegin(); it != sticks.rend(); ++it) {
        locomotion::VirtualJoystick* stick = *it;
        if (!stick->isActiveAndEnabled() || !stick->OnPointerDown(press.point)) continue;
        auto held = engine::HandleOf(stick);
        return {[held](engine::Vec2 p) {
                    if (auto* s = held.Get()) s->OnDrag(p);
                },
                [held] {
                    if (auto* s = held.Get()) s->OnPointerUp();
                }};
    }
    return {};
}

}  // namespace platform::desktop_controls
