/*
 * Checks the environment for a display and replaces the running process with the windowed program
 * found beside it.
 */
#include "apps/herorescue/WindowedProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace app {

bool HasDisplay(std::string& why) {
    // An empty variable counts as unset.
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    why = "no display (DISPLAY and WAYLAND_DISPLAY are unset; SDL_VIDEODRIVER=offscreen draws without one)";
    return false;
}

std::string WindowedProgramPath() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without the link only the bare name is left, which execv looks up in the current folder, not
    // through PATH.
    if (ec) return kWindowedProgramName;
    return (self.parent_path() / kWindowedProgramName).string();
}

void ExecWindowedProgram(char** argv, std::string& why) {
    std::string path = WindowedProgramPath();
    std::vector<char*> args;
    // args points into path, so path must outlive the call.
    args.push_back(path.data());
    for (char** a = argv + 1; *a; ++a) args.push_back(*a);
    args.push_back(nullptr);
    execv(path.c_str(), args.data());
    why = "cannot start the windowed program " + path + " (" + std::strerror(errno) + ")";
}

}  // namespace app
