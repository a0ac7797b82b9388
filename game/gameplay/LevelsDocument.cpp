#include "game/gameplay/detail/ContentDocuments.h"

#include <vector>
#include <limits>
#include <nlohmann/json.hpp>

namespace game::detail {

using nlohmann::json;

namespace {

bool ReadLevel(ContentEntry& e, const json& item, const TownData* town, LevelData& level) {
    if (!e.PoseValue(item, "", "heroStart", level.heroStart, "(child 0 of the level root)") ||
        !e.PoseValue(item, "", "vehicleStart", level.vehicleStart, "(child 1 of the level root)"))
        return false;
    if (const json* p = e.Object(item, "", "pickUp")) {
        if (!e.Choice(*p, "pickUp", "tag", level.pickUp.tag, {"PikUpChild", "AmbulancePickPoint"}) ||
            !e.Vector3(*p, "pickUp", "position", level.pickUp.pose.position) ||
            !e.Vector3(*p, "pickUp", "rotation", level.pickUp.pose.rotation, false, -360, 360) ||
            !e.Size3(*p, "pickUp", "size", level.pickUp.size) || !e.Render(*p, "pickUp", "render", level.pickUp.render))
            return false;
    }
    if (const json* d = e.Object(item, "", "dropPoint")) {
        if (!e.Choice(*d, "dropPoint", "tag", level.dropPoint.tag, {"DropPoint"}) ||
            !e.String(*d, "dropPoint", "site", level.dropPoint.site) ||
            !e.Vector3(*d, "dropPoint", "position", level.dropPoint.pose.position) ||
            !e.Vector3(*d, "dropPoint", "rotation", level.dropPoint.pose.rotation, false, -360, 360) ||
            !e.Size3(*d, "dropPoint", "size", level.dropPoint.size) ||
            !e.Render(*d, "dropPoint", "render", level.dropPoint.render))
            return false;
        if (town && !town->FindDropSite(level.dropPoint.site)) {
            e.Fail("dropPoint.site", "\"" + level.dropPoint.site + "\" is no drop site of town.json");
            return false;
        }
    }
    if (!e.String(item, "", "missionText", level.missionText, true, true) ||
        !e.Number(item, "", "firstCutSceneTime", level.firstCutSceneTime, 0.1, 120) ||
        !e.Number(item, "", "lastCutSceneTime", level.lastCutSceneTime, 0.1, 120))
        return false;
    if (!ReadCutScene(e, item, "firstCutScene", level.firstCutSceneTime, level.firstCutScene) ||
        !ReadCutScene(e, item, "lastCutScene", level.lastCutSceneTime, level.lastCutScene))
        return false;
    // The completion count-up starts at rewardCash - 30, so a reward below 30 would count from
    // below zero.
    return e.Int(item, "", "rewardCash", level.rewardCash, 30, 100000000) &&
           e.Int(item, "", "maxPikAndDrops", level.maxPikAndDrops, 1, 1000) &&
           e.Number(item, "", "gameTimer", level.gameTimer, 1, 3600) && !e.failed();
}

}  // namespace

void ParseLevels(engine::JsonReport& report, const json& doc, const TownData* town, GameContent& content) {
    const json* list = BoundedSection(report, kLevelsFile, doc, "levels", kMaxContentLevels);
    // A refused list leaves the shipped count of unplayable levels; a missing one says so per level.
    const bool refused = !list && doc.contains("levels") && doc["levels"].is_array();
    const int count = list ? ListedCount(list->size(), kMaxContentLevels, kFallbackLevelCount) : kFallbackLevelCount;
    content.levels.assign(static_cast<std::size_t>(count), LevelData{});
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        ContentEntry e(report, kLevelsFile, ListWhere("levels", i));
        const json& item = (*list)[i];
        if (!item.is_object()) {
            e.Fail("", "expected an object, got " + engine::DescribeJson(item) + "; left out");
            continue;
        }
        int number = 0;
        if (!e.Int(item, "", "level", number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) continue;
        if (number < 1 || number > count) {
            e.Fail("level", std::to_string(number) + " outside 1.." + std::to_string(count) + "; entry ignored");
            continue;
        }
        const auto at = static_cast<std::size_t>(number - 1);
        if (seen[at]) {
            e.Fail("level", std::to_string(number) + " listed again; entry ignored");
            continue;
        }
        seen[at] = true;
        ContentEntry le(report, kLevelsFile, "level " + std::to_string(number) + ": ");
        LevelData level;
        level.number = number;
        level.usable = ReadLevel(le, item, town, level);
        if (!level.usable) {
            LevelData blank;
            blank.number = number;
            level = blank;
        }
        content.levels[at] = std::move(level);
    }
    for (int n = 1; n <= count; ++n) {
        content.levels[static_cast<std::size_t>(n - 1)].number = n;
        if (seen[static_cast<std::size_t>(n - 1)] || refused) continue;
        report.Line(kLevelsFile, "level " + std::to_string(n) + ": missing; the level cannot be played");
    }
}

}  // namespace game::detail
