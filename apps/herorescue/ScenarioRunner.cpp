/*
 * Checks a script as a whole, then plays its commands in order against a launched game. Parse
 * turns the lines into commands bound to their table rows, AnalyticsSettingsFor derives the
 * service settings needed before the launch, and Run calls each row's action. Log lines and scene
 * loads arrive through callbacks and are stored in the session, where the waiting commands look
 * for them.
 */
#include "apps/herorescue/ScenarioRunner.h"

#include <cassert>
#include <ostream>
#include <sstream>

namespace app {

ScenarioRunner::ScenarioRunner(std::ostream& out, std::ostream& err) : err_(err), session_(out, err) {
    // The callback holds a pointer to this runner, so the destructor must remove it before the
    // session goes away.
    sink_ = engine::Log::AddSink(
        [this](engine::LogLevel level, std::string_view line) { session_.log().push_back(engine::Log::Format(level, line)); });
}

ScenarioRunner::~ScenarioRunner() { engine::Log::RemoveSink(sink_); }

bool ScenarioRunner::Parse(const std::string& fileName, const std::string& scriptText, std::vector<Command>& out,
                           double frameSeconds) {
    // Both are kept for Run: the name for its failure lines, the frame length for its assertion.
    fileName_ = fileName;
    checkedFrameSeconds_ = frameSeconds;
    std::istringstream in(scriptText);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank lines and comments are counted too, so reported numbers match the script file.
        ++lineNo;
        // Removes what is left of a Windows line ending, which would otherwise become part of the
        // last argument.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        Command c;
        c.line = lineNo;
        c.raw = line;
        std::string problem;
        if (!CheckCommand(line, frameSeconds, c, problem)) {
            err_ << fileName << ":" << lineNo << ": " << problem << ": " << EchoOf(line) << "\n";
            return false;
        }
        // Commands are appended and the list is not cleared first; after a failed check it still
        // holds the lines read so far.
        out.push_back(std::move(c));
    }
    // The analytics service is set up before the launch: its commands must precede every
    // command that runs frames.
    bool ranFrames = false;
    for (const Command& c : out) {
        const std::string& first = c.row->args[0].token;
        if (first == "analytics" && ranFrames) {
            err_ << fileName << ":" << c.line << ": analytics must come before the first command that runs frames"
                 << " (run, frames, wait, goto): " << EchoOf(c.raw) << "\n";
            return false;
        }
        // With that status, fail would give the same settings as ready.
        if (first == "analytics" && c.args[1].word == "fail" && c.args[2].word == platform::analytics_service::kStatusAvailable) {
            err_ << fileName << ":" << c.line << ": analytics fail takes a failure status, not Available: "
                 << EchoOf(c.raw) << "\n";
            return false;
        }
        ranFrames = ranFrames || first == "run" || first == "frames" || first == "wait" || first == "goto" || first == "hold";
    }
    return true;
}

platform::analytics_service::ServiceSettings ScenarioRunner::AnalyticsSettingsFor(const std::vector<Command>& commands) {
    using platform::analytics_service::ReadinessMode;
    platform::analytics_service::ServiceSettings settings;
    settings.readiness = ReadinessMode::Never;
    for (const Command& c : commands) {
        if (c.row->args[0].token != "analytics") continue;
        settings.readiness = ReadinessMode::AtOnce;
        settings.status = c.args[1].word == "fail" ? c.args[2].word : std::string(platform::analytics_service::kStatusAvailable);
    }
    return settings;
}

int ScenarioRunner::Run(GameHost& host, double frameSeconds, const std::vector<Command>& commands) {
    // The limit on SECONDS was checked in frames of this length; shorter frames could push a
    // command past it.
    assert(frameSeconds == checkedFrameSeconds_ && "Run with the frame length the script was checked for");
    session_.Begin(host, frameSeconds, fileName_);
    // Registered before the first command, so that scene waits see the loads their frames cause.
    host.world().AddSceneLoadedListener([this](const std::string& name) { session_.loads().push_back(name); });
    for (const Command& c : commands) {
        if (session_.ended()) break;
        // The action has already written its failure line, so only the exit status is left to
        // give.
        if (!c.row->action(session_, c)) return 1;
    }
    return 0;
}

}  // namespace app
