#include "apps/herorescue/ScenarioRunner.h"

#include <cassert>
#include <ostream>
#include <sstream>

namespace app {

ScenarioRunner::ScenarioRunner(std::ostream& out, std::ostream& err) : err_(err), session_(out, err) {
    sink_ = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) { session_.log().emplace_back(line); });
}

ScenarioRunner::~ScenarioRunner() { engine::Log::RemoveSink(sink_); }

bool ScenarioRunner::Parse(const std::string& fileName, const std::string& scriptText, std::vector<Command>& out,
                           double frameSeconds) {
    fileName_ = fileName;
    checkedFrameSeconds_ = frameSeconds;
    std::istringstream in(scriptText);
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        Command c;
        c.line = lineNo;
        c.raw = line;
        std::string problem;
        if (!CheckCommand(line, frameSeconds, c, problem)) {
            err_ << fileName << ":" << lineNo << ": " << problem << ": " << EscapeControlBytes(line) << "\n";
            return false;
        }
        out.push_back(std::move(c));
    }
    return true;
}

int ScenarioRunner::Run(GameHost& host, double frameSeconds, const std::vector<Command>& commands) {
    assert(frameSeconds == checkedFrameSeconds_ && "Run with the frame length the script was checked for");
    session_.Begin(host, frameSeconds, fileName_);
    host.world().AddSceneLoadedListener([this](const std::string& name) { session_.loads().push_back(name); });
    for (const Command& c : commands) {
        if (session_.ended()) break;
        if (!c.row->action(session_, c)) return 1;
    }
    return 0;
}

}  // namespace app
