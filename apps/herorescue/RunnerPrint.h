// The scenario runner's `print …` commands: one line on stdout each.
#pragma once

#include "apps/herorescue/ScriptSession.h"

namespace app {

bool PrintPref(ScriptSession& session, const ScriptCommand& command);
bool PrintText(ScriptSession& session, const ScriptCommand& command);
bool PrintScene(ScriptSession& session, const ScriptCommand& command);
bool PrintTimeScale(ScriptSession& session, const ScriptCommand& command);
bool PrintClock(ScriptSession& session, const ScriptCommand& command);

}  // namespace app
