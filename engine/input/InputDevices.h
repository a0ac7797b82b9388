// The state of the keyboard, the mouse and the gamepads, kept from SDL events: what is held
// now, and what was pressed, released or moved since the last EndFrame. State comes from the
// events alone (nothing is polled), so events made in code drive it as real devices do.
//
// Keys are SDL scancodes (a key's place on the keyboard: WASD stays WASD on any layout). Mouse
// events SDL makes up from touches are left out (fingers reach the UI through PointerRouter).
// Gamepads go through SDL's game controller API: every pad counts, a button is held while any
// pad holds it and an axis reads the pad that deflects it most. Controllers are opened as SDL
// reports them when the game-controller subsystem is up; without it, their events still count.
#pragma once

#include <SDL.h>

#include <map>
#include <set>

#include "engine/core/Math.h"

namespace engine {

class InputDevices {
public:
    InputDevices() = default;
    ~InputDevices();
    InputDevices(const InputDevices&) = delete;
    InputDevices& operator=(const InputDevices&) = delete;

    // Takes one event; true when it was keyboard, mouse or gamepad input.
    bool HandleEvent(const SDL_Event& event);
    // Called once a frame after the frame has read the state: forgets the presses, releases
    // and mouse motion gathered since the last call.
    void EndFrame();

    bool KeyHeld(SDL_Scancode key) const { return keysHeld_.count(key) != 0; }
    bool KeyPressed(SDL_Scancode key) const { return keysPressed_.count(key) != 0; }
    bool KeyReleased(SDL_Scancode key) const { return keysReleased_.count(key) != 0; }

    // In window coordinates (pixels, origin top-left).
    Vec2 mousePosition() const { return mousePosition_; }
    // Motion since the last EndFrame, in window pixels (y down).
    Vec2 mouseMotion() const { return mouseMotion_; }
    // `button` is SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, ...
    bool MouseHeld(int button) const { return (mouseButtons_ & SDL_BUTTON(button)) != 0; }

    bool PadHeld(SDL_GameControllerButton button) const;
    bool PadPressed(SDL_GameControllerButton button) const { return padPressed_.count(button) != 0; }
    bool PadReleased(SDL_GameControllerButton button) const { return padReleased_.count(button) != 0; }
    // -1..1 for the sticks (y down positive, as SDL reports), 0..1 for the triggers.
    float PadAxis(SDL_GameControllerAxis axis) const;
    // Pads opened through SDL (not those only heard of through events).
    int openPadCount() const { return static_cast<int>(opened_.size()); }

private:
    struct Pad {
        std::set<int> held;
        float axes[SDL_CONTROLLER_AXIS_MAX] = {};
    };

    std::set<int> keysHeld_, keysPressed_, keysReleased_;
    Vec2 mousePosition_{}, mouseMotion_{};
    Uint32 mouseButtons_ = 0;
    std::map<SDL_JoystickID, Pad> pads_;
    std::set<int> padPressed_, padReleased_;
    std::map<SDL_JoystickID, SDL_GameController*> opened_;
};

}  // namespace engine
