// An answer the stand-in server has decided on: status, content type and a body held in memory
// or streamed from an open file; and the status line and headers it is sent with.
#pragma once

#include "tools/standin_server/StandInServer.h"
#include "tools/standin_server/detail/Fd.h"
#include "tools/standin_server/detail/HttpMessage.h"

#include <cstdint>
#include <string>

namespace herorescue::server::detail {

inline constexpr const char* kPlainText = "text/plain; charset=utf-8";

struct Answer {
    int status = 200;
    std::string contentType = kPlainText;
    std::string body;  // when no file
    Fd file;           // streamed in chunks when open
    std::uint64_t length = 0;
};

Answer TextAnswer(int status, std::string body);
// "CODE Reason\n" as the body.
Answer StatusAnswer(int status);

// Whether the connection stays open after this answer.
bool KeepsAlive(const Request& req, const ServerFaults& now);

// The status line and headers of an answer, with the blank line that ends them. A 204 or 304
// gets no Content-Length (and no body).
std::string HeadersFor(const Request& req, const Answer& answer, const ServerFaults& now);

// How many body bytes go out: none for HEAD, 204 and 304, half under the truncate switch.
std::uint64_t BodyBytesToSend(const Request& req, const Answer& answer, const ServerFaults& now);

}  // namespace herorescue::server::detail
