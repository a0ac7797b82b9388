// Loading the gameplay content: the four documents read and checked, the completability check
// alone, and, beside them, nlohmann-json parsing the same texts into bare documents, bare and
// through engine::ParseJson's depth limit.
#include "engine/json/JsonParse.h"
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/LevelCompletability.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Each benchmark loads its texts or parsed content before its timed loop, so disk reads stay out
// of the figures. The loops cover all four documents per iteration, which lets their times be
// compared directly: full load against bare parse, and one parse against the other.
const std::filesystem::path kDir = std::filesystem::path(HR_SOURCE_DIR) / "assets" / "gameplay";

// Binary mode keeps the bytes as stored, with no newline translation. A file that can't be opened
// gives an empty string, not an error here.
std::string Read(const char* file) {
    std::ifstream in(kDir / file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

game::ContentTexts Texts() {
    // The values are matched to the members by position, so this order must follow the struct's
    // declaration.
    return {Read("town.json"), Read("heroes.json"), Read("vehicles.json"), Read("levels.json")};
}

void BM_ParseGameContent(benchmark::State& state) {
    const game::ContentTexts texts = Texts();
    for (auto _ : state) benchmark::DoNotOptimize(game::ParseGameContent(texts, {false}));
}
BENCHMARK(BM_ParseGameContent)->Unit(benchmark::kMillisecond);

void BM_ParseGameContentChecked(benchmark::State& state) {
    const game::ContentTexts texts = Texts();
    for (auto _ : state) benchmark::DoNotOptimize(game::ParseGameContent(texts, {true}));
}
BENCHMARK(BM_ParseGameContentChecked)->Unit(benchmark::kMillisecond);

void BM_CheckCompletable(benchmark::State& state) {
    // Parsed once with the flag off, outside the loop, so only the check itself is timed.
    const game::GameContent content = game::ParseGameContent(Texts(), {false});
    for (auto _ : state) benchmark::DoNotOptimize(game::CheckCompletable(content));
}
BENCHMARK(BM_CheckCompletable)->Unit(benchmark::kMillisecond);

void BM_BareJsonParse(benchmark::State& state) {
    const game::ContentTexts texts = Texts();
    // One iteration is the sum of four parses. The first star reaches the member, the second the
    // text it holds; an empty text would make parse throw.
    for (auto _ : state)
        for (const auto* t : {&texts.town, &texts.heroes, &texts.vehicles, &texts.levels})
            benchmark::DoNotOptimize(nlohmann::json::parse(**t));
}
BENCHMARK(BM_BareJsonParse)->Unit(benchmark::kMillisecond);

// The same texts through engine::ParseJson: the depth scan before the parse.
void BM_ParseJsonDepthChecked(benchmark::State& state) {
    // Same loop as BM_BareJsonParse, so the difference between the two times is what ParseJson
    // adds.
    const game::ContentTexts texts = Texts();
    for (auto _ : state)
        for (const auto* t : {&texts.town, &texts.heroes, &texts.vehicles, &texts.levels})
            benchmark::DoNotOptimize(engine::ParseJson(**t));
}
BENCHMARK(BM_ParseJsonDepthChecked)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
