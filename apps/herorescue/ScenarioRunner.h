// Plays a scenario script against the running game: player actions, time, and expectations.
// A script is one command a line; blank lines and lines starting with # are ignored. The
// grammar and the exit statuses are a public interface that QA scripts depend on:
//   0 every expectation held; 1 at the first failing one ("FILE:LINE: expected …, got …" on
//   the error stream); 2 for a malformed or unknown command (the whole script is checked
//   before anything runs).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "apps/herorescue/GameHost.h"
#include "engine/core/Log.h"

namespace app {

class ScenarioRunner {
public:
    // Starts recording the log at once: create it before the game launches.
    ScenarioRunner(std::ostream& out, std::ostream& err);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    struct Command {
        int line = 0;
        std::string raw;
        std::vector<std::string> words;  // the command's words before any TEXT
        std::string text;                // TEXT, unescaped
    };

    // Parses a script. On the first bad line writes "FILE:LINE: …" to err and returns false.
    bool Parse(const std::string& fileName, const std::string& scriptText, std::vector<Command>& out);
    // Runs parsed commands against a launched host; returns the exit status.
    int Run(GameHost& host, double frameSeconds, const std::vector<Command>& commands);

private:
    struct Resolved;
    bool Execute(GameHost& host, const Command& c);
    void Advance(GameHost& host);
    bool Fail(const Command& c, const std::string& expected, const std::string& got);
    Resolved Resolve(GameHost& host, const std::string& name);
    long long FramesFor(double seconds) const;

    std::ostream& out_;
    std::ostream& err_;
    std::string fileName_;
    double frameSeconds_ = 1.0 / 60.0;
    std::vector<std::string> log_;
    engine::LogSinkId sink_;
    bool quit_ = false;
    int loadsSeen_ = 0;
    std::vector<std::string> loads_;  // every scene loaded since launch, in order
};

}  // namespace app
