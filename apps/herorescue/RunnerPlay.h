// The scenario runner's commands that play: time passing (run, frames, the waits; `wait log` keeps pace with the wall clock), the
// player's taps, preferences written and deleted, the calendar clock, the application's pause
// and quit, and the analytics commands (applied before the launch).
#pragma once

#include "apps/herorescue/ScriptSession.h"

namespace app {

bool RunSeconds(ScriptSession& session, const ScriptCommand& command);
bool RunFrames(ScriptSession& session, const ScriptCommand& command);
bool WaitActive(ScriptSession& session, const ScriptCommand& command);
bool WaitInactive(ScriptSession& session, const ScriptCommand& command);
bool WaitScene(ScriptSession& session, const ScriptCommand& command);
// Advances frames, no faster than the wall clock, until a log line contains TEXT.
bool WaitLog(ScriptSession& session, const ScriptCommand& command);
bool Tap(ScriptSession& session, const ScriptCommand& command);
bool SetPref(ScriptSession& session, const ScriptCommand& command);
bool DeletePref(ScriptSession& session, const ScriptCommand& command);
bool AppliedBeforeLaunch(ScriptSession& session, const ScriptCommand& command);
bool ClockForward(ScriptSession& session, const ScriptCommand& command);
bool PauseApp(ScriptSession& session, const ScriptCommand& command);
bool ResumeApp(ScriptSession& session, const ScriptCommand& command);
bool Quit(ScriptSession& session, const ScriptCommand& command);

}  // namespace app
