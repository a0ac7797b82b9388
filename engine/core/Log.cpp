/*
 * Passes each log line to the registered sinks in the order they were added, on the thread that
 * wrote it. One mutex guards the sink list, the id counter and the lines kept by the captures,
 * which are themselves sinks. A per-thread flag marks that sinks are running, so a nested write
 * can be turned away before it reaches the lock.
 */
#include "engine/core/Log.h"

#include <cassert>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct SinkEntry {
    LogSinkId id;
    LogSink sink;
};

// The analytics worker thread may log its readiness, so sink access is guarded.
std::mutex& SinkMutex() {
    // Built on first use, so code running during static initialization can already log or add
    // sinks.
    static std::mutex m;
    return m;
}
std::vector<SinkEntry>& Sinks() {
    static std::vector<SinkEntry> sinks;
    return sinks;
}
LogSinkId g_nextId = 1;
// Set while this thread calls the sinks: a sink that logs would otherwise take the lock again.
thread_local bool t_inSink = false;

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
    // Must come before the lock: std::mutex is not recursive.
    if (t_inSink) {
        assert(false && "a log sink wrote to the log: sinks must not log");
        return;
    }
    std::lock_guard lock(SinkMutex());
    // Clears the flag even when a sink throws; otherwise this thread's later lines would all be
    // dropped.
    struct InSink {
        InSink() { t_inSink = true; }
        ~InSink() { t_inSink = false; }
    } inSink;
    for (auto& entry : Sinks()) entry.sink(level, line);
}

LogSinkId Log::AddSink(LogSink sink) {
    assert(!t_inSink && "a log sink cannot add sinks");
    std::lock_guard lock(SinkMutex());
    LogSinkId id = g_nextId++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(LogSinkId id) {
    assert(!t_inSink && "a log sink cannot remove sinks");
    std::lock_guard lock(SinkMutex());
    auto& sinks = Sinks();
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.id == id; });
}

LogSink Log::StderrSink() { return FileSink(stderr); }

LogSink Log::FileSink(std::FILE* file) {
    // The sink holds the bare pointer and does not close it, so the file must stay open until the
    // sink is removed.
    return [file](LogLevel level, std::string_view line) {
        const std::string formatted = Format(level, line);
        std::fwrite(formatted.data(), 1, formatted.size(), file);
        std::fputc('\n', file);
        std::fflush(file);
    };
}

std::string Log::Format(LogLevel level, std::string_view line) {
    std::string formatted = level == LogLevel::Error ? "[error] " : "[info]  ";
    formatted.append(line);
    return formatted;
}

std::string PrintableText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that bytes from 0x80 up stay positive as table indexes; a line feed (0x0A)
    // becomes \x0A.
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7F || c == '\\') {
            const char escaped[] = {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
            out.append(escaped, sizeof escaped);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

ScopedLogCapture::ScopedLogCapture() {
    // Runs under the log's lock, so it appends without locking again.
    id_ = Log::AddSink([this](LogLevel level, std::string_view line) {
        lines_.push_back({level, std::string(line)});
    });
}

// Waits for a write in progress, so no sink call touches lines_ afterwards.
ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(id_); }

std::vector<ScopedLogCapture::Line> ScopedLogCapture::lines() const {
    std::lock_guard lock(SinkMutex());
    return lines_;
}

void ScopedLogCapture::Clear() {
    std::lock_guard lock(SinkMutex());
    lines_.clear();
}

bool ScopedLogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

bool ScopedLogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(SinkMutex());
    for (const auto& l : lines_)
        if (l.level == level && l.text.find(text) != std::string::npos) return true;
    return false;
}

// Counts matching lines, not occurrences; an empty text matches every line.
int ScopedLogCapture::Count(std::string_view text) const {
    std::lock_guard lock(SinkMutex());
    int n = 0;
    for (const auto& l : lines_)
        if (l.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace engine
