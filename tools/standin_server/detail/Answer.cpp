/*
 * Builds in-memory answers and works out how an answer is sent: the header text, the number of
 * body bytes and whether the connection stays open.
 */
#include "tools/standin_server/detail/Answer.h"

namespace herorescue::server::detail {

Answer TextAnswer(int status, std::string body) {
    Answer a;
    a.status = status;
    // Read before the move below, which may leave body empty.
    a.length = body.size();
    a.body = std::move(body);
    return a;
}

Answer StatusAnswer(int status) { return TextAnswer(status, std::to_string(status) + " " + ReasonPhrase(status) + "\n"); }

bool KeepsAlive(const Request& req, const ServerFaults& now) { return req.keepAlive && !req.hasBody && !now.truncate; }

std::string HeadersFor(const Request& req, const Answer& answer, const ServerFaults& now) {
    std::string out;
    out.reserve(160);
    out += "HTTP/1.1 ";
    out += std::to_string(answer.status);
    out += ' ';
    out += ReasonPhrase(answer.status);
    out += "\r\nContent-Type: ";
    out += answer.contentType;
    if (!StatusHasNoBody(answer.status)) {
        out += "\r\nContent-Length: ";
        // The full length even under truncate, so the client can tell that the body was cut when
        // the connection closes.
        out += std::to_string(answer.length);
    }
    out += KeepsAlive(req, now) ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n";
    return out;
}

std::uint64_t BodyBytesToSend(const Request& req, const Answer& answer, const ServerFaults& now) {
    if (req.method == "HEAD" || StatusHasNoBody(answer.status)) return 0;
    // Integer division rounds down: of 5 bytes 2 go out, of 1 byte none.
    return now.truncate ? answer.length / 2 : answer.length;
}

}  // namespace herorescue::server::detail
