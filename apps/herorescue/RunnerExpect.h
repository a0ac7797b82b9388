// The scenario runner's expectations (`expect …`) and the `clear …` commands that forget what
// they look at. Each failing expectation writes one "FILE:LINE: expected …, got …" line.
#pragma once

#include "apps/herorescue/ScriptSession.h"

namespace app {

// These actions index the command's arguments without checking how many there are, so call them
// only with commands that fit their row in the command table.
bool ExpectPref(ScriptSession& session, const ScriptCommand& command);
bool ExpectScene(ScriptSession& session, const ScriptCommand& command);
bool ExpectActive(ScriptSession& session, const ScriptCommand& command);
bool ExpectInactive(ScriptSession& session, const ScriptCommand& command);
// Fails with separate messages for a missing object, an object without a label and a different
// text.
bool ExpectText(ScriptSession& session, const ScriptCommand& command);
bool ExpectTimeScale(ScriptSession& session, const ScriptCommand& command);
bool ExpectLog(ScriptSession& session, const ScriptCommand& command);
bool ExpectNoLog(ScriptSession& session, const ScriptCommand& command);
// Passes when there are no error lines at all; it does not require the allowed one to appear.
bool ExpectNoErrorExcept(ScriptSession& session, const ScriptCommand& command);
bool ExpectUrl(ScriptSession& session, const ScriptCommand& command);
bool ExpectSound(ScriptSession& session, const ScriptCommand& command);
bool ExpectNoSound(ScriptSession& session, const ScriptCommand& command);
// Succeeds even when the world has no audio system.
bool ClearSounds(ScriptSession& session, const ScriptCommand& command);
bool ExpectEvent(ScriptSession& session, const ScriptCommand& command);
bool ExpectEvents(ScriptSession& session, const ScriptCommand& command);
bool ExpectNoEvent(ScriptSession& session, const ScriptCommand& command);
// Resets the counts that the three event expectations read.
bool ClearEvents(ScriptSession& session, const ScriptCommand& command);
bool ClearLog(ScriptSession& session, const ScriptCommand& command);
bool ClearUrls(ScriptSession& session, const ScriptCommand& command);

}  // namespace app
