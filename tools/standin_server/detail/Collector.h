// The analytics collector behind POST OrinAnalytics/collect: checks a body of newline-delimited
// JSON and appends its lines to the collect file in one write.
#pragma once

#include "tools/standin_server/StandInServer.h"
#include "tools/standin_server/detail/Answer.h"

#include <filesystem>
#include <mutex>
#include <string_view>

namespace herorescue::server::detail {

// Whether a line is one JSON value and nothing else. The whole line counts: a NUL byte, which
// a JSON text can never hold, fails it wherever it stands.
bool IsJsonLine(std::string_view line);

class Collector {
public:
    // Appends to `file` (created when missing); an empty path keeps nothing.
    explicit Collector(std::filesystem::path file) : file_(std::move(file)) {}

    // Every line one JSON value (the last line break optional): 200 {"accepted":N} after the
    // lines were appended. Anything else is refused whole with 400, and so is every batch under a
    // forced status outside 2xx; nothing is appended then. Every line is kept as it came, repeats
    // of earlier lines included.
    Answer Take(std::string_view body, const ServerFaults& now);

private:
    std::filesystem::path file_;
    std::mutex appendMutex_;  // one append at a time
};

}  // namespace herorescue::server::detail
