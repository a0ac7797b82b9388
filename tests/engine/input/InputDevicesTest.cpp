/*
 * Feeds made-up SDL events to InputDevices and reads back the keyboard, mouse and gamepad state
 * they leave. HandleEvent updates the state and reports whether the event was taken; EndFrame then
 * closes the frame, dropping presses, releases and mouse motion while held keys and buttons stay.
 * Except in the first test, events go straight to HandleEvent, so neither SDL's queue nor a real
 * device is involved.
 */
#include "engine/input/InputDevices.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/SdlEvents.h"

namespace engine {
namespace {

using namespace hrtest;

TEST(InputDevices, EventsPushedThroughSdlsQueueReachTheKeyboardState) {
    // SDL's event queue without a window or a video driver.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    InputDevices devices;
    SDL_Event down = KeyEvent(SDL_SCANCODE_W, true);
    // This key never went down, yet its release is still reported.
    SDL_Event up = KeyEvent(SDL_SCANCODE_A, false);
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on an error.
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    SDL_Event e;
    int taken = 0;
    while (SDL_PollEvent(&e)) taken += devices.HandleEvent(e) ? 1 : 0;
    EXPECT_EQ(taken, 2);
    EXPECT_TRUE(devices.KeyHeld(SDL_SCANCODE_W));
    EXPECT_TRUE(devices.KeyPressed(SDL_SCANCODE_W));
    EXPECT_TRUE(devices.KeyReleased(SDL_SCANCODE_A));
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(InputDevices, KeysAreHeldFromDownToUpAndPressesLastOneFrame) {
    InputDevices devices;
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_SPACE, true));
    EXPECT_TRUE(devices.KeyHeld(SDL_SCANCODE_SPACE));
    EXPECT_TRUE(devices.KeyPressed(SDL_SCANCODE_SPACE));
    // Ends the press but not the hold: a key stays held until its up event, however many frames
    // pass.
    devices.EndFrame();
    EXPECT_TRUE(devices.KeyHeld(SDL_SCANCODE_SPACE));
    EXPECT_FALSE(devices.KeyPressed(SDL_SCANCODE_SPACE));
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_SPACE, true, /*repeat=*/true));  // auto-repeat is no new press
    EXPECT_FALSE(devices.KeyPressed(SDL_SCANCODE_SPACE));
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_SPACE, false));
    EXPECT_FALSE(devices.KeyHeld(SDL_SCANCODE_SPACE));
    EXPECT_TRUE(devices.KeyReleased(SDL_SCANCODE_SPACE));
    devices.EndFrame();
    EXPECT_FALSE(devices.KeyReleased(SDL_SCANCODE_SPACE));
    // A tap within one frame is a press and a release of that frame.
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_F, true));
    devices.HandleEvent(KeyEvent(SDL_SCANCODE_F, false));
    // The press must outlast the up event within the frame, or code that looks once a frame would
    // miss a quick tap.
    EXPECT_TRUE(devices.KeyPressed(SDL_SCANCODE_F));
    EXPECT_TRUE(devices.KeyReleased(SDL_SCANCODE_F));
    EXPECT_FALSE(devices.KeyHeld(SDL_SCANCODE_F));
}

TEST(InputDevices, MouseMotionAddsUpOverAFrameAndTouchMadeMouseEventsAreLeftOut) {
    InputDevices devices;
    devices.HandleEvent(MouseMotionEvent(100, 50, 4, -2));
    devices.HandleEvent(MouseMotionEvent(106, 49, 6, -1));
    // Relative motion is summed, 4 + 6 = 10 and -2 - 1 = -3, while the position is simply that of
    // the last event.
    EXPECT_FLOAT_EQ(devices.mouseMotion().x, 10);
    EXPECT_FLOAT_EQ(devices.mouseMotion().y, -3);
    EXPECT_FLOAT_EQ(devices.mousePosition().x, 106);
    devices.HandleEvent(MouseButtonEvent(SDL_BUTTON_RIGHT, true, 106, 49));
    EXPECT_TRUE(devices.MouseHeld(SDL_BUTTON_RIGHT));
    EXPECT_FALSE(devices.MouseHeld(SDL_BUTTON_LEFT));
    devices.EndFrame();
    EXPECT_FLOAT_EQ(devices.mouseMotion().x, 0);

    // SDL_TOUCH_MOUSEID marks mouse events that SDL makes from touches. They are refused with
    // false and leave both motion and buttons unchanged.
    EXPECT_FALSE(devices.HandleEvent(MouseMotionEvent(500, 500, 300, 300, SDL_TOUCH_MOUSEID)));
    EXPECT_FALSE(devices.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, 500, 500, SDL_TOUCH_MOUSEID)));
    EXPECT_FLOAT_EQ(devices.mouseMotion().x, 0);
    EXPECT_FALSE(devices.MouseHeld(SDL_BUTTON_LEFT));
    devices.HandleEvent(MouseButtonEvent(SDL_BUTTON_RIGHT, false, 106, 49));
    EXPECT_FALSE(devices.MouseHeld(SDL_BUTTON_RIGHT));
}

TEST(InputDevices, GamepadAxesScaleToFullDeflectionAndAnyPadCounts) {
    InputDevices devices;
    struct Case {
        Sint16 raw;
        float expected;
    };
    // A signed 16-bit axis reaches further down than up, so positive values are divided by 32767
    // and negative ones by 32768. That way both ends come out at exactly 1 and -1.
    for (const Case& c : {Case{32767, 1.0f}, Case{-32768, -1.0f}, Case{0, 0.0f}, Case{16384, 16384.0f / 32767}}) {
        devices.HandleEvent(PadAxisEvent(3, SDL_CONTROLLER_AXIS_LEFTX, c.raw));
        EXPECT_FLOAT_EQ(devices.PadAxis(SDL_CONTROLLER_AXIS_LEFTX), c.expected) << c.raw;
    }
    // Two pads: the larger deflection counts, a button held on either is held.
    devices.HandleEvent(PadAxisEvent(3, SDL_CONTROLLER_AXIS_RIGHTY, 8000));
    devices.HandleEvent(PadAxisEvent(4, SDL_CONTROLLER_AXIS_RIGHTY, -20000));
    // Deflections are compared by magnitude and the sign is kept: about 0.61 on pad 4 beats 0.24
    // on pad 3, although it is negative.
    EXPECT_FLOAT_EQ(devices.PadAxis(SDL_CONTROLLER_AXIS_RIGHTY), -20000.0f / 32768);
    devices.HandleEvent(PadButtonEvent(4, SDL_CONTROLLER_BUTTON_A, true));
    EXPECT_TRUE(devices.PadHeld(SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(devices.PadPressed(SDL_CONTROLLER_BUTTON_A));
    devices.EndFrame();
    EXPECT_FALSE(devices.PadPressed(SDL_CONTROLLER_BUTTON_A));
    EXPECT_FALSE(devices.PadHeld(SDL_CONTROLLER_BUTTON_B));
    EXPECT_FLOAT_EQ(devices.PadAxis(SDL_CONTROLLER_AXIS_INVALID), 0);

    // Unplugging pad 4 lets go of what it held and of its axes.
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    // For a removal SDL puts the joystick instance id in this field, the same kind of id that axis
    // and button events carry.
    removed.cdevice.which = 4;
    devices.HandleEvent(removed);
    EXPECT_FALSE(devices.PadHeld(SDL_CONTROLLER_BUTTON_A));
    // Losing the pad counts as a release, so code waiting for the button to come up is not left
    // hanging.
    EXPECT_TRUE(devices.PadReleased(SDL_CONTROLLER_BUTTON_A));
    // With pad 4 gone, the value pad 3 sent earlier counts again without a new event.
    EXPECT_FLOAT_EQ(devices.PadAxis(SDL_CONTROLLER_AXIS_RIGHTY), 8000.0f / 32767);
    // Pads 3 and 4 were known by their events alone; no controller was opened.
    EXPECT_EQ(devices.openPadCount(), 0);
}

}  // namespace
}  // namespace engine
