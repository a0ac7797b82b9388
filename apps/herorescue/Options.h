// Command line of the game binary.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// A picture of the window to write once the game clock (the world's unscaled time, the
// virtual clock under a script) reaches `seconds`.
struct ScreenshotRequest {
    double seconds = 0;
    std::string path;
};

// The window's size in pixels (--window-size WIDTHxHEIGHT).
struct WindowSize {
    int width = 1280;
    int height = 720;
};
inline constexpr int kMinWindowWidth = 320, kMaxWindowWidth = 7680;
inline constexpr int kMinWindowHeight = 240, kMaxWindowHeight = 4320;

// "800x600": decimal digits, "x", decimal digits, within the bounds above. False otherwise.
bool ReadWindowSize(const std::string& word, WindowSize& size);

struct Options {
    bool headless = false;
    bool help = false;
    bool devOverlay = false;    // windowed: the developer overlay shown from the start (F3 toggles it)
    bool autoplay = false;      // play the campaign as a player would (not with a script)
    std::string scriptPath;
    std::string prefsPath;      // empty: the default store (or a temporary one with a script)
    std::string settingsPath;   // empty: assets/settings.json
    std::string serverURL;      // empty: the configured domain's base URL
    std::string logPath;
    std::string eventsPath;     // empty: the default events file (none with a script)
    std::string startScene;     // empty: scene 0
    int level = 0;              // 1..the levels of the content, with --scene GamePlay: the level built; 0: the game's choice
    double frameSeconds = 1.0 / 60.0;
    std::optional<unsigned long long> seed;
    std::vector<ScreenshotRequest> screenshots;  // windowed only, in the order given
    std::optional<WindowSize> windowSize;        // windowed only; empty: 1280x720
    std::string recordPath;     // where the player's input is written as a script; empty: nowhere
};

// Parses argv. On a bad option or value returns nothing and sets `error` to one line.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

// The --help text: the options, then the script commands and argument ranges from the
// runner's command table.
std::string UsageText();

}  // namespace app
