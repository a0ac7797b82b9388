// The scenario runner's command table: one row for each command a script may use, holding the
// command's words, the kinds of its arguments, a one-line meaning and its action. The script
// check, the check's error lines, the dispatch and the list in --help all come from the rows:
// a new command is a new row in RunnerCommands.cpp.
//
// Argument kinds and what the check refuses (exit 2, before anything runs):
//   NAME, KEY  one word without control bytes (bytes below 0x20 and 0x7F)
//   INTEGER    a whole number, optionally signed, within the row's range (VALUE: 32 bits)
//   COUNT      a whole number without sign within the row's range (N: 0 to 10,000,000)
//   NUMBER     a decimal number within the row's range (timescale: 0 to 100; clock hours: 0
//              to 8760)
//   SECONDS    a decimal number of seconds from 0 to 86400 that also spans at most
//              10,000,000 frames of the frame length the script is checked for
//   TEXT       the rest of the line after one space, "\n" a line break and "\\" a backslash
// Script bytes echoed in error lines have their control bytes written as \n, \r, \t or \xHH.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "apps/herorescue/GameHost.h"

namespace app {

// The most frames one command may advance.
inline constexpr long long kMaxFramesPerCommand = 10'000'000;
// The longest time a run or a wait may span.
inline constexpr double kMaxCommandSeconds = 86'400;
// The most hours one `clock forward` may move the calendar clock (a year).
inline constexpr double kMaxClockHours = 8'760;

enum class ArgKind {
    Word,     // the fixed word itself
    Name,     // an object name, a path of names, or a scene name
    Key,      // a preference key
    Integer,  // a signed whole number in [min, max]
    Count,    // an unsigned whole number in [min, max]
    Number,   // a finite decimal number in [min, max]
    Seconds,  // a finite decimal number of seconds in [min, max], within the frame limit
    Text,     // the rest of the line; only as a row's last argument
};

struct ArgSpec {
    ArgKind kind = ArgKind::Word;
    std::string token;   // the word for Word; the placeholder that usage lines show otherwise
    double min = 0;
    double max = 0;
    std::string orWord;  // a fixed word accepted in place of a number ("absent"); empty: none
};

// One argument as the check read it.
struct ArgValue {
    std::string word;       // the word as written; for TEXT, the text unescaped
    double number = 0;      // Number, Seconds
    long long integer = 0;  // Integer, Count
    bool isOrWord = false;  // the row's orWord was given instead of a number
};

struct CommandRow;

// One checked script line.
struct ScriptCommand {
    int line = 0;
    std::string raw;                // the line as written
    const CommandRow* row = nullptr;
    std::vector<ArgValue> args;     // one per argument of the row, fixed words included
};

class ScriptSession;

struct CommandRow {
    std::vector<ArgSpec> args;
    std::string meaning;  // one line for --help
    // Carries the command out; false (after ScriptSession::Fail) when an expectation failed.
    bool (*action)(ScriptSession& session, const ScriptCommand& command);
};

// Every command, in the order --help lists them.
const std::vector<CommandRow>& CommandTable();

// "wait active NAME SECONDS": the row's usage line.
std::string UsageOf(const CommandRow& row);

// Checks one script line (not blank, not a comment) against the table for frames of
// frameSeconds. On success fills `command` (line and raw are left to the caller) and returns
// true; otherwise sets `problem` to the reason, without the line itself.
bool CheckCommand(const std::string& line, double frameSeconds, ScriptCommand& command, std::string& problem);

// The command list for --help: one usage line and meaning a row, then the argument ranges.
std::string CommandHelp(double frameSeconds);

// The bytes with each control byte written as \n, \r, \t or \xHH; everything else as it is.
std::string EscapeControlBytes(std::string_view bytes);

// What an action works on while a script plays: the launched game, the runner's records and
// its output streams.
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
