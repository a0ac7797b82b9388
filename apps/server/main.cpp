// herorescue-server: the stand-in configuration and cross-promotion server (see
// ServerCommandLine.h for the command line and StandInServer.h for what it answers).
#include "tools/standin_server/ServerCommandLine.h"
#include "tools/standin_server/StandInServer.h"

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    using namespace herorescue::server;

    StandInServerOptions options;
    std::string error;
    switch (ParseCommandLine(argc, argv, options, error)) {
        case CommandLineAction::ShowHelp:
            std::fputs(UsageText().c_str(), stdout);
            return 0;
        case CommandLineAction::Fail:
            std::fprintf(stderr, "herorescue-server: %s (see --help)\n", error.c_str());
            return 2;
        case CommandLineAction::Run:
            break;
    }

    // Block the stop signals before any thread exists, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the server

    options.requestLog = [](std::string_view line) {
        std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
    };
    StandInServer server(options);
    if (!server.Start(&error)) {
        std::fprintf(stderr, "herorescue-server: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s\n", server.BaseUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.Stop();
    return 0;
}
