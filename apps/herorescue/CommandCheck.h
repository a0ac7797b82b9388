// Reading a script line against the command table: the check that runs over the whole script
// before anything plays, its problem lines, and the command list of --help.
#pragma once

#include <string>

#include "apps/herorescue/ScriptCommand.h"

namespace app {

// "wait active NAME SECONDS": the row's usage line.
std::string UsageOf(const CommandRow& row);

// Checks one script line (not blank, not a comment) against the table for frames of
// frameSeconds. On success fills `command` (line and raw are left to the caller) and returns
// true; otherwise sets `problem` to the reason, without the line itself.
bool CheckCommand(const std::string& line, double frameSeconds, ScriptCommand& command, std::string& problem);

// The command list for --help: one usage line and meaning a row, then the argument ranges.
std::string CommandHelp(double frameSeconds);

}  // namespace app
