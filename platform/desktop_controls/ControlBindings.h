// The desktop's controls as data: which key, mouse motion or gamepad input drives which virtual
// axis or button (platform/virtual_input), which UI button it clicks as the player's tap would,
// or which front-end command it gives. DefaultBindings() is the game's own table; the help
// screen and the README list it through HelpLines().
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

namespace platform::desktop_controls {

// What an input drives.
struct Target {
    enum class Kind {
        Axis,     // a virtual axis: the sum of its inputs' contributions, clamped to -1..1
        Button,   // a virtual button: held while any of its inputs is
        Click,    // on a press: clicks the first of `names` whose UI button is active and interactable
        Command,  // on a press: the front end's command `names[0]` ("help", "overlay")
    };
    Kind kind = Kind::Axis;
    std::vector<std::string> names;
};

// What drives it.
struct Input {
    enum class Kind {
        Key,        // an SDL scancode, held or not
        PadButton,  // an SDL game controller button
        PadAxis,    // an SDL game controller axis: its deflection past the dead zone
        MouseX,     // mouse motion across / down the window while the right button is held,
        MouseY,     // as a deflection: kMouseFullSpeed pixels a second counts as 1
    };
    Kind kind = Kind::Key;
    int code = 0;
};

struct Binding {
    std::string action;  // the help screen's name for what the player does ("Move forward")
    Target target;
    Input input;
    // An axis's contribution: a held key or button gives `scale`; a pad axis or the mouse
    // gives its deflection times `scale`. For buttons, clicks and commands a pad axis counts
    // as held past half its travel in the direction of `scale`'s sign.
    float scale = 1;
};

// Pixels a second of mouse motion that count as full deflection of a camera axis.
inline constexpr float kMouseFullSpeed = 600;
// Stick deflection below this counts as none; above it the rest of the travel maps to 0..1.
inline constexpr float kPadDeadZone = 0.2f;

// The game's controls: move on WASD / arrows / left stick; camera with the mouse (right
// button held) / right stick; jump, fly, descend, jetpack; throttle, brake and steering;
// pause on Escape / Start; help on F1 / Back; the developer overlay on F3.
std::vector<Binding> DefaultBindings();

// One line of the help screen: an action and every input that does it ("W, Up, left stick up").
struct HelpLine {
    std::string action;
    std::string keys;     // keyboard and mouse
    std::string gamepad;
};
// The actions in the order first listed, each with its inputs.
std::vector<HelpLine> HelpLines(const std::vector<Binding>& bindings);
// The name of an input as the help screen shows it.
std::string InputName(const Input& input, float scale);

}  // namespace platform::desktop_controls
