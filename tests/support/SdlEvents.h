// SDL events made in code, for input tests: what a keyboard, mouse, finger or gamepad would
// send, without a window or a device.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace hrtest {

// Fills in the scancode but no key symbol or modifiers: `e{}` leaves those zero, so a reader going
// by `keysym.sym` would see SDLK_UNKNOWN.
inline SDL_Event KeyEvent(SDL_Scancode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = key;
    return e;
}

// `clicks` stays 0. Passing SDL_TOUCH_MOUSEID as `which` marks the event as one SDL made from a
// touch.
inline SDL_Event MouseButtonEvent(int button, bool down, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// The position and the step are independent here, so the caller keeps them consistent; the
// held-button mask stays 0.
inline SDL_Event MouseMotionEvent(int x, int y, int dx, int dy, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.which = which;
    return e;
}

// `type` is one of SDL's finger event types; `x` and `y` are fractions of the window (0 to 1), not
// pixels.
inline SDL_Event FingerEvent(Uint32 type, std::int64_t finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// `pad` is the joystick's instance id, not its device index.
inline SDL_Event PadButtonEvent(SDL_JoystickID pad, SDL_GameControllerButton button, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// Sticks span -32768 to 32767, triggers 0 to 32767.
inline SDL_Event PadAxisEvent(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

// Sends SIZE_CHANGED alone, without the RESIZED event.
inline SDL_Event WindowSizeEvent(int width, int height) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    e.window.data1 = width;
    e.window.data2 = height;
    return e;
}

}  // namespace hrtest
