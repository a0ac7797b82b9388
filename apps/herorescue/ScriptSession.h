// What a command's action works on while a script plays: the launched game, the runner's
// records (log lines, scene loads) and its output streams, with the failure line every
// expectation writes.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/ScriptCommand.h"

namespace app {

// What an action works on while a script plays: the launched game, the runner's records and
// its output streams.
// The whole frames of frameSeconds that cover `seconds` (a hair under a whole frame counts as
// that frame, so a time written from a frame count reads back as that count).
long long FramesCovering(double seconds, double frameSeconds);

class ScriptSession {
public:
    ScriptSession(std::ostream& out, std::ostream& err);

    // Binds the session to a launched game for a run with frames of frameSeconds.
    void Begin(GameHost& host, double frameSeconds, const std::string& fileName);

    GameHost& host() { return *host_; }
    engine::World& world() { return host_->world(); }
    std::ostream& out() { return out_; }

    // One frame; ends the script when the game asked to quit.
    void Advance();
    // The whole frames that cover `seconds` (within the frame limit the check applied).
    long long FramesFor(double seconds) const;
    // The length of one frame of the virtual clock, in seconds.
    double frameSeconds() const { return frameSeconds_; }
    // Quits the game as the platform does; the script ends after this command.
    void Quit();
    bool ended() const { return ended_; }

    // Writes "FILE:LINE: expected …, got …" (control bytes of `expected` escaped); returns false.
    bool Fail(const ScriptCommand& command, const std::string& expected, const std::string& got);

    struct Found {
        engine::GameObject* object = nullptr;  // null when nothing matches or the name is ambiguous
        std::string ambiguity;                 // set when several objects match
    };
    // The one object a NAME refers to: the active match, else the only (inactive) match.
    Found Find(const std::string& name);
    // Like Find; reports an ambiguous name as a failure and returns false.
    bool FindOrFail(const ScriptCommand& command, const std::string& name, engine::GameObject*& object);

    // Log lines since the launch or the last `clear log`.
    std::vector<std::string>& log() { return log_; }
    // Every scene loaded since the session began, in order.
    std::vector<std::string>& loads() { return loads_; }

private:
    std::ostream& out_;
    std::ostream& err_;
    GameHost* host_ = nullptr;
    std::string fileName_;
    double frameSeconds_ = 1.0 / 60.0;
    bool ended_ = false;
    std::vector<std::string> log_;
    std::vector<std::string> loads_;
};

}  // namespace app
