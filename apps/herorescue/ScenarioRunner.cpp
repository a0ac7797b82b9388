#include "apps/herorescue/ScenarioRunner.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <sstream>

#include "apps/herorescue/UiProbe.h"
#include "engine/prefs/PlayerPrefs.h"

namespace app {
namespace {

// How many words precede TEXT, for the commands that end in TEXT.
int WordsBeforeText(const std::vector<std::string>& head) {
    if (head.size() >= 2 && head[0] == "expect") {
        if (head[1] == "text") return 3;
        if (head[1] == "log" || head[1] == "no-log" || head[1] == "url") return 2;
    }
    return -1;
}

std::string Unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<std::string> SplitWords(const std::string& s) {
    std::vector<std::string> words;
    std::istringstream in(s);
    for (std::string w; std::getline(in, w, ' ');)
        if (!w.empty()) words.push_back(w);
    return words;
}

bool ParseSeconds(const std::string& s, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end != s.c_str() && *end == '\0' && std::isfinite(out) && out >= 0;
}

bool ParseCount(const std::string& s, long long& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

bool ParseInt32(const std::string& s, int& out) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || end == s.c_str() || *end != '\0' || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return errno == 0 && end != s.c_str() && *end == '\0' && std::isfinite(out);
}

std::string FormatNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// Checks the words of one command; returns an empty string when it is well formed.
std::string CheckShape(const std::vector<std::string>& w) {
    auto n = w.size();
    double d = 0;
    long long count = 0;
    int value = 0;
    const std::string& c = w[0];
    if (c == "run") return n == 2 && ParseSeconds(w[1], d) ? "" : "usage: run SECONDS";
    if (c == "frames") return n == 2 && ParseCount(w[1], count) ? "" : "usage: frames N";
    if (c == "wait") {
        if (n == 4 && (w[1] == "active" || w[1] == "inactive" || w[1] == "scene"))
            return ParseSeconds(w[3], d) ? "" : "bad SECONDS \"" + w[3] + "\"";
        return "usage: wait active|inactive|scene NAME SECONDS";
    }
    if (c == "tap") return n == 2 ? "" : "usage: tap NAME";
    if (c == "set") return n == 4 && w[1] == "pref" && ParseInt32(w[3], value) ? "" : "usage: set pref KEY VALUE (a 32-bit integer)";
    if (c == "delete") return n == 3 && w[1] == "pref" ? "" : "usage: delete pref KEY";
    if (c == "expect") {
        if (n < 2) return "usage: expect WHAT …";
        const std::string& what = w[1];
        if (what == "pref")
            return n == 4 && (w[3] == "absent" || ParseInt32(w[3], value)) ? "" : "usage: expect pref KEY VALUE|absent";
        if (what == "scene" || what == "active" || what == "inactive") return n == 3 ? "" : "usage: expect " + what + " NAME";
        if (what == "timescale") return n == 3 && ParseNumber(w[2], d) ? "" : "usage: expect timescale NUMBER";
        return "unknown expectation \"" + what + "\"";
    }
    if (c == "clear") return n == 2 && (w[1] == "log" || w[1] == "urls") ? "" : "usage: clear log|urls";
    if (c == "print") {
        if (n == 3 && (w[1] == "pref" || w[1] == "text")) return "";
        if (n == 2 && (w[1] == "scene" || w[1] == "timescale")) return "";
        return "usage: print pref KEY | print text NAME | print scene | print timescale";
    }
    if (c == "pause" || c == "resume") return n == 2 && w[1] == "app" ? "" : "usage: " + c + " app";
    if (c == "quit") return n == 1 ? "" : "usage: quit";
    return "unknown command \"" + c + "\"";
}

}  // namespace

struct ScenarioRunner::Resolved {
    engine::GameObject* object = nullptr;
    std::string error;  // set when the name is ambiguous
};

ScenarioRunner::ScenarioRunner(std::ostream& out, std::ostream& err) : out_(out), err_(err) {
    sink_ = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) { log_.emplace_back(line); });
}

ScenarioRunner::~ScenarioRunner() { engine::Log::RemoveSink(sink_); }

bool ScenarioRunner::Parse(const std::string& fileName, const std::string& scriptText, std::vector<Command>& out) {
    fileName_ = fileName;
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
        auto head = SplitWords(line);
        int k = WordsBeforeText(head);
        if (k >= 0) {
            // Skip k words, then exactly one separating space; the rest is TEXT verbatim.
            size_t pos = 0;
            for (int i = 0; i < k; ++i) {
                pos = line.find_first_not_of(' ', pos);
                if (pos == std::string::npos) break;
                pos = line.find(' ', pos);
                if (pos == std::string::npos) break;
            }
            if (pos == std::string::npos || pos >= line.size()) {
                err_ << fileName << ":" << lineNo << ": malformed command (missing TEXT): " << line << "\n";
                return false;
            }
            c.words.assign(head.begin(), head.begin() + k);
            c.text = Unescape(line.substr(pos + 1));
        } else {
            c.words = head;
            std::string problem = CheckShape(c.words);
            if (!problem.empty()) {
                err_ << fileName << ":" << lineNo << ": " << problem << ": " << line << "\n";
                return false;
            }
        }
        out.push_back(std::move(c));
    }
    return true;
}

long long ScenarioRunner::FramesFor(double seconds) const {
    return static_cast<long long>(std::ceil(seconds / frameSeconds_ - 1e-6));
}

void ScenarioRunner::Advance(GameHost& host) {
    host.Frame(frameSeconds_);
    if (host.world().application().quitRequested()) {
        host.Quit();
        quit_ = true;
    }
}

bool ScenarioRunner::Fail(const Command& c, const std::string& expected, const std::string& got) {
    err_ << fileName_ << ":" << c.line << ": expected " << expected << ", got " << got << "\n";
    return false;
}

ScenarioRunner::Resolved ScenarioRunner::Resolve(GameHost& host, const std::string& name) {
    Resolved r;
    std::vector<engine::GameObject*> all = FindByPath(host.world(), name);
    std::vector<engine::GameObject*> active;
    for (auto* o : all)
        if (o->activeInHierarchy()) active.push_back(o);
    const auto& pick = active.empty() ? all : active;
    if (pick.size() == 1) {
        r.object = pick[0];
    } else if (pick.size() > 1) {
        std::string list;
        for (auto* o : pick) list += (list.empty() ? "" : ", ") + o->Path();
        r.error = std::to_string(pick.size()) + " " + (active.empty() ? "inactive" : "active") + " objects: " + list;
    }
    return r;
}

int ScenarioRunner::Run(GameHost& host, double frameSeconds, const std::vector<Command>& commands) {
    frameSeconds_ = frameSeconds;
    host.world().AddSceneLoadedListener([this](const std::string& name) { loads_.push_back(name); });
    for (const Command& c : commands) {
        if (quit_) break;
        if (!Execute(host, c)) return 1;
    }
    return 0;
}

bool ScenarioRunner::Execute(GameHost& host, const Command& c) {
    const auto& w = c.words;
    engine::World& world = host.world();
    const std::string& cmd = w[0];

    // False (after reporting) when the name is ambiguous; `object` stays null when nothing matches.
    auto resolveOrFail = [&](const std::string& name, engine::GameObject*& object) {
        Resolved r = Resolve(host, name);
        if (!r.error.empty()) return Fail(c, "one object named " + name, r.error);
        object = r.object;
        return true;
    };

    if (cmd == "run" || cmd == "frames") {
        double seconds = 0;
        long long frames = 0;
        if (cmd == "run") {
            ParseSeconds(w[1], seconds);
            frames = FramesFor(seconds);
        } else {
            ParseCount(w[1], frames);
        }
        for (long long i = 0; i < frames && !quit_; ++i) Advance(host);
        return true;
    }
    if (cmd == "wait") {
        double seconds = 0;
        ParseSeconds(w[3], seconds);
        long long limit = FramesFor(seconds);
        if (w[1] == "scene") {
            size_t seen = loads_.size();
            auto loaded = [&] {
                for (size_t i = seen; i < loads_.size(); ++i)
                    if (loads_[i] == w[2]) return true;
                return false;
            };
            for (long long i = 0; i < limit && !loaded() && !quit_; ++i) Advance(host);
            if (loaded()) return true;
            return Fail(c, "scene " + w[2] + " loaded within " + w[3] + " s", "scene " + world.activeSceneName());
        }
        bool wantActive = w[1] == "active";
        std::string state;
        auto holds = [&](bool& ok) {
            Resolved r = Resolve(host, w[2]);
            if (!r.error.empty()) {
                state = r.error;
                ok = false;
                return true;  // stop waiting: ambiguous
            }
            ok = true;
            bool active = r.object && r.object->activeInHierarchy();
            state = !r.object ? "no such object" : (active ? "active" : "inactive");
            return r.object && active == wantActive;
        };
        bool ok = true;
        for (long long i = 0;; ++i) {
            if (holds(ok)) break;
            if (i >= limit || quit_) return Fail(c, w[2] + " " + w[1] + " within " + w[3] + " s", state);
            Advance(host);
        }
        if (!ok) return Fail(c, "one object named " + w[2], state);
        return true;
    }
    if (cmd == "tap") {
        engine::GameObject* object = nullptr;
        if (!resolveOrFail(w[1], object)) return false;
        if (!object) return Fail(c, w[1] + " tappable", "no such object");
        std::string problem = TapAsPlayer(world, *object);
        if (!problem.empty()) return Fail(c, w[1] + " tappable", problem);
        return true;
    }
    if (cmd == "set") {
        int value = 0;
        ParseInt32(w[3], value);
        engine::PlayerPrefs::SetInt(w[2], value);
        return true;
    }
    if (cmd == "delete") {
        engine::PlayerPrefs::DeleteKey(w[2]);
        return true;
    }
    if (cmd == "clear") {
        if (w[1] == "log") log_.clear();
        else world.application().ClearOpenedUrls();
        return true;
    }
    if (cmd == "pause" || cmd == "resume") {
        host.SetPaused(cmd == "pause");
        return true;
    }
    if (cmd == "quit") {
        host.Quit();
        quit_ = true;
        return true;
    }
    if (cmd == "print") {
        const std::string& what = w[1];
        if (what == "pref") {
            std::string v = engine::PlayerPrefs::HasKey(w[2]) ? std::to_string(engine::PlayerPrefs::GetInt(w[2], 0)) : "absent";
            out_ << "pref " << w[2] << " " << v << "\n";
        } else if (what == "text") {
            engine::GameObject* object = nullptr;
            if (!resolveOrFail(w[2], object)) return false;
            std::string text;
            if (!object || !ReadText(*object, text)) return Fail(c, "a text label on " + w[2], object ? "none" : "no such object");
            out_ << "text " << w[2] << " " << text << "\n";
        } else if (what == "scene") {
            out_ << "scene " << world.activeSceneName() << "\n";
        } else {
            out_ << "timescale " << FormatNumber(world.time().timeScale) << "\n";
        }
        out_.flush();
        return true;
    }

    // expect …
    const std::string& what = w[1];
    if (what == "pref") {
        bool present = engine::PlayerPrefs::HasKey(w[2]);
        std::string got = present ? std::to_string(engine::PlayerPrefs::GetInt(w[2], 0)) : "absent";
        int expected = 0;
        bool holds = w[3] == "absent" ? !present
                                      : (ParseInt32(w[3], expected) && present && engine::PlayerPrefs::GetInt(w[2], 0) == expected);
        if (holds) return true;
        return Fail(c, "pref " + w[2] + " " + w[3], got);
    }
    if (what == "scene") {
        if (world.activeSceneName() == w[2]) return true;
        return Fail(c, "scene " + w[2], "scene " + world.activeSceneName());
    }
    if (what == "active" || what == "inactive") {
        engine::GameObject* object = nullptr;
        if (!resolveOrFail(w[2], object)) return false;
        if (!object) return Fail(c, w[2] + " " + what, "no such object");
        bool active = object->activeInHierarchy();
        if (active == (what == "active")) return true;
        return Fail(c, w[2] + " " + what, active ? "active" : "inactive");
    }
    if (what == "timescale") {
        double expected = 0;
        ParseNumber(w[2], expected);
        double got = world.time().timeScale;
        if (std::fabs(got - expected) <= 1e-6) return true;
        return Fail(c, "timescale " + w[2], FormatNumber(got));
    }
    if (what == "text") {
        engine::GameObject* object = nullptr;
        if (!resolveOrFail(w[2], object)) return false;
        if (!object) return Fail(c, "text " + Quote(c.text) + " on " + w[2], "no such object");
        std::string text;
        if (!ReadText(*object, text)) return Fail(c, "text " + Quote(c.text) + " on " + w[2], "no text label");
        if (text == c.text) return true;
        return Fail(c, "text " + Quote(c.text), Quote(text));
    }
    if (what == "log" || what == "no-log") {
        const std::string* hit = nullptr;
        for (const auto& line : log_)
            if (line.find(c.text) != std::string::npos) {
                hit = &line;
                break;
            }
        if (what == "log") return hit ? true : Fail(c, "a log line containing " + Quote(c.text), "none");
        return hit ? Fail(c, "no log line containing " + Quote(c.text), Quote(*hit)) : true;
    }
    if (what == "url") {
        for (const auto& url : world.application().openedUrls())
            if (url == c.text) return true;
        std::string list;
        for (const auto& url : world.application().openedUrls()) list += (list.empty() ? "" : ", ") + Quote(url);
        return Fail(c, "url " + Quote(c.text) + " opened", list.empty() ? "none" : list);
    }
    return Fail(c, "a known command", c.raw);
}

}  // namespace app
