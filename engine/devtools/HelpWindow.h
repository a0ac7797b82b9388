// The controls help screen: a Dear ImGui window listing each action with its keys and gamepad
// inputs. The front end fills the rows from its bindings and shows it on F1 and from the pause
// panel; drawn inside the ImGui frame like the developer overlay.
#pragma once

#include <string>
#include <vector>

namespace engine {

struct HelpRow {
    std::string action;
    std::string keys;
    std::string gamepad;
};

inline constexpr const char* kHelpWindowName = "Controls";

// Draws the window centred on the display while `open`; its close box clears `open`.
void DrawHelpWindow(const std::vector<HelpRow>& rows, bool& open);

}  // namespace engine
