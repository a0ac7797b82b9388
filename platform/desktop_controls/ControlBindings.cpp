/*
 * Builds the table that ties keys, mouse motion and gamepad inputs to game controls, and turns
 * such a table into help text. DefaultBindings writes one row per input, so an action with several
 * inputs spans several rows sharing the same action text. HelpLines gathers rows by that text and
 * asks InputName for each input's label. Nothing here reads a device or keeps state; changing a
 * row changes both the control and its help line.
 */
#include "platform/desktop_controls/ControlBindings.h"

#include <algorithm>

#include "platform/locomotion/InputNames.h"
#include "platform/vehicle/InputNames.h"

namespace platform::desktop_controls {
namespace {

using K = Target::Kind;
using I = Input::Kind;

// Scale has no default here because its sign picks the direction along the axis; Hold below can
// default to 1.
Binding Axis(const char* action, const char* axis, Input input, float scale) {
    return {action, {K::Axis, {axis}}, input, scale};
}
Binding Hold(const char* action, const char* button, Input input, float scale = 1) {
    return {action, {K::Button, {button}}, input, scale};
}
Input Key(SDL_Scancode key) { return {I::Key, key}; }
Input Pad(SDL_GameControllerButton button) { return {I::PadButton, button}; }
Input Stick(SDL_GameControllerAxis axis) { return {I::PadAxis, axis}; }

}  // namespace

// Row order is the order of the help screen, and rows merge there only when their action texts
// match exactly. W, A, S, D and the arrows are bound twice, to the walking axes and to the driving
// axes, which are separate targets.
std::vector<Binding> DefaultBindings() {
    namespace loco = platform::locomotion;
    namespace car = platform::vehicle;
    std::vector<Binding> b;
    // On foot: the stick's axes (y forward positive; SDL's stick y is down positive).
    for (SDL_Scancode k : {SDL_SCANCODE_W, SDL_SCANCODE_UP}) b.push_back(Axis("Move forward", loco::kVerticalAxis, Key(k), 1));
    // Opposite directions share one axis with opposite signs, so holding W and S together sums to
    // 1 - 1 = 0, while W and Up together sum to 2 and are clamped to 1.
    for (SDL_Scancode k : {SDL_SCANCODE_S, SDL_SCANCODE_DOWN}) b.push_back(Axis("Move back", loco::kVerticalAxis, Key(k), -1));
    for (SDL_Scancode k : {SDL_SCANCODE_A, SDL_SCANCODE_LEFT}) b.push_back(Axis("Move left", loco::kHorizontalAxis, Key(k), -1));
    for (SDL_Scancode k : {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}) b.push_back(Axis("Move right", loco::kHorizontalAxis, Key(k), 1));
    b.push_back(Axis("Move", loco::kHorizontalAxis, Stick(SDL_CONTROLLER_AXIS_LEFTX), 1));
    // The sign turns SDL's reading round: the stick pushed fully up reads -1, and -1 * -1 = 1 is
    // full speed forward.
    b.push_back(Axis("Move", loco::kVerticalAxis, Stick(SDL_CONTROLLER_AXIS_LEFTY), -1));
    // The camera: turning right and raising it (looking further down) are positive.
    b.push_back(Axis("Turn the camera", loco::kAnalogXAxis, {I::MouseX, 0}, 1));
    // The mouse kinds already say which direction is meant, so the code is an unused 0. At 300
    // pixels a second the deflection is 300 / 600 = 0.5.
    b.push_back(Axis("Turn the camera", loco::kAnalogYAxis, {I::MouseY, 0}, 1));
    b.push_back(Axis("Turn the camera", loco::kAnalogXAxis, Stick(SDL_CONTROLLER_AXIS_RIGHTX), 1));
    b.push_back(Axis("Turn the camera", loco::kAnalogYAxis, Stick(SDL_CONTROLLER_AXIS_RIGHTY), 1));
    b.push_back(Hold("Jump (held while flying: rise)", loco::kJumpButton, Key(SDL_SCANCODE_SPACE)));
    b.push_back(Hold("Jump (held while flying: rise)", loco::kJumpButton, Pad(SDL_CONTROLLER_BUTTON_A)));
    b.push_back(Hold("Fly on / off", loco::kFlyButton, Key(SDL_SCANCODE_F)));
    b.push_back(Hold("Fly on / off", loco::kFlyButton, Pad(SDL_CONTROLLER_BUTTON_Y)));
    b.push_back(Hold("Descend while flying", loco::kDescendButton, Key(SDL_SCANCODE_C)));
    b.push_back(Hold("Descend while flying", loco::kDescendButton, Key(SDL_SCANCODE_LCTRL)));
    b.push_back(Hold("Descend while flying", loco::kDescendButton, Pad(SDL_CONTROLLER_BUTTON_B)));
    b.push_back(Hold("Punch", loco::kPunchButton, Key(SDL_SCANCODE_E)));
    b.push_back(Hold("Punch", loco::kPunchButton, Pad(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)));
    // The on-screen jetpack button (the game's "AssignJet").
    b.push_back({"Jetpack on / off", {K::Click, {"AssignJet"}}, Key(SDL_SCANCODE_J)});
    // A click acts on the press alone, so holding the button does not toggle repeatedly.
    b.push_back({"Jetpack on / off", {K::Click, {"AssignJet"}}, Pad(SDL_CONTROLLER_BUTTON_X)});
    // Driving: the pedals and the wheel.
    for (SDL_Scancode k : {SDL_SCANCODE_W, SDL_SCANCODE_UP}) b.push_back(Axis("Throttle", car::kThrottleAxis, Key(k), 1));
    // Throttle and brake are separate axes, each pushed towards positive, so pressing both
    // triggers does not cancel out as opposite steering keys do.
    b.push_back(Axis("Throttle", car::kThrottleAxis, Stick(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 1));
    for (SDL_Scancode k : {SDL_SCANCODE_S, SDL_SCANCODE_DOWN}) b.push_back(Axis("Brake / reverse", car::kBrakeAxis, Key(k), 1));
    b.push_back(Axis("Brake / reverse", car::kBrakeAxis, Stick(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 1));
    for (SDL_Scancode k : {SDL_SCANCODE_A, SDL_SCANCODE_LEFT}) b.push_back(Axis("Steer left", car::kSteerAxis, Key(k), -1));
    for (SDL_Scancode k : {SDL_SCANCODE_D, SDL_SCANCODE_RIGHT}) b.push_back(Axis("Steer right", car::kSteerAxis, Key(k), 1));
    b.push_back(Axis("Steer", car::kSteerAxis, Stick(SDL_CONTROLLER_AXIS_LEFTX), 1));
    // Pause: what the pause button calls, or Resume while the pause panel is up.
    b.push_back({"Pause / resume", {K::Click, {"Resume", "pauseButton"}}, Key(SDL_SCANCODE_ESCAPE)});
    b.push_back({"Pause / resume", {K::Click, {"Resume", "pauseButton"}}, Pad(SDL_CONTROLLER_BUTTON_START)});
    b.push_back({"Controls (this screen)", {K::Command, {"help"}}, Key(SDL_SCANCODE_F1)});
    b.push_back({"Controls (this screen)", {K::Command, {"help"}}, Pad(SDL_CONTROLLER_BUTTON_BACK)});
    b.push_back({"Developer overlay", {K::Command, {"overlay"}}, Key(SDL_SCANCODE_F3)});
    return b;
}

// Labels an input for display. Scale affects only axes without a name of their own; both
// directions of a stick or trigger read the same.
std::string InputName(const Input& input, float scale) {
    switch (input.kind) {
    case I::Key:
        // SDL gives an empty string, not null, for a scancode it has no name for, so building a
        // std::string from it is valid.
        return SDL_GetScancodeName(static_cast<SDL_Scancode>(input.code));
    case I::MouseX:
    case I::MouseY:
        // Both mouse directions share one label, which lets HelpLines fold them into a single
        // entry.
        return "mouse (right button held)";
    case I::PadButton:
        switch (input.code) {
        case SDL_CONTROLLER_BUTTON_A: return "A";
        case SDL_CONTROLLER_BUTTON_B: return "B";
        case SDL_CONTROLLER_BUTTON_X: return "X";
        case SDL_CONTROLLER_BUTTON_Y: return "Y";
        case SDL_CONTROLLER_BUTTON_START: return "Start";
        case SDL_CONTROLLER_BUTTON_BACK: return "Back";
        default: {
            // Buttons not listed above take SDL's own mapping name, such as "rightshoulder" for
            // Punch. SDL returns null for a code it doesn't know, and the number is shown instead.
            const char* name = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(input.code));
            return name ? name : "button " + std::to_string(input.code);
        }
        }
    case I::PadAxis:
        switch (input.code) {
        case SDL_CONTROLLER_AXIS_LEFTX:
        case SDL_CONTROLLER_AXIS_LEFTY: return "left stick";
        case SDL_CONTROLLER_AXIS_RIGHTX:
        case SDL_CONTROLLER_AXIS_RIGHTY: return "right stick";
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "left trigger";
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "right trigger";
        default: return "axis " + std::to_string(input.code) + (scale < 0 ? " -" : " +");
        }
    }
    return "?";
}

// Groups by action, then joins each group's labels. The four "Turn the camera" rows become one
// line: "mouse (right button held)" for keys and "right stick" for gamepad. An action with no
// input on one side, such as "Move" on the keyboard, gets an empty string there.
std::vector<HelpLine> HelpLines(const std::vector<Binding>& bindings) {
    struct Gathered {
        std::string action;
        std::vector<std::string> keys, gamepad;
    };
    std::vector<Gathered> gathered;
    for (const Binding& b : bindings) {
        // A linear search over a vector keeps actions in the order first listed, which a sorted
        // map would lose.
        auto it = std::find_if(gathered.begin(), gathered.end(), [&](const Gathered& g) { return g.action == b.action; });
        // Inserting may move the whole vector, so `it` is taken anew from the insert's result; the
        // `names` reference below is likewise good only until the next insert.
        if (it == gathered.end()) it = gathered.insert(gathered.end(), {b.action, {}, {}});
        const bool pad = b.input.kind == I::PadButton || b.input.kind == I::PadAxis;
        std::vector<std::string>& names = pad ? it->gamepad : it->keys;
        const std::string name = InputName(b.input, b.scale);
        // Repeated labels are dropped, as when the stick's two axes both read "left stick".
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    auto join = [](const std::vector<std::string>& names) {
        std::string out;
        // The separator goes in only once something has been written, so C and Left Ctrl give "C,
        // Left Ctrl" with no leading comma.
        for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
        return out;
    };
    std::vector<HelpLine> lines;
    for (const Gathered& g : gathered) lines.push_back({g.action, join(g.keys), join(g.gamepad)});
    return lines;
}

}  // namespace platform::desktop_controls
