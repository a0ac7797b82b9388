/*
 * Opens the server's listening socket. The host name is resolved to a list of addresses, which are
 * tried in turn until one can be bound and listened on; that socket goes to the caller as an
 * owning Fd. Failure comes back as an empty Fd with error filled in.
 */
#include "tools/standin_server/detail/Listener.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>

namespace herorescue::server::detail {
namespace {

// The kernel caps a listen backlog at this setting, so it is the largest value worth asking for.
// SOMAXCONN is used when the file cannot be read or holds no positive number.
int SystemMaxBacklog() {
    std::ifstream in("/proc/sys/net/core/somaxconn");
    int value = 0;
    if (in >> value && value > 0) return value;
    return SOMAXCONN;
}

}  // namespace

Fd Listen(const std::string& host, int port, int* boundPort, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        error = "cannot resolve " + host;
        return {};
    }
    Fd listener;
    for (addrinfo* a = found; a; a = a->ai_next) {
        Fd fd(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!fd) continue;
        // No SO_REUSEPORT: a second server must not share a busy port.
        int yes = 1;
        ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // Each continue destroys fd, which closes the socket before the next address is tried.
        if (::bind(fd.get(), a->ai_addr, a->ai_addrlen) != 0) continue;
        if (::listen(fd.get(), SystemMaxBacklog()) != 0) continue;
        sockaddr_storage bound{};
        // getsockname needs the buffer's size on entry; its result tells the real port when port
        // was 0.
        socklen_t len = sizeof bound;
        ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&bound), &len);
        if (boundPort)
            *boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                     : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        listener = std::move(fd);
        break;
    }
    ::freeaddrinfo(found);
    if (!listener)
        error = "cannot listen on " + host + (port == 0 ? std::string(" (any port)") : " port " + std::to_string(port));
    return listener;
}

}  // namespace herorescue::server::detail
