// The mouse (or a finger) on the game's UI, as a player's pointer: a press on an on-screen
// joystick or hold button works it until the release; any other press and release over the
// same element is a tap through the UI's own hit test (UISystem::Tap, the one the scenario
// runner's `tap` uses), so what a click reaches is decided exactly as a scripted tap is.
#pragma once

#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "platform/locomotion/VirtualButton.h"
#include "platform/locomotion/VirtualJoystick.h"

namespace app {

// A window pixel (origin top-left, y down) as a UI screen point (origin bottom-left, y up) on
// a window `windowHeight` pixels high, whose UI screen is the window's size. Pixel centres.
engine::Vec2 WindowToScreen(float x, float y, int windowHeight);

class PointerInput {
public:
    void Press(engine::World& world, engine::Vec2 screenPoint);
    void Drag(engine::Vec2 screenPoint);
    // Ends the press; a tap when it began and ended over the same element.
    engine::TapResult Release(engine::World& world, engine::Vec2 screenPoint);

private:
    engine::Handle<platform::locomotion::VirtualJoystick> stick_;
    engine::Handle<platform::locomotion::VirtualButton> hold_;
    engine::Handle<engine::GameObject> pressed_;
    bool down_ = false;
};

}  // namespace app
