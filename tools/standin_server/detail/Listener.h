// The stand-in server's listening socket: bound to the first address the host name gives,
// non-blocking, with the system's maximum backlog.
#pragma once

#include "tools/standin_server/detail/Fd.h"

#include <string>

namespace herorescue::server::detail {

// A listening socket on host:port (0 picks a free port, *boundPort tells which); nothing, with
// error set, when the host cannot be resolved or no address can be bound.
Fd Listen(const std::string& host, int port, int* boundPort, std::string& error);

}  // namespace herorescue::server::detail
