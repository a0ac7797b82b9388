/*
 * Feeds made-up SDL events to DesktopControls and checks what comes out on the other side: axes
 * and buttons in VirtualInput, clicks on UI buttons, and command strings. The fixture holds one
 * world with both systems and a canvas the size of the screen, and its lists of clicks and
 * commands fill as the controls act. Most tests send events first and then run a frame, in which
 * the controls write and the world ticks, before they read any result. The last two tests need no
 * world: they check the default binding table and the help lines built from it.
 */
#include "platform/desktop_controls/DesktopControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UI.h"
#include "platform/locomotion/InputNames.h"
#include "platform/locomotion/VirtualButton.h"
#include "platform/locomotion/VirtualJoystick.h"
#include "platform/vehicle/DrivingControls.h"
#include "platform/vehicle/InputNames.h"
#include "platform/virtual_input/VirtualInput.h"
#include "tests/support/SdlEvents.h"

namespace platform::desktop_controls {
namespace {

using namespace hrtest;
using engine::Vec2;
using virtual_input::VirtualInput;

// The mouse test depends on this length: 600 pixels a second comes to 10 pixels in one such frame.
constexpr double kFrame = 1.0 / 60;

// Every test gets its own world, so held keys, axis values and recorded clicks do not carry over
// from one test to the next.
class DesktopControlsTest : public ::testing::Test {
protected:
    DesktopControlsTest()
        : input(world.AddSystem<VirtualInput>()), ui(world.AddSystem<engine::UISystem>(world)), controls(world) {
        // The screen and the canvas's reference resolution are equal, which keeps the canvas at
        // scale 1. Change one without the other and the pixel positions in the tests no longer
        // meet their buttons.
        ui.SetScreen({1920, 1080});
        canvas = &world.CreateObject("UI");
        canvas->AddComponent<engine::Canvas>()->referenceResolution = {1920, 1080};
        for (const char* axis : {"Horizontal", "Vertical", "Analog X", "Analog Y", "Throttle", "Brake", "Steer"})
            input.RegisterAxis(axis);
        for (const char* button : {"Jump", "Fly", "Descend"}) input.RegisterButton(button);
        controls.SetCommandHandler([this](const std::string& c) { commands.push_back(c); });
    }

    // Passes the event on without running a frame, so a test can send several events that land in
    // the same one.
    void Send(const SDL_Event& e) { controls.HandleEvent(e); }
    void Key(SDL_Scancode k, bool down) { Send(KeyEvent(k, down)); }
    // One frame of the front end: the controls write, then the world runs.
    void Frame() {
        controls.Update(kFrame);
        world.Tick(kFrame);
    }

    // A UI button at (x, y, w, h) screen pixels (the canvas is at scale 1) counting its clicks.
    engine::GameObject& MakeButton(const std::string& name, engine::Rect r, bool active = true) {
        engine::GameObject& o = world.CreateObject(name, &canvas->transform());
        auto* rt = o.AddComponent<engine::RectTransform>();
        // With anchors and pivot at the parent's lower left corner, anchoredPosition is the
        // button's own lower left corner. A rect of {900, 500, 100, 100} covers x 900 to 1000 and
        // y 500 to 600, so its centre is {950, 550}.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {r.x, r.y};
        rt->sizeDelta = {r.width, r.height};
        o.AddComponent<engine::Image>();
        // The name is captured by value because the listener outlives this call; the order of the
        // entries in clicks is the order of the clicks.
        o.AddComponent<engine::Button>()->onClick.AddListener([this, name] { clicks.push_back(name); });
        o.SetActive(active);
        return o;
    }

    // Must stay first: members are built in the order they are declared, and input, ui and
    // controls are all made from the world. It is also destroyed after them.
    engine::World world;
    VirtualInput& input;
    engine::UISystem& ui;
    DesktopControls controls;
    engine::GameObject* canvas = nullptr;
    std::vector<std::string> commands;
    std::vector<std::string> clicks;
};

// Each case runs Update alone, without a world tick, so the axes hold just what the controls
// wrote.
TEST_F(DesktopControlsTest, KeysAndStickWriteTheHeroesAndTheCarsAxes) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<std::pair<const char*, float>> expected;
    };
    // The largest value of a signed 16-bit axis. The range reaches one further down, to -32768,
    // which the "left stick up" case uses and which must still give 1.
    const Sint16 full = 32767;
    // The stick at 19661 of 32767 stands at 0.6 and is expected to give 0.5. That fits a dead zone
    // of 0.2 with the rest stretched back to the full range: (0.6 - 0.2) / (1 - 0.2) = 0.5. At
    // 3277 it stands at 0.1, inside the zone.
    const Case cases[] = {
        {"W", {KeyEvent(SDL_SCANCODE_W, true)}, {{"Vertical", 1}, {"Throttle", 1}, {"Brake", 0}, {"Horizontal", 0}}},
        {"Down arrow", {KeyEvent(SDL_SCANCODE_DOWN, true)}, {{"Vertical", -1}, {"Brake", 1}, {"Throttle", 0}}},
        {"A", {KeyEvent(SDL_SCANCODE_A, true)}, {{"Horizontal", -1}, {"Steer", -1}}},
        {"D and Right do not add past 1", {KeyEvent(SDL_SCANCODE_D, true), KeyEvent(SDL_SCANCODE_RIGHT, true)}, {{"Horizontal", 1}}},
        {"left stick right, past the dead zone", {PadAxisEvent(0, SDL_CONTROLLER_AXIS_LEFTX, 19661)},  // 0.6
         {{"Horizontal", 0.5f}, {"Steer", 0.5f}}},
        {"left stick up (SDL's y is down)", {PadAxisEvent(0, SDL_CONTROLLER_AXIS_LEFTY, -32768)}, {{"Vertical", 1}}},
        {"inside the dead zone", {PadAxisEvent(0, SDL_CONTROLLER_AXIS_LEFTX, 3277)}, {{"Horizontal", 0}}},
        {"right stick", {PadAxisEvent(0, SDL_CONTROLLER_AXIS_RIGHTX, full), PadAxisEvent(0, SDL_CONTROLLER_AXIS_RIGHTY, -full)},
         {{"Analog X", 1}, {"Analog Y", -1}}},
        {"triggers", {PadAxisEvent(0, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, full), PadAxisEvent(0, SDL_CONTROLLER_AXIS_TRIGGERLEFT, full)},
         {{"Throttle", 1}, {"Brake", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance for each case, since no case sends a release and the keys of the one
        // before would still count as held.
        DesktopControls fresh(world);
        // The input is shared by the cases, so every axis is set back to a value that no case
        // expects. An axis still at 0.25 afterwards was not written.
        for (const char* axis : {"Horizontal", "Vertical", "Analog X", "Analog Y", "Throttle", "Brake", "Steer"}) input.SetAxis(axis, 0.25f);
        for (const SDL_Event& e : c.events) fresh.HandleEvent(e);
        fresh.Update(kFrame);
        // An axis nothing asks to change (listed at 0) keeps what an on-screen control wrote.
        for (const auto& [axis, value] : c.expected) EXPECT_NEAR(input.GetAxis(axis), value != 0 ? value : 0.25f, 1e-4f) << axis;
    }
}

// The controls may write an axis only while a key asks for it, and once more when the last one is
// let go. Writing 0 on every idle frame would pull a dragged on-screen stick back to rest.
TEST_F(DesktopControlsTest, AnIdleKeyboardLeavesADraggedJoystickAloneAndALetGoKeyRestsTheAxis) {
    input.SetAxis("Horizontal", 0.7f);  // the on-screen stick, dragged
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0.7f);
    Key(SDL_SCANCODE_D, true);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1);
    Key(SDL_SCANCODE_A, true);  // both held: they cancel
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0);
    // Letting go of one key brings back the other at full strength, so the two are tracked apart
    // and not as one sum that was already spent.
    Key(SDL_SCANCODE_D, false);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), -1);
    // The release has to write 0 itself; the 0.7 from before the key press does not come back.
    Key(SDL_SCANCODE_A, false);
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0);
}

TEST_F(DesktopControlsTest, AnAxisOrButtonThatAppearsLaterGetsWhatIsHeldThen) {
    // Undoes what the fixture registered, so the keys are pressed while their targets do not
    // exist.
    input.UnRegisterAxis("Throttle");
    input.UnRegisterButton("Jump");
    Key(SDL_SCANCODE_W, true);
    Key(SDL_SCANCODE_SPACE, true);
    // The held keys have nowhere to go in this frame, and writing them must not create the axis.
    Frame();
    EXPECT_FALSE(input.AxisExists("Throttle"));
    input.RegisterAxis("Throttle");  // the driving controls come on screen
    input.RegisterButton("Jump");
    // No new key event is sent here: the state held since before the registration has to reach the
    // new axis and button.
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Throttle"), 1);
    EXPECT_TRUE(input.GetButton("Jump"));
}

TEST_F(DesktopControlsTest, HeldButtonsPressAndReleaseTheVirtualButtonsOnce) {
    struct Case {
        const char* button;
        SDL_Event down, up;
    };
    const Case cases[] = {
        {"Jump", KeyEvent(SDL_SCANCODE_SPACE, true), KeyEvent(SDL_SCANCODE_SPACE, false)},
        {"Jump", PadButtonEvent(0, SDL_CONTROLLER_BUTTON_A, true), PadButtonEvent(0, SDL_CONTROLLER_BUTTON_A, false)},
        {"Fly", KeyEvent(SDL_SCANCODE_F, true), KeyEvent(SDL_SCANCODE_F, false)},
        {"Fly", PadButtonEvent(0, SDL_CONTROLLER_BUTTON_Y, true), PadButtonEvent(0, SDL_CONTROLLER_BUTTON_Y, false)},
        {"Descend", KeyEvent(SDL_SCANCODE_LCTRL, true), KeyEvent(SDL_SCANCODE_LCTRL, false)},
        {"Descend", PadButtonEvent(0, SDL_CONTROLLER_BUTTON_B, true), PadButtonEvent(0, SDL_CONTROLLER_BUTTON_B, false)},
    };
    // All cases share one set of controls and most buttons come up twice, by key and by pad, so
    // each case must end released for the next to show a fresh press.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Send(c.down);
        Frame();
        EXPECT_TRUE(input.GetButton(c.button));
        EXPECT_TRUE(input.GetButtonDown(c.button));
        Frame();
        EXPECT_TRUE(input.GetButton(c.button));
        EXPECT_FALSE(input.GetButtonDown(c.button));  // one press however long it is held
        Send(c.up);
        Frame();
        EXPECT_FALSE(input.GetButton(c.button));
        EXPECT_TRUE(input.GetButtonUp(c.button));
    }
}

TEST_F(DesktopControlsTest, TheMouseTurnsTheCameraOnlyWithTheRightButtonHeldAtItsSpeed) {
    // Moved with the right button up, so this motion must not count, neither now nor after the
    // button goes down.
    Send(MouseMotionEvent(100, 100, 5, 0));
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Analog X"), 0);
    Send(MouseButtonEvent(SDL_BUTTON_RIGHT, true, 100, 100));
    // Each motion is divided by 10 pixels and held to -1 to 1: 5 gives 0.5, 2 gives 0.2, and 40
    // would give 4 but stops at 1. The last case has no movement and expects 0, so a frame's
    // motion must not linger into the next while the button stays down.
    struct Case {
        int dx, dy;
        float x, y;
    };
    // 600 pixels a second is full deflection; at 60 frames a second that is 10 pixels a frame.
    for (const Case& c : {Case{5, 0, 0.5f, 0}, Case{-10, 2, -1, 0.2f}, Case{40, -40, 1, -1}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        Send(MouseMotionEvent(100, 100, c.dx, c.dy));
        Frame();
        EXPECT_NEAR(input.GetAxis("Analog X"), c.x, 1e-4f);
        EXPECT_NEAR(input.GetAxis("Analog Y"), c.y, 1e-4f);
    }
}

TEST_F(DesktopControlsTest, PauseAndJetpackClickTheGamesButtonsAsATapWould) {
    engine::GameObject& pausePanel = world.CreateObject("pausePanel", &canvas->transform());
    MakeButton("pauseButton", {0, 1000, 80, 80});
    engine::GameObject& resume = MakeButton("Resume", {900, 500, 100, 50});
    // Under the panel, Resume is shown and hidden with it, which is how the steps below switch
    // between paused and running.
    resume.transform().SetParent(&pausePanel.transform());
    pausePanel.SetActive(false);
    engine::GameObject& jet = MakeButton("AssignJet", {1700, 300, 80, 80});

    // The pause button stays active even while the panel is up, yet only Resume may be clicked
    // then: one press must go to a single button, with Resume taking precedence.
    struct Step {
        SDL_Event press;
        bool panelUp;
        std::vector<std::string> clicked;
    };
    const Step steps[] = {
        {KeyEvent(SDL_SCANCODE_ESCAPE, true), false, {"pauseButton"}},
        {KeyEvent(SDL_SCANCODE_ESCAPE, true), true, {"Resume"}},
        {PadButtonEvent(0, SDL_CONTROLLER_BUTTON_START, true), false, {"pauseButton"}},
        {PadButtonEvent(0, SDL_CONTROLLER_BUTTON_START, true), true, {"Resume"}},
        {KeyEvent(SDL_SCANCODE_J, true), false, {"AssignJet"}},
        {PadButtonEvent(0, SDL_CONTROLLER_BUTTON_X, true), false, {"AssignJet"}},
    };
    for (const Step& s : steps) {
        pausePanel.SetActive(s.panelUp);
        clicks.clear();
        Send(s.press);
        Frame();
        Frame();  // held on: no second click
        EXPECT_EQ(clicks, s.clicked);
        // The release is a copy of the press with another type, so it names the same key or pad
        // button. Without it the next step's press of Escape would count as still held and click
        // nothing.
        SDL_Event up = s.press;
        up.type = up.type == SDL_KEYDOWN ? SDL_KEYUP : SDL_CONTROLLERBUTTONUP;
        Send(up);
        Frame();
    }
    // A button that cannot be tapped is not clicked by its key either.
    jet.GetComponent<engine::Button>()->interactable = false;
    // The last step left "AssignJet" in the list, which would hide whether this press clicked.
    clicks.clear();
    Key(SDL_SCANCODE_J, true);
    Frame();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(DesktopControlsTest, HelpAndOverlayKeysGiveTheirCommandsOncePerPress) {
    Key(SDL_SCANCODE_F1, true);
    Frame();
    Frame();
    Key(SDL_SCANCODE_F1, false);
    Key(SDL_SCANCODE_F3, true);
    // Sent after F3 but in the same frame, and its "help" is expected before "overlay": commands
    // given in one frame do not follow the order of the events.
    Send(PadButtonEvent(0, SDL_CONTROLLER_BUTTON_BACK, true));
    Frame();
    EXPECT_EQ(commands, (std::vector<std::string>{"help", "help", "overlay"}));
}

TEST_F(DesktopControlsTest, OnScreenControlsAreHeldFromPressToReleaseNotTapped) {
    // A virtual button, a joystick and the driving pedals, at scale 1 on a 1920 x 1080 screen.
    engine::GameObject& jump = MakeButton("Jump", {900, 500, 100, 100});
    // The object now has both a click listener and a virtual button, so an empty click list at the
    // end shows that the press was not also taken as a tap.
    jump.AddComponent<locomotion::VirtualButton>()->buttonName = "Jump";
    engine::GameObject& stickObject = world.CreateObject("joystick", &canvas->transform());
    auto* rt = stickObject.AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {100, 100};
    rt->sizeDelta = {300, 300};
    stickObject.AddComponent<engine::Image>()->raycastTarget = false;
    stickObject.AddComponent<locomotion::VirtualJoystick>();
    engine::GameObject& driving = world.CreateObject("rccControls", &canvas->transform());
    vehicle::DrivingControls& pedals = vehicle::AddDrivingControls(driving);
    Frame();

    // UI positions count y up from the bottom, SDL's window counts it down from the top: {950,
    // 550} on screen is (950, 530) in the window.
    auto windowPoint = [](Vec2 screen) { return std::pair<int, int>{static_cast<int>(screen.x), static_cast<int>(1080 - screen.y)}; };
    // The virtual button: held down while the mouse is, one press, and no extra tap on release.
    auto [jx, jy] = windowPoint({950, 550});
    Send(MouseButtonEvent(SDL_BUTTON_LEFT, true, jx, jy));
    Frame();
    EXPECT_TRUE(input.GetButton("Jump"));
    EXPECT_TRUE(input.GetButtonDown("Jump"));
    Frame();
    EXPECT_TRUE(input.GetButton("Jump"));
    Send(MouseButtonEvent(SDL_BUTTON_LEFT, false, jx, jy));
    Frame();
    EXPECT_FALSE(input.GetButton("Jump"));
    // One more frame after the release, to catch a tap that would press the button again late.
    Frame();
    EXPECT_FALSE(input.GetButtonDown("Jump"));
    EXPECT_TRUE(clicks.empty());

    // The joystick: it has no raycast target, a press inside its rectangle takes it.
    auto [sx, sy] = windowPoint({250, 250});
    // The stick covers 100 to 400 on both axes, so this press lands on its centre at 250, and the
    // move of 150 ends on its right edge at 400. Both events arrive before the same frame.
    Send(MouseButtonEvent(SDL_BUTTON_LEFT, true, sx, sy));
    Send(MouseMotionEvent(sx + 150, sy, 150, 0));  // to its right edge: full right
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 1);
    Send(MouseButtonEvent(SDL_BUTTON_LEFT, false, sx + 150, sy));
    Frame();
    EXPECT_FLOAT_EQ(input.GetAxis("Horizontal"), 0);

    // The gas pedal by a finger: held while the finger is down, not latched by a tap.
    const engine::Rect gas = engine::GetScreenRect(pedals.gasPedal->gameObject());
    // Taken from the laid-out pedal, so the test does not depend on where the driving controls
    // place it.
    const Vec2 c = gas.center();
    // SDL gives finger positions as fractions of the window with y downwards, hence the division
    // by the screen size and the flip. The finger id, 1, ties the later release to this press.
    Send(FingerEvent(SDL_FINGERDOWN, 1, c.x / 1920, 1 - c.y / 1080));
    Frame();
    EXPECT_TRUE(pedals.pressed(vehicle::Pedal::Gas));
    EXPECT_FLOAT_EQ(input.GetAxis("Throttle"), 1);
    Send(FingerEvent(SDL_FINGERUP, 1, c.x / 1920, 1 - c.y / 1080));
    Frame();
    EXPECT_FALSE(pedals.pressed(vehicle::Pedal::Gas));
    EXPECT_FLOAT_EQ(input.GetAxis("Throttle"), 0);
}

TEST_F(DesktopControlsTest, AWorldWithoutVirtualInputIsLoggedOnce) {
    engine::World bare;
    bare.AddSystem<engine::UISystem>(bare);
    DesktopControls lonely(bare);
    // Starts after the controls are built, so only messages from the event and the two updates are
    // counted.
    engine::ScopedLogCapture log;
    lonely.HandleEvent(KeyEvent(SDL_SCANCODE_W, true));
    lonely.Update(kFrame);
    lonely.Update(kFrame);
    EXPECT_EQ(log.Count("no VirtualInput"), 1);
}

TEST(ControlBindings, EveryControlTheGameReadsHasAKeyAndAGamepadInput) {
    const std::vector<Binding> bindings = DefaultBindings();
    const std::vector<std::string> read = {
        locomotion::kHorizontalAxis, locomotion::kVerticalAxis, locomotion::kAnalogXAxis, locomotion::kAnalogYAxis,
        locomotion::kJumpButton,     locomotion::kFlyButton,    locomotion::kDescendButton, vehicle::kThrottleAxis,
        vehicle::kBrakeAxis,         vehicle::kSteerAxis,       "AssignJet",              "pauseButton",
        locomotion::kPunchButton};
    for (const std::string& name : read) {
        // Key and pad may come from different bindings, so both flags gather over the whole table
        // before they are checked.
        bool key = false, pad = false;
        for (const Binding& b : bindings) {
            if (std::find(b.target.names.begin(), b.target.names.end(), name) == b.target.names.end()) continue;
            // Mouse movement counts as the keyboard side, because the mouse is what turns the
            // camera on the desktop.
            key = key || b.input.kind == Input::Kind::Key || b.input.kind == Input::Kind::MouseX || b.input.kind == Input::Kind::MouseY;
            pad = pad || b.input.kind == Input::Kind::PadButton || b.input.kind == Input::Kind::PadAxis;
        }
        EXPECT_TRUE(key) << name << " has no key";
        EXPECT_TRUE(pad) << name << " has no gamepad input";
    }
    // No key drives two different things on foot (driving shares WASD by design: the other
    // set of axes is off screen).
    std::set<std::pair<int, std::string>> seen;
    for (const Binding& b : bindings)
        if (b.input.kind == Input::Kind::Key && b.target.kind != Target::Kind::Axis) {
            EXPECT_TRUE(seen.insert({b.input.code, b.target.names.front()}).second) << b.action;
        }
}

TEST(ControlBindings, TheHelpScreenListsEachActionOnceWithAllItsInputs) {
    const std::vector<HelpLine> lines = HelpLines(DefaultBindings());
    auto line = [&](const std::string& action) {
        auto it = std::find_if(lines.begin(), lines.end(), [&](const HelpLine& l) { return l.action == action; });
        EXPECT_NE(it, lines.end()) << action;
        // EXPECT_NE records a failure but does not stop the test, so a missing action must yield
        // an empty line here instead of dereferencing the end.
        return it == lines.end() ? HelpLine{} : *it;
    };
    // Bindings that share an action are merged into one line with their inputs joined by commas.
    // The stick has a line of its own, "Move", since it is not bound to a single direction.
    EXPECT_EQ(line("Move forward").keys, "W, Up");
    EXPECT_EQ(line("Move").gamepad, "left stick");
    EXPECT_EQ(line("Turn the camera").keys, "mouse (right button held)");
    EXPECT_EQ(line("Turn the camera").gamepad, "right stick");
    EXPECT_EQ(line("Descend while flying").keys, "C, Left Ctrl");
    EXPECT_EQ(line("Pause / resume").keys, "Escape");
    EXPECT_EQ(line("Pause / resume").gamepad, "Start");
    EXPECT_EQ(line("Throttle").gamepad, "right trigger");
    EXPECT_EQ(line("Developer overlay").keys, "F3");
    std::set<std::string> actions;
    // insert reports false for an action already in the set, so a second line for the same action
    // fails with its name.
    for (const HelpLine& l : lines) EXPECT_TRUE(actions.insert(l.action).second) << l.action;
}

}  // namespace
}  // namespace platform::desktop_controls
