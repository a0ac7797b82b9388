/*
 * Builds the game's content from four JSON texts and answers lookups on it. LoadGameContent only
 * reads the files; ParseGameContent does the work, and where a document gives nothing it puts in
 * defaults, so callers get heroes, vehicles and levels to index. The documents are parsed in the
 * order town, heroes, vehicles, levels, since the later steps take in what the earlier ones
 * produced. Problems are collected in content.errors and do not stop the load. The road helpers
 * here are shared with the completability checks.
 */
#include "game/gameplay/LevelContent.h"

#include "engine/core/Log.h"
#include "engine/json/CheckedJson.h"
#include "engine/json/JsonParse.h"
#include "game/gameplay/CutSceneShots.h"
#include "game/gameplay/LevelCompletability.h"
#include "game/gameplay/detail/ContentDocuments.h"
#include "game/gameplay/detail/ContentReader.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace game {
namespace {

using nlohmann::json;
using namespace game::detail;
using engine::Vec3;

// The line is logged first because the move on the last step empties it.
void Keep(GameContent& content, std::string line) {
    engine::Log::Error(line);
    content.errors.push_back(std::move(line));
}

// The completability check at load: every problem of the town, and one line for each level
// that cannot be completed (or whose cut scenes hide their figures).
void LogCompletability(GameContent& content) {
    for (std::string& line : CheckTown(content.town)) Keep(content, std::move(line));
    for (const LevelData& level : content.levels) {
        if (!level.usable) continue;  // already reported when it was loaded
        std::vector<std::string> lines = CheckLevelCompletable(content.town, level);
        std::vector<std::string> shots = CheckCutSceneShots(content.town, level);
        lines.insert(lines.end(), shots.begin(), shots.end());
        if (lines.empty()) continue;
        // Only the first problem is written out and the rest are counted: three lines become the
        // first one plus " (and 2 more)".
        std::string line = std::move(lines.front());
        if (lines.size() > 1) line += " (and " + std::to_string(lines.size() - 1) + " more)";
        Keep(content, std::move(line));
    }
}

}  // namespace

// A deck height above 0 holds at both ends and hides the heights of the nodes. Otherwise the
// node's own height counts, and an index outside the list gives 0.
float RoadEndHeight(const RoadNetwork& roads, const RoadSegment& s, int node) {
    if (s.deckHeight > 0) return s.deckHeight;
    if (node < 0 || static_cast<size_t>(node) >= roads.nodes.size()) return 0;
    return roads.nodes[static_cast<size_t>(node)].position.y;
}

// The millimetre of tolerance keeps float rounding from making a ramp of a level road. A raised
// deck is never one, as both its ends give the same height.
bool IsRamp(const RoadNetwork& roads, const RoadSegment& s) {
    return std::fabs(RoadEndHeight(roads, s, s.from) - RoadEndHeight(roads, s, s.to)) > 1e-3f;
}

// True when the road is level and each road at `node` is level too and at the same height within a
// millimetre. The road meets itself in the loop and passes, so a dead end gives true. `index` must
// be valid.
bool ReachesPastEnd(const RoadNetwork& roads, size_t index, int node) {
    const RoadSegment& self = roads.segments[index];
    if (IsRamp(roads, self)) return false;
    const float height = RoadEndHeight(roads, self, node);
    for (const RoadSegment& other : roads.segments) {
        if (other.from != node && other.to != node) continue;
        if (IsRamp(roads, other) || std::fabs(RoadEndHeight(roads, other, node) - height) > 1e-3f) return false;
    }
    return true;
}

// Works on a copy, so the stored render description keeps its own model.
RenderDesc PickUpPoint::PersonRender() const {
    RenderDesc out = render;
    if (!person.empty()) out.model = "models/people/" + person + ".glb";
    return out;
}

// `position` is the box's centre in x and z but its base in y. A positive margin shrinks the box
// on every side: 10 m wide with margin 1 accepts points less than 4 m from the centre. Points on a
// face are outside.
bool BoxVolume::ContainsStrictly(Vec3 p, float margin) const {
    return std::fabs(p.x - position.x) < size.x / 2 - margin && std::fabs(p.z - position.z) < size.z / 2 - margin &&
           p.y > position.y + margin && p.y < position.y + size.y - margin;
}

const DropSite* TownData::FindDropSite(std::string_view name) const {
    for (const DropSite& s : dropSites)
        if (s.name == name) return &s;
    return nullptr;
}

int GameContent::UsableLevelCount() const {
    return static_cast<int>(std::count_if(levels.begin(), levels.end(), [](const LevelData& l) { return l.usable; }));
}

// Level numbers start at 1, so level 3 is levels[2]. Other numbers give null, which callers must
// test for.
const LevelData* GameContent::Level(int number) const {
    if (number < 1 || number > LevelCount()) return nullptr;
    return &levels[static_cast<std::size_t>(number - 1)];
}

// Levels 1 and 2 use the ambulance for every character. From then on it is the character's own
// vehicle, with the ambulance standing in when the index is out of range or that vehicle is not
// usable.
const VehicleData& GameContent::VehicleFor(int levelNumber, int characterIndex) const {
    if (levelNumber == 1 || levelNumber == 2) return ambulance;
    if (characterIndex < 0 || static_cast<std::size_t>(characterIndex) >= vehicles.size()) return ambulance;
    const VehicleData& own = vehicles[static_cast<std::size_t>(characterIndex)];
    return own.usable ? own : ambulance;
}

// Never returns an empty list: the town's points come first, then the level's two start poses,
// then a default pose.
std::vector<Pose> GameContent::RespawnPointsFor(int levelNumber) const {
    if (!town.respawnPoints.empty()) return town.respawnPoints;
    const LevelData* level = Level(levelNumber);
    if (!level) return {Pose{}};
    return {level->heroStart, level->vehicleStart};
}

std::optional<RenderDesc> ParseRenderDesc(const json& object, std::string_view file, std::string_view path,
                                          std::string_view key) {
    std::vector<std::string> lines;
    // Writes to a local list, so problems found here do not enter any GameContent's errors.
    engine::JsonReport report(lines, detail::kContentLinePrefix);
    detail::ContentEntry entry(report, std::string(file), "");
    RenderDesc desc;
    if (!object.is_object() || !entry.Render(object, path, key, desc)) {
        // Makes sure a failure leaves at least one line; a value that is no object never gets as
        // far as Render, so nothing has been reported for it yet.
        if (lines.empty()) report.Line(file, engine::JoinJsonPath(path, key) + ": not a render description");
        return std::nullopt;
    }
    return desc;
}

GameContent ParseGameContent(const ContentTexts& texts, ContentLoadOptions options) {
    GameContent content;
    engine::JsonReport report(content.errors, detail::kContentLinePrefix);
    // The index -1 belongs to no character, which sets the ambulance apart from the vehicles made
    // below.
    content.ambulance = DefaultVehicle(-1);
    content.ambulance.name = "Ambulance";

    auto townDoc = ParseContentDocument(report, kTownFile, texts.town);
    if (townDoc) ParseTown(report, *townDoc, content.town);
    if (auto doc = ParseContentDocument(report, kHeroesFile, texts.heroes)) {
        ParseHeroes(report, *doc, content);
    } else {
        for (int c = 0; c < kFallbackHeroCount; ++c) content.heroes.push_back(DefaultHero(c));
    }
    // One vehicle per hero, at the same index, so this must follow the heroes; ParseVehicles then
    // starts from a full list.
    for (int c = 0; c < content.HeroCount(); ++c) content.vehicles.push_back(DefaultVehicle(c));
    if (auto doc = ParseContentDocument(report, kVehiclesFile, texts.vehicles)) ParseVehicles(report, *doc, content);
    // A null town tells the parser that the town document could not be read, as distinct from a
    // town that was read.
    if (auto doc = ParseContentDocument(report, kLevelsFile, texts.levels))
        ParseLevels(report, *doc, townDoc ? &content.town : nullptr, content);
    if (content.levels.empty())
        for (int n = 1; n <= kFallbackLevelCount; ++n) content.levels.emplace_back().number = n;

    // Comes last because it compares levels with the town, so both must be complete.
    if (options.checkCompletable) LogCompletability(content);
    return content;
}

GameContent LoadGameContent(const std::filesystem::path& dir, ContentLoadOptions options) {
    auto read = [&](const char* file) -> std::optional<std::string> {
        std::error_code ec;
        const std::filesystem::path path = dir / file;
        // The overload with an error code reports failure without throwing, so a path that cannot
        // be examined is treated like an absent file.
        if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) return std::nullopt;
        return text.str();
    };
    return ParseGameContent({read(kTownFile), read(kHeroesFile), read(kVehiclesFile), read(kLevelsFile)}, options);
}

// An index out of range falls back to 0 and is not clamped: 7 with 4 heroes gives 0, not 3.
int ResolveCharacterIndex(int stored, int heroCount) {
    if (stored >= 0 && stored < heroCount) return stored;
    engine::Log::Error("Content: SelectedPlayer " + std::to_string(stored) + " outside 0.." +
                       std::to_string(heroCount - 1) + "; character 0 is used");
    return 0;
}

// Clamps to the nearer end: with 10 levels, 0 gives 1 and 12 gives 10. levelCount must be at least
// 1 for the result to be a valid number.
int ResolveLevelNumber(int selected, int levelCount) {
    if (selected >= 1 && selected <= levelCount) return selected;
    int clamped = selected < 1 ? 1 : levelCount;
    engine::Log::Error("Content: level number " + std::to_string(selected) + " outside 1.." +
                       std::to_string(levelCount) + "; level " + std::to_string(clamped) + " is built");
    return clamped;
}

// Gets the number of levels from the levels file alone, without building any content. A file that
// cannot be opened or parsed, or has no "levels" array, gives the fallback count, and nothing is
// logged here.
int CountContentLevels(const std::filesystem::path& gameplayDir) {
    std::ifstream in(gameplayDir / kLevelsFile, std::ios::binary);
    if (!in) return kFallbackLevelCount;
    std::ostringstream text;
    text << in.rdbuf();
    engine::ParsedJson parsed = engine::ParseJson(text.str());
    if (!parsed.ok() || !parsed.value.is_object()) return kFallbackLevelCount;
    const auto it = parsed.value.find("levels");
    if (it == parsed.value.end() || !it->is_array()) return kFallbackLevelCount;
    return ListedCount(it->size(), kMaxContentLevels, kFallbackLevelCount);
}

}  // namespace game
