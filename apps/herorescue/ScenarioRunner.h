// Plays a scenario script against the running game: player actions, time, and expectations.
// A script is one command a line; blank lines and lines starting with # are ignored. The
// commands are the rows of the command table (RunnerCommands.h). The grammar and the exit
// statuses are a public interface that QA scripts depend on:
//   0 every expectation held; 1 at the first failing one ("FILE:LINE: expected …, got …" on
//   the error stream); 2 for a malformed or unknown command or an argument out of its range
//   (the whole script is checked before anything runs; "FILE:LINE: problem: line").
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/RunnerCommands.h"
#include "engine/core/Log.h"

namespace app {

class ScenarioRunner {
public:
    // Starts recording the log at once: create it before the game launches.
    ScenarioRunner(std::ostream& out, std::ostream& err);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    using Command = ScriptCommand;

    // Checks a whole script for a run with frames of frameSeconds (the frame limit of SECONDS
    // depends on it). On the first bad line writes "FILE:LINE: …" to err and returns false.
    bool Parse(const std::string& fileName, const std::string& scriptText, std::vector<Command>& out,
               double frameSeconds = 1.0 / 60.0);
    // The analytics service settings of a checked script: `analytics ready` / `analytics fail
    // STATUS` complete the readiness check at once (the last one counts); without either the
    // check never completes while the script plays, so no event is accepted.
    static platform::analytics_service::ServiceSettings AnalyticsSettingsFor(const std::vector<Command>& commands);
    // Runs checked commands against a launched host, with the frame length they were checked
    // for; returns the exit status.
    int Run(GameHost& host, double frameSeconds, const std::vector<Command>& commands);

private:
    std::ostream& err_;
    std::string fileName_;
    double checkedFrameSeconds_ = 1.0 / 60.0;
    ScriptSession session_;
    engine::LogSinkId sink_;
};

}  // namespace app
