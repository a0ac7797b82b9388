/*
 * Turns the levels document into content.levels, where a level sits at its number minus one.
 * ParseLevels sizes the list first and then files each entry under the number it gives, so the
 * order in the document matters only for duplicates, where the first wins. ReadLevel checks one
 * entry and stops at a fault, and the caller then swaps the half-filled level for a blank one. The
 * town, when given, must already hold its drop sites, because each level's drop point is checked
 * against them.
 */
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
    // When Object gives null the block is skipped and reading goes on, so a fault noted in `e`
    // here comes to light only in the e.failed() test of the last return. That test must stay, or
    // a level without its pick-up could pass as usable.
    if (const json* p = e.Object(item, "", "pickUp")) {
        if (!e.Choice(*p, "pickUp", "tag", level.pickUp.tag, {"PikUpChild", "AmbulancePickPoint"}) ||
            !e.Vector3(*p, "pickUp", "position", level.pickUp.pose.position) ||
            !e.Vector3(*p, "pickUp", "rotation", level.pickUp.pose.rotation, false, -360, 360) ||
            !e.Size3(*p, "pickUp", "size", level.pickUp.size) || !e.Render(*p, "pickUp", "render", level.pickUp.render))
            return false;
        // Both optional; a person or pose not known is a bad level like any other bad field.
        if ((p->contains("person") && !e.Choice(*p, "pickUp", "person", level.pickUp.person, {"man", "woman", "boy", "girl"})) ||
            (p->contains("pose") &&
             !e.Choice(*p, "pickUp", "pose", level.pickUp.personPose, {"lyingHurt", "wavingForHelp", "clinging", "sitting"})))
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
        // The site name can be checked only against a town that was read; with a null town any
        // name is accepted here.
        if (town && !town->FindDropSite(level.dropPoint.site)) {
            e.Fail("dropPoint.site", "\"" + level.dropPoint.site + "\" is no drop site of town.json");
            return false;
        }
    }
    if (!e.String(item, "", "missionText", level.missionText, true, true) ||
        !e.Number(item, "", "firstCutSceneTime", level.firstCutSceneTime, 0.1, 120) ||
        !e.Number(item, "", "lastCutSceneTime", level.lastCutSceneTime, 0.1, 120))
        return false;
    // Both times must be read before this point, because each is handed to the reader of its cut
    // scene.
    if (!ReadCutScene(e, item, "firstCutScene", level.firstCutSceneTime, level.firstCutScene) ||
        !ReadCutScene(e, item, "lastCutScene", level.lastCutSceneTime, level.lastCutScene))
        return false;
    // The final `false` makes the section optional: a level without enemies leaves level.enemies
    // empty, and the check against the EnableEnemies calls below decides whether that is right.
    if (const json* en = e.Object(item, "", "enemies", false)) {
        // Filled apart from the level and moved in only after every field has passed, so
        // level.enemies never holds half a squad.
        EnemySquadData squad;
        const json* posts = e.Array(*en, "enemies", "posts");
        if (!posts) return false;
        if (posts->empty()) {
            e.Fail("enemies.posts", "must hold at least one post");
            return false;
        }
        for (size_t i = 0; i < posts->size(); ++i) {
            Pose post;
            const std::string at = "enemies.posts[" + std::to_string(i) + "]";
            if (!(*posts)[i].is_object()) {
                e.Fail(at, "expected an object, got " + engine::DescribeJson((*posts)[i]));
                return false;
            }
            if (!e.Vector3((*posts)[i], at, "position", post.position) ||
                !e.Vector3((*posts)[i], at, "rotation", post.rotation, false, -360, 360))
                return false;
            squad.posts.push_back(post);
        }
        // The bounds keep the fight workable: at least one punch to beat an enemy, a pause above
        // zero between its punches, and no single punch worth more than the hero's full hit
        // points.
        if (!e.Int(*en, "enemies", "hitPoints", squad.hitPoints, 1, 100) ||
            !e.Number(*en, "enemies", "damage", squad.damage, 0, kHeroHitPoints) ||
            !e.Number(*en, "enemies", "attackInterval", squad.attackInterval, 0.1, 60) ||
            !e.Number(*en, "enemies", "reach", squad.reach, 0.5, 10) ||
            !e.Number(*en, "enemies", "sightRange", squad.sightRange, 0, 100) ||
            !e.Number(*en, "enemies", "speed", squad.speed, 0, 20) || !e.Render(*en, "enemies", "render", squad.render))
            return false;
        level.enemies = std::move(squad);
    }
    // The enemies come in by the opening cut scene's call; each without the other is a fault.
    bool called = false;
    for (const CutSceneMessage& m : level.firstCutScene.messages) called = called || m.call == "EnableEnemies";
    for (const CutSceneMessage& m : level.lastCutScene.messages)
        if (m.call == "EnableEnemies") {
            e.Fail("lastCutScene.messages", "EnableEnemies is called by the opening cut scene only");
            return false;
        }
    // Both or neither is right. A call without a squad is reported against "enemies", and a squad
    // without a call against "firstCutScene.messages", so the line names the field that is absent.
    if (called != level.enemies.has_value()) {
        e.Fail(called ? "enemies" : "firstCutScene.messages",
               called ? "missing; the opening cut scene calls EnableEnemies" : "no EnableEnemies call brings the enemies in");
        return false;
    }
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
    // The count comes from the length of the list, not from the highest number in it. Three
    // entries numbered 1, 2 and 2 make three levels: the last entry is ignored and level 3 is
    // reported missing below.
    const int count = list ? ListedCount(list->size(), kMaxContentLevels, kFallbackLevelCount) : kFallbackLevelCount;
    // Every slot starts as a default level with usable = false, so a number that no entry fills
    // needs no further work to be unplayable.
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
        // The whole int range is let through so that a number such as 0 gets the clearer range
        // message below.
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
        // Marked before the entry is read, so a faulty entry still claims its number: a later
        // duplicate does not replace it, and the level is not also reported as missing.
        seen[at] = true;
        // From here on the number is known, so faults are placed by level and no longer by
        // position in the list.
        ContentEntry le(report, kLevelsFile, "level " + std::to_string(number) + ": ");
        LevelData level;
        level.number = number;
        level.usable = ReadLevel(le, item, town, level);
        if (!level.usable) {
            // Drops whatever was read before the fault; only the number survives, and usable stays
            // false.
            LevelData blank;
            blank.number = number;
            level = blank;
        }
        content.levels[at] = std::move(level);
    }
    // Gives the unfilled slots their numbers too. When the list was refused, the missing lines are
    // held back, as one line for the whole list is enough.
    for (int n = 1; n <= count; ++n) {
        content.levels[static_cast<std::size_t>(n - 1)].number = n;
        if (seen[static_cast<std::size_t>(n - 1)] || refused) continue;
        report.Line(kLevelsFile, "level " + std::to_string(n) + ": missing; the level cannot be played");
    }
}

}  // namespace game::detail
