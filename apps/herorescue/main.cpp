// herorescue: the game. Headless (--headless) it runs on a virtual clock, with a scenario
// script (--script) or until it is stopped.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <thread>

#include "apps/herorescue/CommandLineFiles.h"
#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/Options.h"
#include "apps/herorescue/ScenarioRunner.h"
#include "engine/core/Log.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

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
    if (!options->headless) {
        std::cerr << "herorescue: the windowed front end is not built yet; run with --headless\n";
        return 2;
    }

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

    // The log: a file when asked for; stderr when no script is playing (a script's stderr is
    // kept for its verdicts).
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
    if (options->scriptPath.empty()) engine::Log::AddSink(engine::Log::StderrSink());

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
        if (!host.Launch(error)) {
            std::cerr << "herorescue: " << error << "\n";
            return 2;
        }
        if (!options->scriptPath.empty()) {
            status = runner.Run(host, options->frameSeconds, commands);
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
