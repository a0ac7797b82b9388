/*
 * Reads HTTP request heads from memory and prepares text for paths, queries and logs. ParseHead
 * walks the request line, then the headers, then the query; apart from a request line it cannot
 * split, a fault is noted in badStatus while parsing goes on, so a caller has to look there before
 * relying on the other fields. Decode is applied after the text was split at its separators, while
 * RawQueryParam finds a value with no decoding at all. The functions keep no state between calls.
 */
#include "tools/standin_server/detail/HttpMessage.h"

#include <charconv>
#include <cstdio>

namespace herorescue::server::detail {
namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Only a is lowered, so b must be passed in lower case: "Connection" as b would match nothing.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != b[i]) return false;
    return true;
}

// `needle` (lower case) occurs in `text`, ignoring case.
bool ContainsNoCase(std::string_view text, std::string_view needle) {
    // Adding on the left, rather than subtracting on the right, keeps the unsigned sizes from
    // wrapping when needle is longer than text.
    for (std::size_t i = 0; i + needle.size() <= text.size(); ++i)
        if (EqualsNoCase(text.substr(i, needle.size()), needle)) return true;
    return false;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

Request ParseHead(std::string_view head) {
    Request r;
    const std::size_t lineEnd = head.find("\r\n");
    std::string_view line = head.substr(0, lineEnd);
    const std::size_t s1 = line.find(' ');
    const std::size_t s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
    // A request line needs exactly two spaces. Without them the line is kept whole as the target,
    // and the early return leaves method, path and the header fields at their defaults.
    if (s2 == std::string_view::npos || line.find(' ', s2 + 1) != std::string_view::npos) {
        r.target = std::string(line);
        r.badStatus = 400;
        return r;
    }
    r.method = std::string(line.substr(0, s1));
    r.target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
    r.version = std::string(line.substr(s2 + 1));
    if (r.version != "HTTP/1.1" && r.version != "HTTP/1.0") r.badStatus = 400;
    if (r.target.empty() || r.target.front() != '/') r.badStatus = 400;
    // The version sets the default, persistent for 1.1 and not for 1.0; a Connection header can
    // change it below.
    r.keepAlive = r.version == "HTTP/1.1";

    int lengthHeaders = 0;
    bool lengthInvalid = false;
    std::size_t pos = lineEnd == std::string_view::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        std::size_t next = head.find("\r\n", pos);
        if (next == std::string_view::npos) next = head.size();
        std::string_view header = head.substr(pos, next - pos);
        // This may step past the end after the last header, which the loop condition takes as
        // done.
        pos = next + 2;
        if (header.empty()) break;
        const std::size_t colon = header.find(':');
        if (colon == std::string_view::npos) {
            r.badStatus = 400;
            continue;
        }
        const std::string_view name = Trim(header.substr(0, colon));
        const std::string_view value = Trim(header.substr(colon + 1));
        if (EqualsNoCase(name, "connection")) {
            if (ContainsNoCase(value, "close")) r.keepAlive = false;
            if (ContainsNoCase(value, "keep-alive") && r.version == "HTTP/1.0") r.keepAlive = true;
        } else if (EqualsNoCase(name, "transfer-encoding")) {
            // The value is not looked at: whatever coding is named sets chunked.
            r.hasBody = true;
            r.chunked = true;
        } else if (EqualsNoCase(name, "content-length")) {
            // One length, once: two lengths (even equal ones, or a list) leave it open where the
            // body ends, so such a request is refused as nginx refuses it.
            ++lengthHeaders;
            long long n = 0;
            // The whole value has to be consumed: "12, 12" stops at the comma and "1x" at the x,
            // so both are invalid. A number too big for long long reports an error and leaves n at
            // 0.
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc() || end != value.data() + value.size() || n < 0 || value.empty()) lengthInvalid = true;
            else r.contentLength = n;
            if (n != 0) r.hasBody = true;
        } else if (EqualsNoCase(name, "expect")) {
            r.expectContinue = EqualsNoCase(value, "100-continue");
        }
    }
    // Checked after the loop, as Content-Length and Transfer-Encoding may come in either order.
    if (lengthHeaders > 1 || lengthInvalid || (lengthHeaders > 0 && r.chunked)) {
        r.badStatus = 400;
        r.hasBody = true;  // where it ends is unknown: the connection closes after the answer
    }

    const std::size_t q = r.target.find('?');
    // Split first, decode second: a %3F in the path becomes a plain ? and starts no query. A +
    // stays a + in the path.
    r.path = Decode(std::string_view(r.target).substr(0, q), false);
    if (q != std::string::npos) {
        std::string_view query = std::string_view(r.target).substr(q + 1);
        while (!query.empty()) {
            std::size_t amp = query.find('&');
            std::string_view pair = query.substr(0, amp);
            if (!pair.empty()) {
                // Only the first = splits, so "x=y=z" gives x the value "y=z". For "a=1&&b" the
                // empty middle pair is skipped, leaving a as "1" and b as an empty string;
                // repeated names are all kept.
                std::size_t eq = pair.find('=');
                r.params.emplace(Decode(pair.substr(0, eq), true),
                                 eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1), true));
            }
            if (amp == std::string_view::npos) break;
            query.remove_prefix(amp + 1);
        }
    }
    return r;
}

// The result is a view into target, which has to outlive it. The key is compared undecoded too, so
// a name sent with escapes is not found here, though ParseHead stores it decoded in params.
std::optional<std::string_view> RawQueryParam(std::string_view target, std::string_view key) {
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos) return std::nullopt;
    std::string_view query = target.substr(q + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        const std::size_t eq = pair.find('=');
        if (pair.substr(0, eq) == key) return eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

std::string Decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // "%41" gives 4 * 16 + 1 = 65, an A. A cut-off "%4" at the end has no second digit and is
        // copied as written.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                // Skipping both digits means decoded bytes are not looked at again: "%2541"
                // becomes "%41", not A. The byte can have any value, NUL included; OpenInside is
                // what refuses control bytes in paths.
                i += 2;
                continue;
            }
        }
        out += (plusIsSpace && c == '+') ? ' ' : c;
    }
    return out;
}

const char* ReasonPhrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 204: return "No Content";
        case 206: return "Partial Content";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "Status";
    }
}

bool StatusHasNoBody(int status) { return status == 204 || status == 304; }

std::string EscapeForLog(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // As unsigned char, bytes from 0x80 up do not count as below 0x20, so UTF-8 text passes
    // unchanged.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            // Room for four characters such as \x0A and the ending NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace herorescue::server::detail
