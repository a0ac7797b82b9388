// The herorescue-server command line. Test tools and scripts depend on it, so it stays fixed:
//   herorescue-server --root DIR [--host ADDR] [--port N] [--delay-ms N] [--status CODE]
//                     [--truncate] [--garbage] [--collect FILE]
//   herorescue-server --help
// Every option taking a value accepts "--opt VALUE" and "--opt=VALUE".
// Exit codes: 0 after SIGTERM or SIGINT (and for --help), 2 for a bad command line (one line on
// stderr), 1 when the address cannot be bound.
#pragma once

#include "tools/standin_server/StandInServer.h"

#include <string>

namespace herorescue::server {

// Port used when --port is not given.
constexpr int kDefaultPort = 8765;

enum class CommandLineAction { Run, ShowHelp, Fail };

// Fills options from argv. On Fail, error holds a one-line reason.
CommandLineAction ParseCommandLine(int argc, const char* const* argv, StandInServerOptions& options,
                                   std::string& error);

// The --help text (several lines, ends with a line break).
std::string UsageText();

}  // namespace herorescue::server
