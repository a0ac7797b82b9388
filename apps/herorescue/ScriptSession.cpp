/*
 * Holds the state that script commands share while a script plays, and the operations they have in
 * common. Begin must bind a host before anything touches the game. Commands then turn seconds into
 * frames, advance them one by one and look up objects by name; a quit, from the game or the
 * script, sets the ended flag that their loops test.
 */
#include "apps/herorescue/ScriptSession.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <ostream>

#include "apps/herorescue/RunnerValues.h"
#include "apps/herorescue/UiProbe.h"

namespace app {

ScriptSession::ScriptSession(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

void ScriptSession::Begin(GameHost& host, double frameSeconds, const std::string& fileName) {
    host_ = &host;
    frameSeconds_ = frameSeconds;
    fileName_ = fileName;
    // The log is left alone, so lines recorded during the launch can still be matched.
    ended_ = false;
}

void ScriptSession::Advance() {
    host_->Frame(frameSeconds_);
    if (host_->world().application().quitRequested()) Quit();
}

long long FramesCovering(double seconds, double frameSeconds) {
    // The small deduction absorbs rounding error. At 60 frames a second, 0.5 s gives 30 frames and
    // 0.51 s, or 30.6 frames, gives 31.
    double frames = std::ceil(seconds / frameSeconds - 1e-6);
    // Clamping first keeps the conversion to an integer in range; the extra 1 lets a caller tell a
    // time over the limit from one exactly at it.
    return static_cast<long long>(std::clamp(frames, 0.0, static_cast<double>(kMaxFramesPerCommand) + 1));
}

long long ScriptSession::FramesFor(double seconds) const {
    long long frames = FramesCovering(seconds, frameSeconds_);
    assert(frames <= kMaxFramesPerCommand + 1 && "SECONDS beyond the frame limit passed the check");
    return std::min(frames, kMaxFramesPerCommand);
}

void ScriptSession::Quit() {
    host_->Quit();
    ended_ = true;
}

bool ScriptSession::Fail(const ScriptCommand& command, const std::string& expected, const std::string& got) {
    err_ << fileName_ << ":" << command.line << ": expected " << EchoOf(expected, kEchoValueChars) << ", got "
         << CutOff(got, kEchoValueChars) << "\n";
    return false;
}

ScriptSession::Found ScriptSession::Find(const std::string& name) {
    Found found;
    std::vector<engine::GameObject*> all = FindByPath(world(), name);
    std::vector<engine::GameObject*> active;
    for (auto* o : all)
        if (o->activeInHierarchy()) active.push_back(o);
    // Inactive objects matter only when no match is active: one active and two inactive matches
    // give the active one, while two active ones are ambiguous.
    const auto& pick = active.empty() ? all : active;
    if (pick.size() == 1) {
        found.object = pick[0];
    } else if (pick.size() > 1) {
        std::string list;
        for (auto* o : pick) list += (list.empty() ? "" : ", ") + o->Path();
        found.ambiguity = std::to_string(pick.size()) + " " + (active.empty() ? "inactive" : "active") + " objects: " + list;
    }
    return found;
}

// True with a null object means that nothing matched, which the caller must handle. On an
// ambiguous name the object is left unchanged.
bool ScriptSession::FindOrFail(const ScriptCommand& command, const std::string& name, engine::GameObject*& object) {
    Found found = Find(name);
    if (!found.ambiguity.empty()) return Fail(command, "one object named " + name, found.ambiguity);
    object = found.object;
    return true;
}

}  // namespace app
