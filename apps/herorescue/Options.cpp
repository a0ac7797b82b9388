/*
 * Turns the argument list into an Options in one pass from left to right, starting from the
 * struct's defaults and stopping at the first bad word. Numbers, the window size and the server
 * URL are checked as they are read; rules that join two options are checked after the pass, so
 * their order on the command line is free. The number of levels comes from the game's content, and
 * the help text and the range check of --level share that count. A failure returns no Options at
 * all, only the error line.
 */
#include "apps/herorescue/Options.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/NumberWords.h"
#include "apps/herorescue/RunnerCommands.h"
#include "game/boot/AppSettings.h"
#include "game/gameplay/LevelContent.h"

namespace app {

namespace {

// The levels of the content the game will play: the length of its levels.json.
int ContentLevelCount() { return game::CountContentLevels(std::filesystem::path(FindAssetsDir()) / "gameplay"); }

}  // namespace

// Building this text reads the level content, for the upper end of the --level range, so the help
// follows a change in the number of levels without an edit here.
std::string UsageText() {
    return "usage: herorescue [--headless] [--script FILE | --autoplay] [--prefs FILE] [--settings FILE] [--server URL]\n"
           "                  [--log FILE] [--events FILE] [--scene NAME] [--level N] [--frame-ms N] [--seed N] [--help]\n"
           "                  [--screenshot SECONDS FILE]... [--dev-overlay] [--window-size WxH] [--record FILE]\n"
           "  --headless       no window: a virtual clock and scripted input\n"
           "  --script FILE    play a scenario script against the game, exit 0 when every expectation held\n"
           "  --autoplay       play the campaign from the current store as a player would, one line a level;\n"
           "                   exit 0 once the main menu loads after level 20, 1 when a level is not completed\n"
           "  --prefs FILE     the preference store (default: $XDG_DATA_HOME/herorescue/prefs.sqlite;\n"
           "                   with --script, a fresh temporary store removed at exit)\n"
           "  --settings FILE  per-app settings (default: assets/settings.json)\n"
           "  --server URL     base URL of the maker's server for the configured domain, ending in \"/\"\n"
           "  --log FILE       also write the engine log to FILE\n"
           "  --events FILE    append accepted analytics events to FILE, one JSON object a line (default:\n"
           "                   events.ndjson beside the default store; with --script, none)\n"
           "  --scene NAME     start in scene NAME instead of the splash (for developers)\n"
           "  --level N        with --scene GamePlay: build level N (1.." + std::to_string(ContentLevelCount()) + ")\n"
           "  --frame-ms N     virtual frame length in milliseconds (default 16.667)\n"
           "  --seed N         seed of the game's one random number generator\n"
           "  --screenshot SECONDS FILE  windowed: write a PNG of the window when the game clock reaches\n"
           "                   SECONDS (0..86400; unscaled game time, the virtual clock under --script); repeatable\n"
           "  --dev-overlay    windowed: show the developer overlay from the start (F3 toggles it)\n"
           "  --window-size WxH  windowed: open the window at W by H pixels (320..7680 x 240..4320; default 1280x720)\n"
           "  --record FILE    write the input the player (or the script) gave, frame by frame, as a script\n"
           "                   that --script replays (taps, holds and the frames between them)\n"
           "  --script, --settings: regular files; --prefs: a regular file or absent\n"
           "\n"
           "script commands (one a line; # starts a comment):\n" +
           CommandHelp(0);
}

// Splits at the first "x" and leaves `size` as it was unless the whole word is good. "800x600"
// gives 800 and 600; "800x600x2" fails because "600x2" is not all digits, and "x600" fails on its
// empty width.
bool ReadWindowSize(const std::string& word, WindowSize& size) {
    const size_t x = word.find('x');
    if (x == std::string::npos) return false;
    const std::string w = word.substr(0, x), h = word.substr(x + 1);
    // Must come before the conversion: std::stoi throws on an empty word or a value outside int,
    // and five digits give at most 99999. The length test counts leading zeros, so "000800" is
    // refused.
    if (w.size() > 5 || h.size() > 5 || !IsWholeNumber(w, false) || !IsWholeNumber(h, false)) return false;
    const int width = std::stoi(w), height = std::stoi(h);
    if (width < kMinWindowWidth || width > kMaxWindowWidth || height < kMinWindowHeight || height > kMaxWindowHeight)
        return false;
    size = {width, height};
    return true;
}

// `error` is written only on failure. A repeated option overwrites its earlier value, except
// --screenshot, which adds one more request. --help does not end the pass: a bad option after it
// still fails.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves `i` onto it, so the loop's own
        // ++i goes on to the next option. An empty argument counts as missing, which lets an empty
        // string in Options mean that the option was not given.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--dev-overlay") {
            o.devOverlay = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--script") {
            if (!value(o.scriptPath)) return std::nullopt;
        } else if (a == "--prefs") {
            if (!value(o.prefsPath)) return std::nullopt;
        } else if (a == "--settings") {
            if (!value(o.settingsPath)) return std::nullopt;
        } else if (a == "--log") {
            if (!value(o.logPath)) return std::nullopt;
        } else if (a == "--events") {
            if (!value(o.eventsPath)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.startScene)) return std::nullopt;
        } else if (a == "--server") {
            if (!value(o.serverURL)) return std::nullopt;
            if (!game::IsServerBaseURL(o.serverURL)) {
                error = "--server: expected an http(s) URL ending in \"/\", got \"" + EchoOf(o.serverURL) + "\"";
                return std::nullopt;
            }
        } else if (a == "--frame-ms") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            // strtod sets errno on a value out of range but never clears it, so an old error would
            // otherwise refuse a good number.
            errno = 0;
            double ms = std::strtod(v.c_str(), &end);
            // The end pointer must have moved and stand at the end of the word, so "16ms" is
            // refused. IsDecimalNumber turns away what strtod takes whole: "1e1" as 10, and "nan",
            // which neither range comparison would catch.
            if (errno != 0 || end == v.c_str() || *end != '\0' || !IsDecimalNumber(v) || ms <= 0 || ms > 1000) {
                error = "--frame-ms: expected a number of milliseconds in (0, 1000], got \"" + EchoOf(v) + "\"";
                return std::nullopt;
            }
            o.frameSeconds = ms / 1000.0;
        } else if (a == "--level") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            errno = 0;
            const long level = std::strtol(v.c_str(), &end, 10);
            // Read only when --level is given, so parsing other command lines does not load the
            // content.
            const int levels = ContentLevelCount();
            if (errno != 0 || end == v.c_str() || *end != '\0' || level < 1 || level > levels) {
                error = "--level: expected a level number from 1 to " + std::to_string(levels) + ", got \"" + v + "\"";
                return std::nullopt;
            }
            o.level = static_cast<int>(level);
        } else if (a == "--screenshot") {
            ScreenshotRequest shot;
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            errno = 0;
            shot.seconds = std::strtod(v.c_str(), &end);
            if (errno != 0 || end == v.c_str() || *end != '\0' || !IsDecimalNumber(v) || shot.seconds < 0 ||
                shot.seconds > 86400) {
                error = "--screenshot: expected SECONDS from 0 to 86400, got \"" + EchoOf(v) + "\"";
                return std::nullopt;
            }
            // The second value is taken by hand, as `value` would say only that the option needs a
            // value. For "--screenshot 2.5 a.png", `i` is on "2.5" here and on "a.png" after the
            // next ++i.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = "--screenshot: needs SECONDS and FILE";
                return std::nullopt;
            }
            shot.path = args[++i];
            o.screenshots.push_back(std::move(shot));
        } else if (a == "--window-size") {
            if (!value(v)) return std::nullopt;
            WindowSize size;
            if (!ReadWindowSize(v, size)) {
                error = "--window-size: expected WIDTHxHEIGHT from " + std::to_string(kMinWindowWidth) + "x" +
                        std::to_string(kMinWindowHeight) + " to " + std::to_string(kMaxWindowWidth) + "x" +
                        std::to_string(kMaxWindowHeight) + ", got \"" + EchoOf(v) + "\"";
                return std::nullopt;
            }
            o.windowSize = size;
        } else if (a == "--record") {
            if (!value(o.recordPath)) return std::nullopt;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            char* end = nullptr;
            errno = 0;
            unsigned long long seed = std::strtoull(v.c_str(), &end, 10);
            // strtoull accepts a sign and wraps a negative value, so "-1" would become the largest
            // seed; IsWholeNumber with no sign allowed refuses it. A number above the type's range
            // is caught by errno.
            if (errno != 0 || end == v.c_str() || *end != '\0' || !IsWholeNumber(v, false)) {
                error = "--seed: expected a non-negative integer, got \"" + EchoOf(v) + "\"";
                return std::nullopt;
            }
            o.seed = seed;
        } else {
            error = "unknown option \"" + EchoOf(a) + "\" (see --help)";
            return std::nullopt;
        }
    }
    // An empty path means no script was given, since `value` refuses empty arguments.
    if (o.autoplay && !o.scriptPath.empty()) {
        error = "--autoplay and --script cannot be combined: the autoplay plays without a script";
        return std::nullopt;
    }
    // 0 stands for no --level, since the range check lets nothing below 1 through. The scene name
    // must match exactly, and --level without --scene fails too, as `startScene` is then empty.
    if (o.level != 0 && o.startScene != "GamePlay") {
        error = "--level: needs --scene GamePlay";
        return std::nullopt;
    }
    return o;
}

}  // namespace app
