// The engine log: information and error lines, fanned out to any number of sinks
// (stderr, a file, a test's recorder). Process-wide, like a device log. Any thread may write;
// the sinks are called one line at a time, under the log's lock.
// WARNING: a sink must not write to the log (nor add or remove sinks): a line written from
// inside a sink is dropped (and asserts in debug builds) instead of deadlocking.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

using LogSinkId = int;
using LogSink = std::function<void(LogLevel, std::string_view line)>;

class Log {
public:
    // Writes one line at the information level.
    static void Info(std::string_view line);
    // Writes one line at the error level.
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    // Adds a sink that receives every later line; returns an id for RemoveSink.
    static LogSinkId AddSink(LogSink sink);
    static void RemoveSink(LogSinkId id);

    // Standard sinks. The file sink appends and flushes every line, so a crash loses nothing.
    static LogSink StderrSink();
    static LogSink FileSink(std::FILE* file);

    // A line as the file sinks write it, without the line break: "[error] " or "[info]  " and
    // the text.
    static std::string Format(LogLevel level, std::string_view line);
};

// The text as a printable stretch of one log line: control bytes, bytes of 0x7F and above and
// backslashes are written as \xNN, so the text can neither split its line nor start a forged
// one, and reads back unambiguously. Every text from outside the program (a server's body,
// headers or error text, a URL or name from content or a server, an exception's message) goes
// through it on its way into the log.
std::string PrintableText(std::string_view text);

// Keeps every line while alive; for tests. Lines may arrive from any thread: the reads take
// the log's lock too.
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    struct Line {
        LogLevel level;
        std::string text;
    };
    // A copy of the lines so far.
    std::vector<Line> lines() const;
    // True when some line contains the text (at the given level, when one is named).
    bool Contains(std::string_view text) const;
    bool Contains(LogLevel level, std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear();

private:
    std::vector<Line> lines_;
    LogSinkId id_;
};

}  // namespace engine
