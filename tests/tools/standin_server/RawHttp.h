// A deliberately plain HTTP/1.1 client for the server tests: it sends the request target exactly
// as written (no normalising of "..", no escaping) and reports what came back byte for byte, so
// tests can send hostile paths and see truncated answers.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

namespace rawhttp {

struct Response {
    bool received = false;  // a status line arrived
    int status = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;                            // every byte after the headers
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

// Sends the request bytes as they are on a fresh connection and reads until the server closes.
inline Response Exchange(int port, const std::string& request) {
    Response out;
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return out;
    timeval limit{10, 0};  // a hang guard, not a measurement
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return out;
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string raw;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        raw.append(buffer, std::size_t(n));
    }
    ::close(fd);

    const std::size_t end = raw.find("\r\n\r\n");
    if (end == std::string::npos || raw.compare(0, 5, "HTTP/") != 0) return out;
    out.received = true;
    out.status = std::atoi(raw.c_str() + raw.find(' ') + 1);
    std::size_t line = raw.find("\r\n") + 2;
    while (line < end) {
        std::size_t next = raw.find("\r\n", line);
        std::string header = raw.substr(line, next - line);
        if (auto colon = header.find(':'); colon != std::string::npos) {
            std::string name = header.substr(0, colon);
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            std::size_t v = header.find_first_not_of(' ', colon + 1);
            out.headers[name] = v == std::string::npos ? "" : header.substr(v);
        }
        line = next + 2;
    }
    out.body = raw.substr(end + 4);
    return out;
}

inline Response Get(int port, const std::string& target) {
    return Exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
}

}  // namespace rawhttp
