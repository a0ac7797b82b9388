// The scenario runner's command table: one row for each command a script may use, holding the
// command's words, the kinds of its arguments, a one-line meaning and its action. The script
// check, the check's error lines, the dispatch and the list in --help all come from the rows:
// a new command is a new row in RunnerCommands.cpp, its action in the Runner*.cpp file of its
// kind (RunnerPlay: time and player actions; RunnerExpect: expectations and what they forget;
// RunnerPrint: printed values; RunnerAds; RunnerGoto).
#pragma once

#include <vector>

#include "apps/herorescue/CommandCheck.h"
#include "apps/herorescue/RunnerValues.h"
#include "apps/herorescue/ScriptCommand.h"
#include "apps/herorescue/ScriptSession.h"

namespace app {

// Every command, in the order --help lists them.
const std::vector<CommandRow>& CommandTable();

}  // namespace app
