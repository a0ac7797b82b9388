// One launch of the game program, from its command line to its exit status, shared by the two
// programs: `herorescue` (headless: scripts, the autoplay, frames paced to real time) and
// `herorescue-windowed` (the same, plus the window). Only the windowed program links the
// window, the sound device and the developer tools; it hands its window to RunGame through a
// WindowOpener.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/Options.h"

namespace app {

// A window open over a GameHost (the windowed program's).
class GameWindow {
public:
    virtual ~GameWindow() = default;
    // A player's session on the real clock until the game or the window quits or `stop` turns
    // true; quits the host as the platform does.
    virtual void PlaySession(const std::atomic<bool>& stop) = 0;
};

// Opens the window over the host before its launch; nothing, with one line in `why`, when no
// display, window or GL context can be had (the launch then plays headless).
using WindowOpener = std::function<std::unique_ptr<GameWindow>(GameHost& host, const Options& options, std::string& why)>;

// Parses the command line (argv[1] on). Nothing when the program is to exit at once with
// `status`: 0 after printing --help, 2 after one line on stderr for a bad option or value.
std::optional<Options> ReadCommandLine(int argc, char** argv, int& status);

// Runs the launch the options ask for and returns the exit status. Without --headless the
// window comes from `openWindow`; when it gives none, its one line is printed and the launch
// plays headless (the campaign as --headless --autoplay does, or the script).
int RunGame(const Options& options, const WindowOpener& openWindow);

// Game programs ignore SIGXFSZ: a write past the file-size limit fails with EFBIG and takes
// the same path as a full disk (one line, the game goes on) instead of killing the process.
void IgnoreFileSizeSignal();

}  // namespace app
