// Launch to the first frame of the splash scene, headless: settings parsed, store opened,
// world and scenes registered, scene 0 built and its first frame run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "apps/herorescue/GameHost.h"
#include "engine/core/Log.h"

namespace {

std::string ReadSettings() {
    std::ifstream in(app::FindAssetsDir() + "/settings.json");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_LaunchToFirstFrame(benchmark::State& state) {
    const std::string text = ReadSettings();
    const auto dir = std::filesystem::temp_directory_path() / "hr-launch-bench";
    std::filesystem::create_directories(dir);
    for (auto _ : state) {
        std::filesystem::remove(dir / "prefs.sqlite");
        std::filesystem::remove(dir / "prefs.sqlite-wal");
        std::string error;
        auto settings = game::AppSettings::Parse(text, error);
        app::HostConfig config;
        config.settings = *settings;
        config.prefsPath = (dir / "prefs.sqlite").string();
        config.seed = 1;
        app::GameHost host(config);
        if (!host.Launch(error)) state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(host.world().objects().size());
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
