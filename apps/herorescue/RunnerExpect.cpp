/*
 * Checks the state of the game and of its records against what a script wants, and forgets those
 * records on request. An expectation looks once, at the moment it runs, and advances no frame; it
 * returns true when the state fits and otherwise passes the wanted and the found value to Fail.
 * Preferences, scene, objects and time scale are read as they stand now, while log lines, URLs,
 * sounds and analytics events are histories that grow until the matching clear action runs. A
 * script that wants to test one step must therefore clear the history before that step.
 */
#include "apps/herorescue/RunnerExpect.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "apps/herorescue/RunnerValues.h"
#include "apps/herorescue/UiProbe.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"

namespace app {
namespace {

// Shared by the active and inactive forms. A missing object fails both, so `expect inactive NAME`
// cannot pass because of a misspelt name.
bool ExpectActivity(ScriptSession& s, const ScriptCommand& c, bool wantActive) {
    const std::string& name = c.args[2].word;
    const std::string& what = c.args[1].word;
    engine::GameObject* object = nullptr;
    // False ends the command with no further report. True can still leave the object null, which
    // the next check handles.
    if (!s.FindOrFail(c, name, object)) return false;
    if (!object) return s.Fail(c, name + " " + what, "no such object");
    bool active = object->activeInHierarchy();
    if (active == wantActive) return true;
    return s.Fail(c, name + " " + what, active ? "active" : "inactive");
}

// Returns the first line holding the text, or null. The pointer leads into the session's log, so
// use it before the log is changed or cleared.
const std::string* FindLogLine(ScriptSession& s, const std::string& text) {
    for (const auto& line : s.log())
        if (line.find(text) != std::string::npos) return &line;
    return nullptr;
}

// The names of the accepted analytics events, each once, in order of first acceptance.
std::string AcceptedNames(ScriptSession& s) {
    std::vector<std::string> names;
    for (const auto& event : s.host().analytics().events())
        if (std::find(names.begin(), names.end(), event.name) == names.end()) names.push_back(event.name);
    std::string list;
    for (const auto& name : names) list += (list.empty() ? "" : ", ") + Quote(name);
    return list.empty() ? "none" : list;
}

}  // namespace

bool ExpectPref(ScriptSession& s, const ScriptCommand& c) {
    const std::string& key = c.args[2].word;
    const ArgValue& want = c.args[3];
    bool present = engine::PlayerPrefs::HasKey(key);
    // HasKey is needed because GetInt gives 0 for a missing key: without it, `expect pref coins 0`
    // would pass when coins was never stored.
    bool holds = want.isOrWord ? !present : present && engine::PlayerPrefs::GetInt(key, 0) == want.integer;
    if (holds) return true;
    return s.Fail(c, "pref " + key + " " + want.word, PrefValue(key));
}

bool ExpectScene(ScriptSession& s, const ScriptCommand& c) {
    const std::string& scene = c.args[2].word;
    if (s.world().activeSceneName() == scene) return true;
    return s.Fail(c, "scene " + scene, "scene " + s.world().activeSceneName());
}

bool ExpectActive(ScriptSession& s, const ScriptCommand& c) { return ExpectActivity(s, c, true); }
bool ExpectInactive(ScriptSession& s, const ScriptCommand& c) { return ExpectActivity(s, c, false); }

bool ExpectText(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[2].word;
    const std::string& want = c.args[3].word;
    engine::GameObject* object = nullptr;
    if (!s.FindOrFail(c, name, object)) return false;
    if (!object) return s.Fail(c, "text " + Quote(want) + " on " + name, "no such object");
    std::string text;
    if (!ReadText(*object, text)) return s.Fail(c, "text " + Quote(want) + " on " + name, "no text label");
    // The whole label must match, unlike the log checks, which accept a part of a line.
    if (text == want) return true;
    return s.Fail(c, "text " + Quote(want), Quote(text));
}

bool ExpectTimeScale(ScriptSession& s, const ScriptCommand& c) {
    double got = s.world().time().timeScale;
    // The tolerance absorbs rounding: with 0.5 wanted, 0.5000004 passes and 0.50001 fails.
    if (std::fabs(got - c.args[2].number) <= 1e-6) return true;
    return s.Fail(c, "timescale " + c.args[2].word, FormatNumber(got));
}

bool ExpectLog(ScriptSession& s, const ScriptCommand& c) {
    const std::string& text = c.args[2].word;
    return FindLogLine(s, text) ? true : s.Fail(c, "a log line containing " + Quote(text), "none");
}

bool ExpectNoLog(ScriptSession& s, const ScriptCommand& c) {
    const std::string& text = c.args[2].word;
    const std::string* hit = FindLogLine(s, text);
    return hit ? s.Fail(c, "no log line containing " + Quote(text), Quote(*hit)) : true;
}

// Error lines are the ones the log writes with the "[error] " prefix.
bool ExpectNoErrorExcept(ScriptSession& s, const ScriptCommand& c) {
    const std::string& allowed = c.args[2].word;
    // Formatting an empty message yields just the prefix, so this check follows the log's own
    // format. It is matched at the start of a line only, so a line that merely quotes it further
    // in is not taken for an error.
    const std::string prefix = engine::Log::Format(engine::LogLevel::Error, "");
    for (const auto& line : s.log())
        if (line.starts_with(prefix) && line.find(allowed) == std::string::npos)
            return s.Fail(c, "no error line other than ones containing " + Quote(allowed), Quote(line));
    return true;
}

bool ExpectUrl(ScriptSession& s, const ScriptCommand& c) {
    const std::string& want = c.args[2].word;
    const auto& opened = s.world().application().openedUrls();
    // Compares whole addresses, so a different query or a trailing slash counts as another URL.
    if (std::find(opened.begin(), opened.end(), want) != opened.end()) return true;
    std::string list;
    for (const auto& url : opened) list += (list.empty() ? "" : ", ") + Quote(url);
    return s.Fail(c, "url " + Quote(want) + " opened", list.empty() ? "none" : list);
}

bool ExpectSound(ScriptSession& s, const ScriptCommand& c) {
    const std::string& want = c.args[2].word;
    const auto* audio = s.world().GetSystem<engine::AudioSystem>();
    if (audio && audio->Played(want)) return true;
    std::string list;
    // Lists each clip once. Searching for the quoted name keeps "hit" from being dropped because
    // "hit2" is already in the list.
    if (audio)
        for (const auto& start : audio->record())
            if (list.find(Quote(start.clip)) == std::string::npos) list += (list.empty() ? "" : ", ") + Quote(start.clip);
    return s.Fail(c, "sound " + Quote(want) + " started", list.empty() ? "none" : list);
}

bool ExpectNoSound(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[2].word;
    const auto* audio = s.world().GetSystem<engine::AudioSystem>();
    // With no audio system nothing can have played, so this passes, while ExpectSound fails in the
    // same case.
    return !audio || !audio->Played(name) ? true : s.Fail(c, "no sound " + Quote(name) + " started", "it started");
}

bool ClearSounds(ScriptSession& s, const ScriptCommand&) {
    if (auto* audio = s.world().GetSystem<engine::AudioSystem>()) audio->ClearRecord();
    return true;
}


bool ExpectEvent(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[2].word;
    return s.host().analytics().Count(name) > 0 ? true : s.Fail(c, "event " + Quote(name) + " accepted", AcceptedNames(s));
}

bool ExpectEvents(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[2].word;
    const long long want = c.args[3].integer;
    const int got = s.host().analytics().Count(name);
    // The count must be exact: with 2 wanted, 3 accepted events fail just as 1 does.
    return got == want ? true
                       : s.Fail(c, std::to_string(want) + " events " + Quote(name) + " accepted", std::to_string(got));
}

bool ExpectNoEvent(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[2].word;
    const int got = s.host().analytics().Count(name);
    return got == 0 ? true : s.Fail(c, "no event " + Quote(name) + " accepted", std::to_string(got));
}

bool ClearEvents(ScriptSession& s, const ScriptCommand&) {
    s.host().analytics().ClearEvents();
    return true;
}

bool ClearLog(ScriptSession& s, const ScriptCommand&) {
    // Affects all three log expectations: ExpectLog loses its earlier matches, and the two
    // negative ones start afresh.
    s.log().clear();
    return true;
}

bool ClearUrls(ScriptSession& s, const ScriptCommand&) {
    s.world().application().ClearOpenedUrls();
    return true;
}

}  // namespace app
