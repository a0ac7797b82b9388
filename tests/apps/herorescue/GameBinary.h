// Runs the game binary as QA does, for the tests of its command line: the exit status and
// what it wrote to stdout and stderr.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace hrtest {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `prefix HR_GAME_BINARY args` (prefix: environment settings, or empty) through the shell,
// with stdout and stderr captured in files of `dir`; a run that hangs is stopped after 60 s
// (status 124).
inline Outcome RunGame(const std::string& args, const std::filesystem::path& dir, const std::string& prefix = "") {
    auto out = dir / "out.txt", err = dir / "err.txt";
    std::string cmd = prefix + " timeout 60 " + std::string(HR_GAME_BINARY) + " " + args + " >" + out.string() + " 2>" + err.string();
    int raw = std::system(cmd.c_str());
    Outcome o;
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.out = ReadFile(out);
    o.err = ReadFile(err);
    return o;
}

}  // namespace hrtest
