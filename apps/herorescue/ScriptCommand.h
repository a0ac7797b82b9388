// A checked script line and the command-table row it matched: the row's words, the kinds of
// its arguments with their ranges, a one-line meaning and its action (RunnerCommands.h holds
// the table; CommandCheck.h reads a line against it).
//
// Argument kinds and what the check refuses (exit 2, before anything runs):
//   NAME, KEY  one word without control bytes (bytes below 0x20 and 0x7F)
//   INTEGER    a whole number in decimal digits, optionally signed, within the row's range
//              (VALUE: 32 bits)
//   COUNT      a whole number in decimal digits without sign within the row's range (N: 0 to
//              10,000,000)
//   NUMBER     a decimal number (digits with at most one point; no exponent, no hexadecimal)
//              within the row's range (timescale: 0 to 100; clock hours: 0 to 8760)
//   SECONDS    a decimal number of seconds from 0 to 86400 that also spans at most
//              10,000,000 frames of the frame length the script is checked for
//   TEXT       the rest of the line after one space, "\n" a line break and "\\" a backslash
//   NAME (hold, set axis, press, release)  the word of a virtual axis / button (RunnerInput.h)
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace app {

// The most frames one command may advance.
inline constexpr long long kMaxFramesPerCommand = 10'000'000;
// The longest time a run or a wait may span.
inline constexpr double kMaxCommandSeconds = 86'400;
// The range of a 32-bit VALUE.
inline constexpr double kInt32Min = std::numeric_limits<std::int32_t>::min();
inline constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();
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
    Axis,     // the word of a virtual axis (RunnerInput.h)
    Button,   // the word of a virtual button (RunnerInput.h)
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

}  // namespace app
