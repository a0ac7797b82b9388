// The on-screen joystick and buttons: what they register and when, the axes a drag writes,
// and a tap on a button reaching the hero.
#include "platform/locomotion/VirtualButton.h"
#include "platform/locomotion/VirtualJoystick.h"

#include <gtest/gtest.h>

#include "engine/ui/UI.h"
#include "tests/platform/locomotion/LocomotionFixtures.h"

namespace {

using namespace engine;
using namespace platform::locomotion;
using hrtest::HeroWorld;

// A canvas of the default screen size with a 200 × 200 pad in the middle: its rectangle runs
// from (540, 260) to (740, 460) on the screen.
struct Pad {
    // The world registers no controls itself, so an axis or button that exists in these tests
    // comes from the on-screen control. It must stay the first member: the references below are
    // initialized from it.
    HeroWorld w{false};
    UISystem& ui = w.world.AddSystem<UISystem>(w.world);
    GameObject& canvas = w.world.CreateObject("Canvas");
    GameObject* padObject = nullptr;
    VirtualJoystick* pad = nullptr;
    explicit Pad(bool orbit = false) {
        canvas.AddComponent<Canvas>();
        padObject = &w.world.CreateObject(orbit ? "orbitPad" : "joystick", &canvas.transform());
        padObject->AddComponent<RectTransform>()->sizeDelta = {200, 200};
        padObject->AddComponent<Image>();
        // The joystick is enabled as soon as it is added and registers its default axis names. For
        // the orbit pad, disabling it removes those before the names change, so no walking axes
        // are left behind.
        pad = padObject->AddComponent<VirtualJoystick>();
        if (orbit) {
            // Set before it is enabled: it registers what it names then.
            pad->SetEnabled(false);
            pad->horizontalAxisName = kAnalogXAxis;
            pad->verticalAxisName = kAnalogYAxis;
            pad->SetEnabled(true);
        }
    }
};

TEST(VirtualJoystick, RegistersItsAxesWhileEnabledOnly) {
    Pad p;
    EXPECT_TRUE(p.w.input.AxisExists(kHorizontalAxis));
    EXPECT_TRUE(p.w.input.AxisExists(kVerticalAxis));
    // Moved off centre first, so that the zeros read after switching back on show a reset and not
    // a stick that never moved.
    p.pad->SetValue({0.5f, 0.25f});
    p.padObject->SetActive(false);
    EXPECT_FALSE(p.w.input.AxisExists(kHorizontalAxis));
    EXPECT_FALSE(p.w.input.AxisExists(kVerticalAxis));
    p.padObject->SetActive(true);
    EXPECT_TRUE(p.w.input.AxisExists(kHorizontalAxis));
    EXPECT_EQ(p.w.input.GetAxis(kHorizontalAxis), 0);  // back at rest
    EXPECT_EQ(p.pad->value(), (Vec2{0, 0}));

    Pad orbit(true);
    EXPECT_TRUE(orbit.w.input.AxisExists(kAnalogXAxis));
    EXPECT_TRUE(orbit.w.input.AxisExists(kAnalogYAxis));
    EXPECT_FALSE(orbit.w.input.AxisExists(kHorizontalAxis));
}

// The point is in screen pixels with y growing upwards; axes holds the values that the horizontal
// and vertical axes should then have.
struct DragCase {
    const char* name;
    Vec2 point;
    Vec2 axes;
};

TEST(VirtualJoystick, ADragWritesItsOffsetFromTheCentreOverTheRadius) {
    const DragCase cases[] = {
        {"centre", {640, 360}, {0, 0}},
        {"half right", {690, 360}, {0.5f, 0}},
        {"full up", {640, 460}, {0, 1}},
        {"down left", {590, 310}, {-0.5f, -0.5f}},
        {"beyond the rim: clamped to length 1", {640 + 300, 360 + 400}, {0.6f, 0.8f}},
        {"inside the dead zone", {642, 361}, {0, 0}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pad p;
        ASSERT_TRUE(p.pad->OnPointerDown({640, 360}));
        // The radius is half the pad, 100 pixels. At (690, 360) the offset is (50, 0), giving 0.5.
        // Beyond the rim, (300, 400) has length 500 and is cut to (0.6, 0.8), keeping its
        // direction. At (642, 361) the length is only about 0.022 of the radius, which reads as
        // zero.
        p.pad->OnDrag(c.point);
        EXPECT_NEAR(p.w.input.GetAxis(kHorizontalAxis), c.axes.x, 1e-5f);
        EXPECT_NEAR(p.w.input.GetAxis(kVerticalAxis), c.axes.y, 1e-5f);
        p.pad->OnPointerUp();
        // Read without a tick in between: letting go has to clear the axes in the call itself, or
        // the hero would walk on.
        EXPECT_EQ(p.w.input.GetAxis(kHorizontalAxis), 0);
        EXPECT_EQ(p.w.input.GetAxis(kVerticalAxis), 0);
    }
}

TEST(VirtualJoystick, APressOutsideThePadIsNotTakenAndLaterDragsAreIgnored) {
    Pad p;
    EXPECT_FALSE(p.pad->OnPointerDown({100, 100}));
    // This point lies inside the pad and would give 0.5 after an accepted press, so the zero below
    // is due to the refused press and not to the place of the drag.
    p.pad->OnDrag({690, 360});
    EXPECT_EQ(p.w.input.GetAxis(kHorizontalAxis), 0);
    EXPECT_FALSE(p.pad->pressed());
}

TEST(VirtualJoystick, TheStickDrivesTheHero) {
    Pad p;
    p.w.Seconds(0.3);
    ASSERT_TRUE(p.pad->OnPointerDown({640, 360}));
    // An offset of 100 pixels is full stick. No camera is set, so right means the world's +X, and
    // the 0.9 below leaves room for ground friction.
    p.pad->OnDrag({740, 360});  // full right
    p.w.Seconds(1);
    EXPECT_GT(p.w.body->velocity.x, 0.9f * p.w.hero->walkSpeed);
    p.pad->OnPointerUp();
    p.w.Seconds(0.5);
    EXPECT_LT(p.w.flatVelocity().Length(), 0.01f);
}

TEST(VirtualButton, ATapOnItsButtonIsOnePressForTheHeroAndItRegistersWhileEnabled) {
    Pad p;
    // Built in a batch, as a scene builder does, so the name is set before it is enabled.
    p.w.world.BeginBatch();
    GameObject& fly = p.w.world.CreateObject("Fly", &p.canvas.transform());
    // Its centre lies 300 pixels beyond the pad's right edge, so a tap there is not taken by the
    // joystick.
    fly.AddComponent<RectTransform>()->anchoredPosition = {400, 0};
    fly.AddComponent<Image>();
    fly.AddComponent<Button>();
    auto* vb = fly.AddComponent<VirtualButton>();
    vb->buttonName = kFlyButton;
    p.w.world.EndBatch();
    EXPECT_TRUE(p.w.input.ButtonExists(kFlyButton));
    EXPECT_FALSE(p.w.input.ButtonExists(kJumpButton));
    vb->SetEnabled(false);
    EXPECT_FALSE(p.w.input.ButtonExists(kFlyButton));
    vb->SetEnabled(true);
    EXPECT_TRUE(p.w.input.ButtonExists(kFlyButton));

    p.w.Frames(1);
    // Press and release both happen between two frames. The hero sees the tap only in the next
    // tick, which is why a frame follows before its state is checked.
    const TapResult tap = p.ui.Tap(ScreenCenter(fly));
    EXPECT_TRUE(tap.clicked);
    p.w.Frames(1);
    EXPECT_TRUE(p.w.hero->isFlying());
    // An odd number of frames on purpose matters here: a press that toggled again in each frame
    // would make five more switches and leave the hero not flying.
    p.w.Frames(5);
    EXPECT_TRUE(p.w.hero->isFlying());  // one press, one toggle

    fly.SetActive(false);
    EXPECT_FALSE(p.w.input.ButtonExists(kFlyButton));
    // The hero is still flying at this point, so a tap that got through would show as flying
    // switched off.
    vb->Tap();  // inactive: nothing
    p.w.Frames(1);
    EXPECT_TRUE(p.w.hero->isFlying());
}

TEST(VirtualButton, HeldWhilePressedRisesTheFlyingHero) {
    HeroWorld w(false);
    auto& jump = w.world.CreateObject("Jump");
    auto* vb = jump.AddComponent<VirtualButton>();
    // The fly button is registered by hand, while the jump button comes from the component above,
    // whose buttonName is left at its default.
    w.input.RegisterButton(kFlyButton);
    w.hero->ToggleFly();
    // Held over the whole second, unlike a tap, because rising lasts only as long as the button is
    // down. After the release the hero hovers, so its vertical speed goes to zero and not into a
    // fall.
    vb->Press();
    w.Seconds(1);
    EXPECT_NEAR(w.body->velocity.y, w.hero->flyingSpeed, 1e-3f);
    vb->Release();
    w.Seconds(1);
    EXPECT_NEAR(w.body->velocity.y, 0, 1e-3f);
}

}  // namespace
