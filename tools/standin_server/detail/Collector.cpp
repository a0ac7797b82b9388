/*
 * Checks a batch of JSON lines as a whole, then appends it to the collect file and answers with
 * the line count.
 */
#include "tools/standin_server/detail/Collector.h"

#include <fcntl.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <vector>

namespace herorescue::server::detail {

bool IsJsonLine(std::string_view line) {
    // The JSON reader takes a NUL for the end of its input, so it is looked for first.
    if (line.empty() || line.find('\0') != std::string_view::npos) return false;
    return nlohmann::json::accept(line);
}

Answer Collector::Take(std::string_view body, const ServerFaults& now) {
    std::vector<std::string_view> lines;
    std::string_view rest(body);
    // Drops one final line break only: "1\n2\n" gives two lines, but "\n" still gives one empty
    // line, refused below.
    if (rest.ends_with('\n')) rest.remove_suffix(1);
    // body does not change here, so this test only keeps an empty body from yielding a line; the
    // break ends the loop.
    while (!body.empty()) {
        const std::size_t cut = rest.find('\n');
        lines.push_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (lines.empty()) return TextAnswer(400, "400 Bad Request: empty body\n");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!IsJsonLine(lines[i])) return TextAnswer(400, "400 Bad Request: line " + std::to_string(i + 1) + " is not JSON\n");
    }
    // Checked after the lines, so a malformed batch gets 400 even under a forced status.
    if (now.status != 0 && (now.status < 200 || now.status > 299)) return TextAnswer(now.status, "not collected\n");
    if (!file_.empty()) {
        std::string out;
        out.reserve(body.size() + 1);
        for (std::string_view line : lines) (out += line) += '\n';
        // Held across the whole loop, so batches sharing this mutex cannot mix when a write is
        // partial.
        std::lock_guard lock(appendMutex_);
        Fd file(::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
        std::size_t written = 0;
        while (file && written < out.size()) {
            ssize_t n = ::write(file.get(), out.data() + written, out.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            written += std::size_t(n);
        }
        // out holds at least one line, so a failed open, which leaves written at 0, ends here too.
        if (written < out.size()) return TextAnswer(500, "500 Internal Server Error: cannot write the collect file\n");
    }
    Answer answer = TextAnswer(200, "{\"accepted\":" + std::to_string(lines.size()) + "}\n");
    answer.contentType = "application/json";
    return answer;
}

}  // namespace herorescue::server::detail
