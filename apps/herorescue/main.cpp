// herorescue: the game. Windowed it runs on the real clock in a window (or plays a script on
// its virtual clock, drawing every frame); headless (--headless, or when there is no display) it
// runs on a virtual clock, with a scenario script (--script), playing the campaign (--autoplay),
// or until it is stopped.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "apps/frontend/FrontEnd.h"
#include "apps/herorescue/Autoplay.h"
#include "apps/herorescue/CommandLineFiles.h"
#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/RunnerAds.h"
#include "apps/herorescue/Options.h"
#include "apps/herorescue/ScenarioRunner.h"
#include "apps/herorescue/WindowedFrontEnd.h"
#include "engine/core/Log.h"

namespace {

// Lock-free, so the signal handler may set it; the windowed loop reads it too.
std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

// A fresh directory for a script's throw-away preference store, removed at exit.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "herorescue-XXXXXX").string();
        if (char* made = mkdtemp(pattern.data())) path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "herorescue: " << error << "\n";
        return 2;
    }
    if (options->help) {
        std::cout << app::UsageText();
        return 0;
    }
    if (options->headless && !options->screenshots.empty())
        std::cerr << "herorescue: --screenshot ignored: there is no window with --headless\n";

    if (!app::CheckNamedFiles(*options, error)) {
        std::cerr << "herorescue: " << error << "\n";
        return 2;
    }

    std::string settingsPath = options->settingsPath.empty() ? app::FindAssetsDir() + "/settings.json" : options->settingsPath;
    auto settings = game::AppSettings::Load(settingsPath, error);
    if (!settings) {
        std::cerr << "herorescue: " << error << "\n";
        return 2;
    }
    if (!options->serverURL.empty()) {
        if (game::IsServerDomain(settings->domain))
            settings->domainURLs[settings->domain] = options->serverURL;
        else
            std::cerr << "herorescue: --server ignored: the settings choose no server (domain " << settings->domain << ")\n";
    }

    std::string script;
    if (!options->scriptPath.empty() && !app::ReadScriptFile(options->scriptPath, script, error)) {
        std::cerr << "herorescue: " << error << "\n";
        return 2;
    }

    // The log: a file when asked for; stderr when neither a script nor the autoplay plays (their
    // stderr is kept for their verdicts).
    std::FILE* logFile = nullptr;
    engine::LogSinkId fileSink = 0;
    if (!options->logPath.empty()) {
        logFile = app::OpenLogFile(options->logPath, error);
        if (!logFile) {
            std::cerr << "herorescue: " << error << "\n";
            return 2;
        }
        fileSink = engine::Log::AddSink(app::ReportingFileSink(logFile, options->logPath, std::cerr));
    }
    if (options->scriptPath.empty() && !options->autoplay) engine::Log::AddSink(engine::Log::StderrSink());

    int status = 0;
    {
        app::ScenarioRunner runner(std::cout, std::cerr);
        std::vector<app::ScenarioRunner::Command> commands;
        if (!options->scriptPath.empty() && !runner.Parse(options->scriptPath, script, commands, options->frameSeconds)) return 2;

        TempDir scratch;
        app::HostConfig config;
        config.settings = *settings;
        config.seed = options->seed;
        config.startScene = options->startScene;
        // A script sees the same dates on every run; otherwise the game reads the system clock.
        if (!options->scriptPath.empty()) config.calendarStart = app::kScriptCalendarStart;
        // A script starts with no ad available; windowed play keeps them available.
        if (!options->scriptPath.empty()) config.ads = app::ScriptAdSettings();
        config.level = options->level;
        if (!options->scriptPath.empty()) config.analytics = app::ScenarioRunner::AnalyticsSettingsFor(commands);
        if (!options->eventsPath.empty())
            config.eventsPath = options->eventsPath;
        else if (options->scriptPath.empty())
            config.eventsPath = app::DefaultEventsPath();
        if (!options->prefsPath.empty())
            config.prefsPath = options->prefsPath;
        else if (!options->scriptPath.empty())
            config.prefsPath = scratch.path().empty() ? "" : scratch.path() + "/prefs.sqlite";
        else
            config.prefsPath = app::DefaultPrefsPath();

        app::GameHost host(config);
        std::unique_ptr<app::WindowedFrontEnd> window;
        // Without a display a player's launch plays the campaign headless (--headless --autoplay).
        bool playInstead = false;
        if (!options->headless) {
            if (app::HasDisplay(error)) window = app::WindowedFrontEnd::Open(host, app::WindowedOptionsFrom(*options), error);
            if (!window) {
                playInstead = options->scriptPath.empty();
                std::cerr << "herorescue: " << error << (playInstead ? "; running --headless --autoplay\n" : "; running headless\n");
            }
        }
        if (!host.Launch(error)) {
            std::cerr << "herorescue: " << error << "\n";
            return 2;
        }
        if (!options->scriptPath.empty()) {
            status = runner.Run(host, options->frameSeconds, commands);
        } else if (options->autoplay || playInstead) {
            // Frames back to back: the virtual clock runs far ahead of real time.
            status = app::PlayCampaign(host, options->frameSeconds, std::cout, std::cerr);
            host.Quit();
        } else if (window) {
            // A player's session: the desktop controls, the sound device and the developer tools.
            app::FrontEnd pieces(host.world(), options->devOverlay);
            app::FrontEndHooks hooks;
            hooks.onEvent = [&](const SDL_Event& e) { pieces.HandleEvent(e); };
            hooks.beforeFrame = [&](double dt) { pieces.BeginFrame(dt); };
            hooks.afterFrame = [&] { pieces.EndFrame(); };
            hooks.drawImGui = [&](double dt) { pieces.DrawImGui(dt); };
            hooks.onWindowSize = [&](int w, int h) { pieces.SetWindowSize(w, h); };
            window->SetHooks(std::move(hooks));
            std::signal(SIGINT, OnSignal);
            std::signal(SIGTERM, OnSignal);
            window->RunRealClock(&g_stop);
            window->SetHooks({});
        } else {
            // Until stopped: frames of the virtual length, paced to real time.
            std::signal(SIGINT, OnSignal);
            std::signal(SIGTERM, OnSignal);
            auto next = std::chrono::steady_clock::now();
            auto frame = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(options->frameSeconds));
            while (!g_stop && !host.world().application().quitRequested()) {
                host.Frame(options->frameSeconds);
                next += frame;
                std::this_thread::sleep_until(next);
            }
            host.Quit();
        }
    }
    if (logFile) {
        engine::Log::RemoveSink(fileSink);
        std::fclose(logFile);
    }
    return status;
}
