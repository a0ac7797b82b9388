// HTTP/1.1 request heads as the stand-in server reads them, and the small texts it writes about
// them: reason phrases and log-safe request lines.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace herorescue::server::detail {

// What a request head says, as far as the server cares.
struct Request {
    std::string method, target, version, path, remote;
    std::multimap<std::string, std::string> params;  // from the query string, decoded
    bool keepAlive = true;
    bool hasBody = false;  // announced; unread bodies close the connection after the answer
    bool chunked = false;
    bool expectContinue = false;   // "Expect: 100-continue"
    long long contentLength = -1;  // -1 when not announced
    int badStatus = 0;             // 400 / 431 for a head that cannot be answered normally

    bool HasParam(const std::string& key) const { return params.count(key) > 0; }
};

// Parses a request head (without the blank line that ends it). A malformed request line or
// header, an unknown version, a relative target, a Content-Length that is not a number or is
// given twice, or one given beside Transfer-Encoding, set badStatus to 400.
Request ParseHead(std::string_view head);

// The value of the first query parameter named `key` (case-sensitive) exactly as sent, not
// decoded; nothing when the target's query has no such parameter ("key" alone gives "").
std::optional<std::string_view> RawQueryParam(std::string_view target, std::string_view key);

// Percent-decoding; a malformed escape stays as written. In query strings '+' is a space.
std::string Decode(std::string_view text, bool plusIsSpace);

// "OK", "Not Found" ...; "Status" for a code without a phrase here.
const char* ReasonPhrase(int status);

// Statuses whose answers never carry a body or a Content-Length (204 No Content, 304 Not
// Modified).
bool StatusHasNoBody(int status);

// Control bytes, quotes and backslashes as \xNN, so a log line stays one line and unambiguous.
std::string EscapeForLog(std::string_view text);

}  // namespace herorescue::server::detail
