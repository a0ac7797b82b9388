/*
 * Writes values of the running game as lines that start with a fixed word, so a reader can tell
 * them apart. They all go through one helper that also returns the success result.
 */
#include "apps/herorescue/RunnerPrint.h"

#include <ostream>
#include <string>

#include "apps/herorescue/RunnerValues.h"
#include "apps/herorescue/UiProbe.h"

namespace app {
namespace {

bool PrintLine(ScriptSession& s, const std::string& line) {
    s.out() << line << "\n";
    // Flushed line by line, so a program reading the output sees each value while the script is
    // still playing.
    s.out().flush();
    return true;
}

}  // namespace

bool PrintPref(ScriptSession& s, const ScriptCommand& c) {
    const std::string& key = c.args[2].word;
    return PrintLine(s, "pref " + key + " " + PrefValue(key));
}

bool PrintText(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[2].word;
    engine::GameObject* object = nullptr;
    if (!s.FindOrFail(c, name, object)) return false;
    std::string text;
    // The missing object is tested first, since reading a label needs an object; both cases share
    // one failure line.
    if (!object || !ReadText(*object, text)) return s.Fail(c, "a text label on " + name, object ? "none" : "no such object");
    return PrintLine(s, "text " + name + " " + text);
}

bool PrintScene(ScriptSession& s, const ScriptCommand&) { return PrintLine(s, "scene " + s.world().activeSceneName()); }

bool PrintTimeScale(ScriptSession& s, const ScriptCommand&) {
    return PrintLine(s, "timescale " + FormatNumber(s.world().time().timeScale));
}

bool PrintClock(ScriptSession& s, const ScriptCommand&) {
    return PrintLine(s, "clock " + FormatNumber(s.world().time().unscaledTime));
}

}  // namespace app
