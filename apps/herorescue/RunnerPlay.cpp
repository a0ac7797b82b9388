/*
 * Actions that let game time pass or act on the game from outside its controls. The waits share
 * one pattern: test a condition, advance a frame, and repeat until it holds, the frame limit is
 * reached or the session has ended. They read what the session holds, namely its object lookup,
 * scene loads and log lines, which change as frames run. A false result always follows a failure
 * line and stops the script.
 */
#include "apps/herorescue/RunnerPlay.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "apps/herorescue/RunnerValues.h"
#include "apps/herorescue/UiProbe.h"
#include "engine/prefs/PlayerPrefs.h"

namespace app {
namespace {

// The state is tested before the first frame and again after the last, so a wait of 0 s still
// passes if the object is already as wanted. A name that matches nothing satisfies neither wait,
// not even the one for inactive, and the failure line gives the last state seen.
bool WaitForState(ScriptSession& s, const ScriptCommand& c, bool wantActive) {
    const std::string& name = c.args[2].word;
    long long limit = s.FramesFor(c.args[3].number);
    std::string state;
    bool ambiguous = false;
    auto holds = [&] {
        ScriptSession::Found found = s.Find(name);
        if (!found.ambiguity.empty()) {
            state = found.ambiguity;
            ambiguous = true;
            // An ambiguous name ends the loop as if the wait had succeeded; the flag then turns it
            // into a failure after the loop.
            return true;  // stop waiting
        }
        bool active = found.object && found.object->activeInHierarchy();
        state = !found.object ? "no such object" : (active ? "active" : "inactive");
        return found.object && active == wantActive;
    };
    for (long long i = 0;; ++i) {
        // Tested ahead of the limit and the quit, so a state reached in the very last frame still
        // counts.
        if (holds()) break;
        if (i >= limit || s.ended()) return s.Fail(c, name + " " + c.args[1].word + " within " + c.args[3].word + " s", state);
        s.Advance();
    }
    if (ambiguous) return s.Fail(c, "one object named " + name, state);
    return true;
}

}  // namespace

bool RunSeconds(ScriptSession& s, const ScriptCommand& c) {
    long long frames = s.FramesFor(c.args[1].number);
    for (long long i = 0; i < frames && !s.ended(); ++i) s.Advance();
    return true;
}

bool RunFrames(ScriptSession& s, const ScriptCommand& c) {
    for (long long i = 0; i < c.args[1].integer && !s.ended(); ++i) s.Advance();
    return true;
}

bool WaitActive(ScriptSession& s, const ScriptCommand& c) { return WaitForState(s, c, true); }
bool WaitInactive(ScriptSession& s, const ScriptCommand& c) { return WaitForState(s, c, false); }

bool WaitScene(ScriptSession& s, const ScriptCommand& c) {
    const std::string& scene = c.args[2].word;
    long long limit = s.FramesFor(c.args[3].number);
    // Only loads recorded after this point count, so a scene that was already loaded must load
    // again to satisfy the wait. With 3 loads recorded so far, the search starts at index 3.
    size_t seen = s.loads().size();
    auto loaded = [&] {
        const auto& loads = s.loads();
        return std::find(loads.begin() + static_cast<std::ptrdiff_t>(seen), loads.end(), scene) != loads.end();
    };
    for (long long i = 0; i < limit && !loaded() && !s.ended(); ++i) s.Advance();
    if (loaded()) return true;
    return s.Fail(c, "scene " + scene + " loaded within " + c.args[3].word + " s", "scene " + s.world().activeSceneName());
}

bool WaitLog(ScriptSession& s, const ScriptCommand& c) {
    const std::string& text = c.args[3].word;
    long long limit = s.FramesFor(c.args[2].number);
    // The whole log since it was last cleared is searched, so a matching line written before this
    // command passes at once, without a frame.
    auto logged = [&] {
        const auto& log = s.log();
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // What this waits for comes from outside the game's frames (a server's answer, another
    // process), in real time: a frame that takes the virtual clock to T s past the start runs no
    // earlier than T s of wall time past it, so the bound gives that answer at least SECONDS of
    // wall time, however fast frames run.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const std::chrono::duration<double> frame(s.frameSeconds());
    for (long long i = 0; i < limit && !logged() && !s.ended(); ++i) {
        // Each deadline is measured from the start, not from the previous frame, so delays do not
        // add up. At 60 frames a second, the frame with i = 59 runs no earlier than 1 s after the
        // start.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(frame * double(i + 1)));
        s.Advance();
    }
    if (logged()) return true;
    return s.Fail(c, "a log line containing " + Quote(text) + " within " + c.args[2].word + " s", "none");
}

bool Tap(ScriptSession& s, const ScriptCommand& c) {
    const std::string& name = c.args[1].word;
    engine::GameObject* object = nullptr;
    // FindOrFail fails only for an ambiguous name, so a missing object has to be handled
    // separately.
    if (!s.FindOrFail(c, name, object)) return false;
    if (!object) return s.Fail(c, name + " tappable", "no such object");
    std::string problem = TapAsPlayer(s.world(), *object);
    if (!problem.empty()) return s.Fail(c, name + " tappable", problem);
    return true;
}

bool SetPref(ScriptSession&, const ScriptCommand& c) {
    engine::PlayerPrefs::SetInt(c.args[2].word, static_cast<int>(c.args[3].integer));
    return true;
}

bool DeletePref(ScriptSession&, const ScriptCommand& c) {
    engine::PlayerPrefs::DeleteKey(c.args[2].word);
    return true;
}

// The analytics commands take effect before the launch (ScenarioRunner applies them).
bool AppliedBeforeLaunch(ScriptSession&, const ScriptCommand&) { return true; }

bool ClockForward(ScriptSession& s, const ScriptCommand& c) {
    s.host().MoveCalendarForward(c.args[2].number);
    return true;
}

bool PauseApp(ScriptSession& s, const ScriptCommand&) {
    s.host().SetPaused(true);
    return true;
}

bool ResumeApp(ScriptSession& s, const ScriptCommand&) {
    s.host().SetPaused(false);
    return true;
}

bool Quit(ScriptSession& s, const ScriptCommand&) {
    // This marks the session as ended, so the commands that follow are skipped and the run still
    // counts as passed.
    s.Quit();
    return true;
}

}  // namespace app
