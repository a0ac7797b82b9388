// The scenario runner's commands that work the player's controls by hand, at the virtual-input
// level the on-screen sticks, the keys and the pads write: an axis or button held for a time
// (hold), or set, pressed and released and left so (what a recording writes where inputs
// overlap).
//
// A script writes an input's name as a word, with "_" for a space: Horizontal, Vertical,
// Analog_X, Analog_Y, Throttle, Brake, Steer (axes, -1..1); Jump, Fly, Descend, Punch (buttons).
#pragma once

#include <string>
#include <vector>

#include "apps/herorescue/ScriptSession.h"

namespace app {

// The words of the axes and of the buttons a script may name, in the order --help lists them.
const std::vector<std::string>& ScriptAxisWords();
const std::vector<std::string>& ScriptButtonWords();
// The virtual input's name of a script word ("Analog_X" → "Analog X"), and back.
std::string InputNameOfWord(const std::string& word);
std::string WordOfInputName(const std::string& name);

bool HoldAxis(ScriptSession& session, const ScriptCommand& command);
bool HoldButton(ScriptSession& session, const ScriptCommand& command);
bool SetAxis(ScriptSession& session, const ScriptCommand& command);
bool PressButton(ScriptSession& session, const ScriptCommand& command);
bool ReleaseButton(ScriptSession& session, const ScriptCommand& command);

}  // namespace app
