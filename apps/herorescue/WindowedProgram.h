// How the headless game program hands a windowed launch on: the window, the renderer, the
// sound device and the developer tools live in a second program, `herorescue-windowed`,
// beside `herorescue`, so a headless launch never loads SDL, OpenGL or the sound libraries.
// `herorescue` without --headless checks for a display and replaces itself with that program,
// with the same arguments and environment (so its exit status is the windowed program's).
#pragma once

#include <string>

namespace app {

// The windowed program's file name, beside the headless one.
inline constexpr const char* kWindowedProgramName = "herorescue-windowed";

// Whether a window could be shown: SDL_VIDEODRIVER names a driver (offscreen included), or
// DISPLAY or WAYLAND_DISPLAY is set. Otherwise false, with one line in `why`.
bool HasDisplay(std::string& why);

// The windowed program in the folder of the running program (/proc/self/exe).
std::string WindowedProgramPath();

// Replaces this process with the windowed program, passing argv[1] on and the environment.
// Returns only when it could not be started, with one line in `why`.
void ExecWindowedProgram(char** argv, std::string& why);

}  // namespace app
