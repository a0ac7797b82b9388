/*
 * Turns parsed command-line options into one run of the game: it checks and loads the named files,
 * builds the host's configuration, opens the window when one is wanted and picks who drives the
 * frames. RunGame takes these steps in order, so a bad settings or script file ends with status 2
 * before a host exists. Once the host has launched, one driver runs it: the script runner, the
 * campaign autoplay, the window's session or the paced loop. The last two end early when SIGINT or
 * SIGTERM sets the shared stop flag.
 */
#include "apps/herorescue/GameLaunch.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "apps/herorescue/Autoplay.h"
#include "apps/herorescue/CommandLineFiles.h"
#include "apps/herorescue/RunnerAds.h"
#include "apps/herorescue/ScenarioRunner.h"
#include "engine/core/Log.h"

namespace app {
namespace {

// Lock-free, so the signal handler may set it; the windowed loop reads it too.
std::atomic<bool> g_stop{false};
// Only stores the flag, since little else is allowed inside a signal handler. RunPaced reads it
// between frames, so a frame under way is finished first.
void OnSignal(int) { g_stop = true; }
static_assert(std::atomic<bool>::is_always_lock_free);

// A fresh directory for a script's throw-away preference store, removed at exit.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in place and so needs a writable buffer. When it fails, path_
        // stays empty: the destructor then removes nothing and ConfigFor falls back to the
        // in-memory store.
        std::string pattern = (std::filesystem::temp_directory_path() / "herorescue-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) path_ = made;
    }
    ~TempDir() {
        // With an error code remove_all reports a failure there instead of throwing, which would
        // end the process from a destructor.
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the same directory a second time, perhaps while the first owner still
    // uses it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The comment lines a recording starts with: how to replay it.
std::string RecordingHeader(const Options& options, unsigned long long seed) {
    std::string replay = "herorescue --headless --script FILE --seed " + std::to_string(seed);
    // Only options that differ from their defaults are written. The option is in milliseconds and
    // the field in seconds: 0.02 gives "--frame-ms 20".
    if (options.frameSeconds != Options{}.frameSeconds) {
        char ms[64];
        std::snprintf(ms, sizeof ms, "%.15g", options.frameSeconds * 1000);
        replay += std::string(" --frame-ms ") + ms;
    }
    if (!options.startScene.empty()) replay += " --scene " + options.startScene;
    if (options.level != 0) replay += " --level " + std::to_string(options.level);
    // The text holds several lines without comment signs; the recorder splits it and puts "# "
    // before each.
    return "Hero Rescue input recording (" + std::string(options.scriptPath.empty() ? "played in the window" : "driven by " + options.scriptPath) +
           ")\nreplay: " + replay + " [--prefs FILE] [--settings FILE] ...\n"
           "the input only: taps, held axes and buttons and the frames between them; preferences, ads, the clock\n"
           "and the autopilots of goto are not recorded";
}

// Maps the options to the host's configuration. A path given by the user wins; without one, a
// script gets a store in `scratch` and no events file, while other launches use the player's
// default files. `scratch` must outlive the host built from the result, because the store lies
// inside it.
HostConfig ConfigFor(const Options& options, const game::AppSettings& settings,
                     const std::vector<ScenarioRunner::Command>& commands, const TempDir& scratch) {
    const bool scripted = !options.scriptPath.empty();
    HostConfig config;
    config.settings = settings;
    config.seed = options.seed;
    config.startScene = options.startScene;
    // A script sees the same dates on every run; otherwise the game reads the system clock.
    if (scripted) config.calendarStart = kScriptCalendarStart;
    // A script starts with no ad available; windowed play keeps them available.
    if (scripted) config.ads = ScriptAdSettings();
    config.level = options.level;
    if (!options.recordPath.empty()) {
        // A recording replays the same only from the same seed: it is chosen here to be written down.
        if (!config.seed) config.seed = std::random_device{}();
        config.recordPath = options.recordPath;
        config.recordFrameSeconds = options.frameSeconds;
        config.recordHeader = RecordingHeader(options, *config.seed);
    }
    if (scripted) config.analytics = ScenarioRunner::AnalyticsSettingsFor(commands);
    if (!options.eventsPath.empty())
        config.eventsPath = options.eventsPath;
    else if (!scripted)
        config.eventsPath = DefaultEventsPath();
    if (!options.prefsPath.empty())
        config.prefsPath = options.prefsPath;
    else if (scripted)
        config.prefsPath = scratch.path().empty() ? "" : scratch.path() + "/prefs.sqlite";
    else
        config.prefsPath = DefaultPrefsPath();
    return config;
}

// Frames of the virtual length, paced to real time, until stopped.
void RunPaced(GameHost& host, double frameSeconds) {
    // Deadlines are added up from the start, not measured from each frame's end, so delays do not
    // accumulate. With 20 ms frames, one that takes 30 ms misses its deadline at 20, the sleep
    // returns at once, and the next frame is again due at 40.
    auto next = std::chrono::steady_clock::now();
    auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(frameSeconds));
    while (!g_stop && !host.world().application().quitRequested()) {
        host.Frame(frameSeconds);
        next += frame;
        std::this_thread::sleep_until(next);
    }
    host.Quit();
}

}  // namespace

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

// `status` is written only when nothing is returned; with options in hand the caller must not read
// it. argv[0] has to exist, as the arguments are taken from argv + 1.
std::optional<Options> ReadCommandLine(int argc, char** argv, int& status) {
    std::string error;
    auto options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "herorescue: " << error << "\n";
        status = 2;
        return std::nullopt;
    }
    if (options->help) {
        std::cout << UsageText();
        status = 0;
        return std::nullopt;
    }
    return options;
}

// Returns 2 when the setup or the launch fails, otherwise the status of the script or the
// campaign; a paced or windowed session gives 0.
int RunGame(const Options& options, const WindowOpener& openWindow) {
    std::string error;
    if (options.headless && !options.screenshots.empty())
        std::cerr << "herorescue: --screenshot ignored: there is no window with --headless\n";
    if (options.headless && options.windowSize)
        std::cerr << "herorescue: --window-size ignored: there is no window with --headless\n";

    if (!CheckNamedFiles(options, error)) {
        std::cerr << "herorescue: " << error << "\n";
        return 2;
    }

    std::string settingsPath = options.settingsPath.empty() ? FindAssetsDir() + "/settings.json" : options.settingsPath;
    auto settings = game::AppSettings::Load(settingsPath, error);
    if (!settings) {
        std::cerr << "herorescue: " << error << "\n";
        return 2;
    }
    if (!options.serverURL.empty()) {
        // The URL replaces that of the server the settings already choose; it does not switch to
        // another domain.
        if (game::IsServerDomain(settings->domain))
            settings->domainURLs[settings->domain] = options.serverURL;
        else
            std::cerr << "herorescue: --server ignored: the settings choose no server (domain " << settings->domain << ")\n";
    }

    std::string script;
    if (!options.scriptPath.empty() && !ReadScriptFile(options.scriptPath, script, error)) {
        std::cerr << "herorescue: " << error << "\n";
        return 2;
    }

    // The log: a file when asked for; stderr when neither a script nor the autoplay plays (their
    // stderr is kept for their verdicts).
    std::FILE* logFile = nullptr;
    engine::LogSinkId fileSink = 0;
    if (!options.logPath.empty()) {
        logFile = OpenLogFile(options.logPath, error);
        if (!logFile) {
            std::cerr << "herorescue: " << error << "\n";
            return 2;
        }
        // The sink keeps the raw FILE pointer, so the file stays open until the sink is removed at
        // the end.
        fileSink = engine::Log::AddSink(ReportingFileSink(logFile, options.logPath, std::cerr));
    }
    if (options.scriptPath.empty() && !options.autoplay) engine::Log::AddSink(engine::Log::StderrSink());

    int status = 0;
    {
        ScenarioRunner runner(std::cout, std::cerr);
        std::vector<ScenarioRunner::Command> commands;
        // Parsed before the host is built, because ConfigFor derives the analytics settings from
        // the commands.
        if (!options.scriptPath.empty() && !runner.Parse(options.scriptPath, script, commands, options.frameSeconds)) return 2;

        // The order of these declarations matters: they are destroyed in reverse, so the window
        // goes before the host it draws, and the host closes its store before the directory around
        // it is deleted.
        TempDir scratch;
        GameHost host(ConfigFor(options, *settings, commands, scratch));
        std::unique_ptr<GameWindow> window;
        // Without a window a player's launch plays the campaign headless (--headless --autoplay).
        bool playInstead = false;
        if (!options.headless) {
            window = openWindow(host, options, error);
            if (!window) {
                // A script still runs as asked when no window opens; only a launch without one
                // turns into the autoplay.
                playInstead = options.scriptPath.empty();
                std::cerr << "herorescue: " << error << (playInstead ? "; running --headless --autoplay\n" : "; running headless\n");
            }
        }
        if (!host.Launch(error)) {
            std::cerr << "herorescue: " << error << "\n";
            return 2;
        }
        if (!options.scriptPath.empty()) {
            status = runner.Run(host, options.frameSeconds, commands);
        } else if (options.autoplay || playInstead) {
            // Frames back to back: the virtual clock runs far ahead of real time.
            status = PlayCampaign(host, options.frameSeconds, std::cout, std::cerr);
            host.Quit();
        } else {
            // Installed only for open-ended sessions, whose loops look at the flag. Scripts and
            // the autoplay are not given the flag, so the signals keep their earlier action there.
            std::signal(SIGINT, OnSignal);
            std::signal(SIGTERM, OnSignal);
            if (window)
                window->PlaySession(g_stop);
            else
                RunPaced(host, options.frameSeconds);
        }
    }
    // The host is destroyed by now, so what it logged on its way out is in the file. The sink has
    // to go before the file is closed, or a later log line would write to a closed file.
    if (logFile) {
        engine::Log::RemoveSink(fileSink);
        std::fclose(logFile);
    }
    return status;
}

}  // namespace app
