/*
 * Keeps named axes and buttons that writers set and game code polls. Axis values and held states
 * change at once, while press and release edges wait in pending flags until OnFrameBegin publishes
 * them for one frame. The observer hears of actual changes only, after they are stored.
 */
#include "platform/virtual_input/VirtualInput.h"

#include <algorithm>

namespace platform::virtual_input {

// A name already registered keeps its value and yields false.
bool VirtualInput::RegisterAxis(const std::string& name) { return axes_.emplace(name, 0.0f).second; }

bool VirtualInput::RegisterButton(const std::string& name) { return buttons_.emplace(name, Button{}).second; }

void VirtualInput::UnRegisterAxis(const std::string& name) { axes_.erase(name); }

void VirtualInput::UnRegisterButton(const std::string& name) { buttons_.erase(name); }

void VirtualInput::SetAxis(const std::string& name, float value) {
    auto it = axes_.find(name);
    if (it == axes_.end()) return;
    const float clamped = std::clamp(value, -1.0f, 1.0f);
    // Compared after clamping, so going from 1 to 5 is no change and is not reported.
    if (it->second == clamped) return;
    it->second = clamped;
    if (observer_) observer_({InputChange::Kind::Axis, name, clamped});
}

float VirtualInput::GetAxis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

void VirtualInput::PressButton(const std::string& name) {
    auto it = buttons_.find(name);
    // Repeated presses while held are dropped, so one hold gives one down edge.
    if (it == buttons_.end() || it->second.held) return;
    it->second.held = true;
    it->second.pendingDown = true;
    if (observer_) observer_({InputChange::Kind::Press, name, 0});
}

void VirtualInput::ReleaseButton(const std::string& name) {
    auto it = buttons_.find(name);
    if (it == buttons_.end() || !it->second.held) return;
    it->second.held = false;
    it->second.pendingUp = true;
    if (observer_) observer_({InputChange::Kind::Release, name, 0});
}

bool VirtualInput::GetButton(const std::string& name) const {
    auto it = buttons_.find(name);
    // A button pressed and released between two frame starts is no longer held, but `down` still
    // makes it read as pressed for one frame.
    return it != buttons_.end() && (it->second.held || it->second.down);
}

bool VirtualInput::GetButtonDown(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.down;
}

bool VirtualInput::GetButtonUp(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.up;
}

void VirtualInput::OnFrameBegin(engine::World&) {
    for (auto& [name, b] : buttons_) {
        b.down = b.pendingDown;
        b.up = b.pendingUp;
        b.pendingDown = b.pendingUp = false;
    }
}

}  // namespace platform::virtual_input
