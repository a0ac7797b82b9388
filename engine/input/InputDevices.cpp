/*
 * Folds SDL events into two kinds of state: what is held, which lasts until the matching release,
 * and what changed during the frame, which EndFrame empties. Keeping them apart lets a key that
 * goes down and up within one frame still read as pressed, though it is no longer held. Gamepads
 * are tracked in two maps keyed by joystick instance id: opened_ owns the SDL handles, while pads_
 * holds the state built from events and gains an entry at a pad's first button or axis event.
 */
#include "engine/input/InputDevices.h"

#include <cmath>

namespace engine {

InputDevices::~InputDevices() {
    for (auto& [id, controller] : opened_) SDL_GameControllerClose(controller);
}

bool InputDevices::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
        // Auto-repeat events are used up but not recorded, so holding a key counts as one press.
        if (!e.key.repeat) {
            keysHeld_.insert(e.key.keysym.scancode);
            keysPressed_.insert(e.key.keysym.scancode);
        }
        return true;
    case SDL_KEYUP:
        keysHeld_.erase(e.key.keysym.scancode);
        keysReleased_.insert(e.key.keysym.scancode);
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        mousePosition_ = {static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)};
        mouseMotion_.x += static_cast<float>(e.motion.xrel);
        mouseMotion_.y += static_cast<float>(e.motion.yrel);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID) return false;
        mousePosition_ = {static_cast<float>(e.button.x), static_cast<float>(e.button.y)};
        if (e.type == SDL_MOUSEBUTTONDOWN) mouseButtons_ |= SDL_BUTTON(e.button.button);
        else mouseButtons_ &= ~SDL_BUTTON(e.button.button);
        return true;
    case SDL_CONTROLLERDEVICEADDED:
        // For this event `which` is a device index, while the other controller events carry an
        // instance id. The handle is stored under its instance id so that the removal event can
        // find it.
        if (SDL_WasInit(SDL_INIT_GAMECONTROLLER))
            if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
                opened_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
        return true;
    case SDL_CONTROLLERDEVICEREMOVED: {
        const SDL_JoystickID id = e.cdevice.which;
        if (auto it = opened_.find(id); it != opened_.end()) {
            SDL_GameControllerClose(it->second);
            opened_.erase(it);
        }
        if (auto it = pads_.find(id); it != pads_.end()) {
            // The pad's state is about to be erased, so its held buttons are reported as released;
            // otherwise PadHeld would turn false with no PadReleased to match.
            for (int b : it->second.held) padReleased_.insert(b);
            pads_.erase(it);
        }
        return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
        pads_[e.cbutton.which].held.insert(e.cbutton.button);
        padPressed_.insert(e.cbutton.button);
        return true;
    case SDL_CONTROLLERBUTTONUP:
        pads_[e.cbutton.which].held.erase(e.cbutton.button);
        padReleased_.insert(e.cbutton.button);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        // The axis number indexes a fixed array, so one outside it is dropped before it can write
        // past the end.
        if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
            // SDL gives -32768..32767; both ends map to full deflection.
            pads_[e.caxis.which].axes[e.caxis.axis] =
                e.caxis.value < 0 ? static_cast<float>(e.caxis.value) / 32768.0f : static_cast<float>(e.caxis.value) / 32767.0f;
        return true;
    default:
        return false;
    }
}

void InputDevices::EndFrame() {
    keysPressed_.clear();
    keysReleased_.clear();
    padPressed_.clear();
    padReleased_.clear();
    mouseMotion_ = {};
}

bool InputDevices::PadHeld(SDL_GameControllerButton button) const {
    for (const auto& [id, pad] : pads_)
        if (pad.held.count(button)) return true;
    return false;
}

float InputDevices::PadAxis(SDL_GameControllerAxis axis) const {
    if (axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return 0;
    float best = 0;
    for (const auto& [id, pad] : pads_)
        if (std::fabs(pad.axes[axis]) > std::fabs(best)) best = pad.axes[axis];
    return best;
}

}  // namespace engine
