/*
 * Passes presses on to the world's VirtualInput under buttonName, looking the system up on each
 * call, and does nothing while it is missing or the component is inactive.
 */
#include "platform/locomotion/VirtualButton.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "platform/virtual_input/VirtualInput.h"

namespace platform::locomotion {

virtual_input::VirtualInput* VirtualButton::Input() const { return world().GetSystem<virtual_input::VirtualInput>(); }

void VirtualButton::Start() {
    if (auto* button = GetComponent<engine::Button>()) {
        auto self = engine::HandleOf(this);
        // Holds a handle instead of `this`, because the listener is not removed here and a click
        // may come after the component is gone.
        button->onClick.AddListener([self] {
            if (VirtualButton* b = self.Get()) b->Tap();
        });
    }
}

void VirtualButton::OnEnable() {
    if (auto* in = Input()) in->RegisterButton(buttonName);
    else engine::Log::Error("VirtualButton on '" + gameObject().name() + "': the world has no VirtualInput system; it drives nothing");
}

void VirtualButton::OnDisable() {
    if (auto* in = Input()) {
        // Release() ignores an inactive component, so a press still held when the control goes
        // away is let go here.
        in->ReleaseButton(buttonName);
        in->UnRegisterButton(buttonName);
    }
}

void VirtualButton::Press() {
    if (!isActiveAndEnabled()) return;
    if (auto* in = Input()) in->PressButton(buttonName);
}

void VirtualButton::Release() {
    if (!isActiveAndEnabled()) return;
    if (auto* in = Input()) in->ReleaseButton(buttonName);
}

void VirtualButton::Tap() {
    Press();
    Release();
}

}  // namespace platform::locomotion
