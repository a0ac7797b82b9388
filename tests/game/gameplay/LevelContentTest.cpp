/*
 * Tests how the four JSON documents for town, heroes, vehicles and levels become a GameContent,
 * and what happens when they are broken. One group of tests reads the shipped content, loaded once
 * and shared through Shipped(). Another edits the parsed JSON, writes it back to text, loads it,
 * and compares the error lines and the fallback values. A third edits a copy of loaded content, or
 * the level text, and expects the completability check to name the problem. The last ones cover
 * the clamping of stored numbers and print a character map of the town.
 */
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/LevelCompletability.h"
#include "game/gameplay/CutSceneShots.h"

#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <iostream>
#include <sstream>

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::Vec3;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// HR_SOURCE_DIR comes from the build, so the tests find the assets in the source tree whatever
// directory they are run from.
const fs::path kDir = fs::path(HR_SOURCE_DIR) / "assets" / "gameplay";
// The flag turns the completability check on at load. The same level text gives one error line
// with kChecked and none with kUnchecked, as LoadingWithTheCheckLogsItsFindings shows, so tests
// that count pure parsing errors must use kUnchecked.
constexpr ContentLoadOptions kChecked{true};
constexpr ContentLoadOptions kUnchecked{false};

// Opens in binary mode so the bytes arrive unchanged, and copies the whole stream buffer in one
// go. A file that cannot be opened yields an empty string rather than an exception; the failure
// then shows up in Doc, where parsing throws.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The braces fill ContentTexts by position, so the order town, heroes, vehicles, levels must match
// the order of its fields. The files are read again on each call, which gives each test its own
// texts to damage.
ContentTexts ShippedTexts() {
    return {ReadText(kDir / "town.json"), ReadText(kDir / "heroes.json"), ReadText(kDir / "vehicles.json"),
            ReadText(kDir / "levels.json")};
}

// The text must be present, since the optional is dereferenced without a check. Malformed JSON
// makes json::parse throw, which fails the calling test.
json Doc(const std::optional<std::string>& text) { return json::parse(*text); }

// The content is loaded at the first call and then shared by the tests of this program. It is
// handed out const; a test that wants to change something copies it first, as the layout cases and
// the cut road network do.
const GameContent& Shipped() {
    static const GameContent content = LoadGameContent(kDir, kChecked);
    return content;
}

TEST(LevelContentShipped, LoadsWithNoErrorLineAndTwentyUsableLevels) {
    // The capture must exist before the load, or the lines logged during loading would be missed.
    engine::ScopedLogCapture log;
    GameContent content = LoadGameContent(kDir, kChecked);
    EXPECT_THAT(content.errors, IsEmpty());
    EXPECT_EQ(log.Count("Content "), 0);
    EXPECT_EQ(content.UsableLevelCount(), 20);
    // Level() takes the level's number, counted from 1, while the levels vector is indexed from 0:
    // level 7 is levels[6]. It returns a pointer, which is null for a number the content does not
    // have.
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(content.Level(n)->number, n);
    for (const HeroData& h : content.heroes) EXPECT_TRUE(h.usable) << h.index;
    for (const VehicleData& v : content.vehicles) EXPECT_TRUE(v.usable) << v.index;
    EXPECT_TRUE(content.ambulance.usable);
    EXPECT_EQ(content.LevelCount(), 20);
    EXPECT_EQ(content.HeroCount(), 5);
    EXPECT_THAT(content.vehicles, SizeIs(5));
}

TEST(LevelContentShipped, MissionTextsReadExactlyAsTheTableLists) {
    const GameContent& c = Shipped();
    EXPECT_EQ(c.Level(1)->missionText, "Someone has hit a man save him.");
    EXPECT_EQ(c.Level(9)->missionText,
              "A Bomb Has Been Planted By The Terrorist In The Town You Have To Find That And Pull That Out Of City ");
    EXPECT_EQ(c.Level(13)->missionText, "A boy is stuck on the tree help him.");
    EXPECT_EQ(c.Level(17)->missionText, "A girl's car is on fire. Rescue her.");
    EXPECT_EQ(c.Level(19)->missionText, c.Level(9)->missionText);
    // Levels 11 to 20 repeat the missions of 1 to 10: with n = 3, level 13's text about the boy on
    // the tree must equal level 3's. Changing one text of a pair therefore means changing both.
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(c.Level(n + 10)->missionText, c.Level(n)->missionText) << n;
}

TEST(LevelContentShipped, EveryLevelIsCompletableAndTheTownIsSound) {
    const GameContent& c = Shipped();
    EXPECT_THAT(CheckTown(c.town), IsEmpty());
    for (const LevelData& level : c.levels) EXPECT_THAT(CheckLevelCompletable(c.town, level), IsEmpty());
}

TEST(LevelContentShipped, EveryCutSceneShotSeesItsFigures) {
    const GameContent& c = Shipped();
    for (const LevelData& level : c.levels) EXPECT_THAT(CheckCutSceneShots(c.town, level), IsEmpty());
}

TEST(LevelContentShipped, LevelsFollowTheMissionRules) {
    const GameContent& c = Shipped();
    for (const LevelData& l : c.levels) {
        SCOPED_TRACE(l.number);
        EXPECT_EQ(l.pickUp.tag, l.number <= 2 ? "AmbulancePickPoint" : "PikUpChild");
        EXPECT_EQ(l.dropPoint.tag, "DropPoint");
        EXPECT_EQ(l.maxPikAndDrops, 1);
        EXPECT_GE(l.firstCutSceneTime, 2.0f);
        EXPECT_LE(l.firstCutSceneTime, 8.0f);
        EXPECT_GE(l.lastCutSceneTime, 2.0f);
        EXPECT_LE(l.lastCutSceneTime, 8.0f);
        EXPECT_GE(l.rewardCash, 30);
        for (const CutSceneData* cs : {&l.firstCutScene, &l.lastCutScene}) {
            // An ASSERT, because the lines below index tracks 0 and 1. The order is part of the
            // rule: the camera's track comes first and the actor's second, and the duration checks
            // further down read track 0.
            ASSERT_THAT(cs->tracks, SizeIs(2));
            EXPECT_EQ(cs->tracks[0].target, "camera");
            EXPECT_EQ(cs->tracks[1].target, "actor");
            EXPECT_FALSE(cs->activations.empty());
        }
        // The opening shot ends where the cut scene ends.
        EXPECT_FLOAT_EQ(l.firstCutScene.tracks[0].keys.back().time, l.firstCutSceneTime);
        // As with the opening shot, the camera's last key must fall at the cut scene's stated
        // length, so the camera track covers the scene from start to finish without running past
        // it.
        EXPECT_FLOAT_EQ(l.lastCutScene.tracks[0].keys.back().time, l.lastCutSceneTime);
    }
    // Rewards grow with the level.
    for (int n = 2; n <= 20; ++n) EXPECT_GT(c.Level(n)->rewardCash, c.Level(n - 1)->rewardCash) << n;
}

// The countdown starts at gameTimer and the rating reads what is left: 3 stars from 25 s left,
// 2 from 15 s. A competent player (flying 6 m/s, driving at 13 m/s on average) should finish
// with 2 stars, a fast one (the fastest hero and a quick drive) with 3, and the slowest hero
// driving carefully should still finish.
TEST(LevelContentShipped, GameTimersGiveTwoStarsToACompetentPlayerAndThreeToAFastOne) {
    // Worked through for a gameTimer of 100 s: the competent run must take more than 75 s and at
    // most 85 s, the fast run at most 75 s, and the slow run less than 100 s. Changing a road, a
    // start point or a hero's flySpeed can push a level out of these bands, and its gameTimer then
    // has to move too.
    const GameContent& c = Shipped();
    for (const LevelData& l : c.levels) {
        SCOPED_TRACE(l.number);
        // The two speeds are the hero's flight and the vehicle's drive, in metres per second.
        auto competent = EstimateRescueSeconds(c.town, l, 6.0f, 13.0f);
        auto fast = EstimateRescueSeconds(c.town, l, c.heroes[4].flySpeed, 18.0f);
        auto slow = EstimateRescueSeconds(c.town, l, c.heroes[0].flySpeed, 10.0f);
        // The estimates are optional, so all three must hold a value before they are dereferenced
        // below.
        ASSERT_TRUE(competent && fast && slow);
        EXPECT_GE(l.gameTimer - *competent, 15.0f);
        EXPECT_LT(l.gameTimer - *competent, 25.0f);
        EXPECT_GE(l.gameTimer - *fast, 25.0f);
        EXPECT_GT(l.gameTimer - *slow, 0.0f);
    }
}

TEST(LevelContentShipped, TownHasWaterMarkersDropSitesAndRespawnPointsSpreadOverIt) {
    const TownData& t = Shipped().town;
    ASSERT_GE(t.respawnPoints.size(), 6u);
    // Counts respawn points by the signs of x and z. A comparison gives 0 or 1 and serves as the
    // index, so a point at x = -40, z = 0 is counted in quadrants[0][1]. Each quarter needs at
    // least one point, so that a fall into water does not send the hero right across the town.
    int quadrants[2][2] = {};
    for (const Pose& p : t.respawnPoints) ++quadrants[p.position.x >= 0][p.position.z >= 0];
    for (auto& row : quadrants)
        for (int count : row) EXPECT_GE(count, 1);
    EXPECT_GE(t.water.size(), 1u);
    for (const WaterVolume& w : t.water) EXPECT_EQ(w.layer, "Liquid");
    EXPECT_GE(t.landingMarkers.size(), 1u);
    for (const LandingMarker& m : t.landingMarkers) EXPECT_EQ(m.layer, "GreenCP");
    // FindDropSite returns null for an unknown name, so this has to stop the test before the next
    // line reads the site's kind.
    ASSERT_NE(t.FindDropSite("Hospital"), nullptr);
    EXPECT_EQ(t.FindDropSite("Hospital")->kind, "hospital");
    // One drop site of this kind is enough; the loop keeps the flag set once a match is found.
    bool safePlace = false;
    for (const DropSite& s : t.dropSites) safePlace |= s.kind == "safePlace";
    EXPECT_TRUE(safePlace);
}

// Checks that a description has parts and that each part's material is a valid index into its
// colours: with two colours, 0 and 1 pass and 2 fails. The ASSERT leaves just this helper, so the
// caller goes on to the next object, and the text in what tells which one failed.
void ExpectDrawable(const RenderDesc& r, const std::string& what) {
    ASSERT_FALSE(r.parts.empty()) << what;
    for (const RenderPart& p : r.parts) {
        EXPECT_GE(p.material, 0) << what;
        EXPECT_LT(p.material, static_cast<int>(r.colors.size())) << what << " part " << p.name;
    }
}

TEST(LevelContentShipped, EveryVisibleObjectHasARenderDescription) {
    const GameContent& c = Shipped();
    ExpectDrawable(c.town.groundRender, "ground");
    // For the roads the number of colours is what is checked here, not the parts.
    EXPECT_GE(c.town.roads.render.colors.size(), 2u);
    for (const auto& b : c.town.buildings) ExpectDrawable(b.render, b.name);
    for (const auto& w : c.town.water) ExpectDrawable(w.render, w.name);
    for (const auto& m : c.town.landingMarkers) ExpectDrawable(m.render, m.name);
    for (const auto& p : c.town.props) ExpectDrawable(p.render, p.name);
    for (const auto& h : c.heroes) ExpectDrawable(h.render, h.name);
    for (const auto& v : c.vehicles) ExpectDrawable(v.render, v.name);
    ExpectDrawable(c.ambulance.render, "ambulance");
    for (const auto& l : c.levels) {
        ExpectDrawable(l.pickUp.render, "pick-up " + std::to_string(l.number));
        ExpectDrawable(l.dropPoint.render, "drop " + std::to_string(l.number));
    }
}

// Ties three things together for each hero: its place in the list, its two named materials, and
// the first two render colours, which must equal the colours of those materials. CrimsonTrim
// appears twice with the same values, as the second material of Black_Spider and the first of
// Red_Robot.
TEST(LevelContentShipped, EveryHeroWearsItsOwnTwoMaterials) {
    const GameContent& c = Shipped();
    // The five heroes' names and materials, as they have always looked.
    struct Expected {
        const char* name;
        const char* first;
        Color firstColor;
        const char* second;
        Color secondColor;
    } expected[] = {
        {"Black_Spider", "BlackSuit", {0.11f, 0.11f, 0.12f, 1}, "CrimsonTrim", {0.61f, 0.11f, 0.19f, 1}},
        {"Grey_Robot", "GreyPlating", {0.56f, 0.6f, 0.65f, 1}, "GreyRobotBlue", {0.18f, 0.36f, 0.6f, 1}},
        {"Red_Spider", "SpiderRed", {0.75f, 0.22f, 0.17f, 1}, "SpiderBlue", {0.12f, 0.23f, 0.58f, 1}},
        {"Green_Robot", "GreenPlating", {0.15f, 0.68f, 0.38f, 1}, "GreenRobotSilver", {0.78f, 0.8f, 0.82f, 1}},
        {"Red_Robot", "CrimsonTrim", {0.61f, 0.11f, 0.19f, 1}, "RedRobotGold", {0.83f, 0.68f, 0.05f, 1}},
    };
    // The table above has five rows and is indexed by hero, so a sixth hero must stop the test
    // here rather than read past its end.
    ASSERT_EQ(c.HeroCount(), 5);
    for (int i = 0; i < c.HeroCount(); ++i) {
        SCOPED_TRACE(i);
        const HeroData& h = c.heroes[static_cast<std::size_t>(i)];
        const Expected& e = expected[i];
        EXPECT_EQ(h.index, i);
        EXPECT_EQ(h.name, e.name);
        ASSERT_EQ(h.materials.size(), 2u);
        EXPECT_EQ(h.materials[0], (NamedMaterial{e.first, e.firstColor}));
        EXPECT_EQ(h.materials[1], (NamedMaterial{e.second, e.secondColor}));
        ASSERT_GE(h.render.colors.size(), 2u);
        EXPECT_EQ(h.render.colors[0], e.firstColor);
        EXPECT_EQ(h.render.colors[1], e.secondColor);
    }
    // ResolveCharacterIndex falls back to index 0 for an invalid stored choice, and the hero found
    // there costs nothing.
    EXPECT_EQ(c.heroes[0].price, 0);
}

TEST(LevelContentShipped, TheAmbulanceServesLevelsOneAndTwo) {
    const GameContent& c = Shipped();
    // Compares addresses, so VehicleFor must return a reference into the content and not a copy.
    // The first argument is the level number and the second the chosen vehicle's index: levels 1
    // and 2 give the ambulance whatever was chosen, while from level 3 on the index counts.
    EXPECT_EQ(&c.VehicleFor(1, 3), &c.ambulance);
    EXPECT_EQ(&c.VehicleFor(2, 0), &c.ambulance);
    EXPECT_EQ(&c.VehicleFor(3, 3), &c.vehicles[3]);
    EXPECT_EQ(&c.VehicleFor(20, 4), &c.vehicles[4]);
    // While the town has respawn points, they serve the level as they stand. The case
    // RespawnListEmpty covers the other branch.
    EXPECT_EQ(c.RespawnPointsFor(5), c.town.respawnPoints);
}

TEST(LevelContentShipped, LoadingIsDeterministic) {
    GameContent a = LoadGameContent(kDir, kChecked);
    GameContent b = LoadGameContent(kDir, kChecked);
    EXPECT_TRUE(a == b);
    ContentTexts broken = ShippedTexts();
    // Half the text leaves the JSON unclosed, so the comparison below covers the fallback content
    // as well as the good path.
    broken.levels = broken.levels->substr(0, broken.levels->size() / 2);
    GameContent c = ParseGameContent(broken, kChecked);
    GameContent d = ParseGameContent(broken, kChecked);
    EXPECT_TRUE(c == d);
}

// ---- broken documents

enum class File { Town, Heroes, Vehicles, Levels };

// One row of the table of broken documents: which file to damage, how, which error lines must
// follow and what the loaded content must then look like. The name also becomes part of the test's
// name, so it must be unique and hold just letters, digits and underscores.
struct BrokenCase {
    const char* name;
    // The document handed to edit is the parsed form of this file.
    File file;
    // Changes the parsed document; returns nullopt to drop the file, or the text to use.
    std::function<std::optional<std::string>(json&)> edit;
    std::vector<std::string> lines;  // the error lines, in order, as substrings
    // Runs last, on the loaded content, and checks what stands in for the damaged part and that
    // its neighbours are untouched.
    std::function<void(const GameContent&)> fallback;
};

// GoogleTest finds this function by argument lookup and uses it to print the parameter. Without
// it, a failure would show the struct as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Turns the edited document back into text. The test loads what edit returns, so a case that
// changed doc but did not return its dump would have no effect.
std::optional<std::string> Keep(json& doc) { return doc.dump(); }

// Finds a level by its number and not by its position, and returns a reference into the document,
// so that assigning to the result edits the document itself. The reference must not be kept across
// a push_back to the list, which may move the entries. A number that is not there throws, so a
// mistyped case fails loudly instead of testing nothing.
json& LevelEntry(json& doc, int number) {
    for (json& l : doc["levels"])
        if (l["level"] == number) return l;
    throw std::logic_error("no such level in the fixture");
}

// The table behind BrokenDocument. Most rows follow one rule: a bad value costs the entry that
// holds it, one line names the file, entry and field, and the other entries stay usable. The
// expected lines are substrings in the order of reporting, and their number must match exactly.
const std::vector<BrokenCase>& BrokenCases() {
    static const std::vector<BrokenCase> cases = {
        {"VehicleStartNotAVector", File::Levels,
         [](json& d) {
             LevelEntry(d, 7)["vehicleStart"]["position"] = "abc";
             return Keep(d);
         },
         {"Content levels.json: level 7: vehicleStart.position: expected [x, y, z] numbers, got \"abc\""},
         [](const GameContent& c) {
             // The level stays in the list but is marked unusable, so 19 of the 20 can still be
             // played.
             EXPECT_FALSE(c.Level(7)->usable);
             EXPECT_EQ(c.UsableLevelCount(), 19);
         }},
        {"LevelRootMissingChild1", File::Levels,
         [](json& d) {
             LevelEntry(d, 7).erase("vehicleStart");
             return Keep(d);
         },
         {"Content levels.json: level 7: vehicleStart: missing (child 1 of the level root)"},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(7)->usable); }},
        {"LevelRootMissingChild0", File::Levels,
         [](json& d) {
             LevelEntry(d, 11).erase("heroStart");
             return Keep(d);
         },
         {"Content levels.json: level 11: heroStart: missing (child 0 of the level root)"},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(11)->usable); }},
        {"RewardAsText", File::Levels,
         [](json& d) {
             // A number written as text is refused, not converted.
             LevelEntry(d, 3)["rewardCash"] = "500";
             return Keep(d);
         },
         {"Content levels.json: level 3: rewardCash: expected a whole number, got \"500\""},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(3)->usable); }},
        {"MissionTextMissing", File::Levels,
         [](json& d) {
             LevelEntry(d, 12).erase("missionText");
             return Keep(d);
         },
         {"Content levels.json: level 12: missionText: missing"},
         [](const GameContent& c) { EXPECT_EQ(c.UsableLevelCount(), 19); }},
        {"NineteenLevels", File::Levels,
         [](json& d) {
             // Removes the entry at the last position, which is level 20. No error is expected,
             // because the number of levels follows from the length of the list.
             d["levels"].erase(d["levels"].size() - 1);
             return Keep(d);
         },
         {},
         [](const GameContent& c) {
             // The content has the levels its list has.
             EXPECT_EQ(c.LevelCount(), 19);
             EXPECT_EQ(c.UsableLevelCount(), 19);
             EXPECT_EQ(c.Level(20), nullptr);
         }},
        {"TwentyOneLevels", File::Levels,
         [](json& d) {
             // A copy, so that the new number does not change level 4 itself. With 21 entries the
             // number 21 is in range, and the level is as good as the others.
             json extra = LevelEntry(d, 4);
             extra["level"] = 21;
             d["levels"].push_back(extra);
             return Keep(d);
         },
         {},
         [](const GameContent& c) {
             EXPECT_EQ(c.LevelCount(), 21);
             EXPECT_EQ(c.UsableLevelCount(), 21);
             EXPECT_EQ(c.Level(21)->number, 21);
             EXPECT_EQ(c.Level(21)->missionText, c.Level(4)->missionText);
         }},
        {"MoreLevelsThanTheBound", File::Levels,
         [](json& d) {
             // A copy is kept because the list grows while it is being filled. The loop runs as
             // long as the size is at most the bound, so it stops at the first size past it, 201
             // for a bound of 200.
             const json first = LevelEntry(d, 1);
             while (d["levels"].size() <= static_cast<std::size_t>(kMaxContentLevels)) d["levels"].push_back(first);
             return Keep(d);
         },
         {"Content levels.json: levels: 201 entries, more than 200; nothing of it is used"},
         [](const GameContent& c) {
             // Past the bound the whole list is dropped rather than cut to size. A fixed number of
             // placeholder levels takes its place, none of them usable.
             EXPECT_EQ(c.LevelCount(), kFallbackLevelCount);
             EXPECT_EQ(c.UsableLevelCount(), 0);
         }},
        {"MoreHeroesThanTheBound", File::Heroes,
         [](json& d) {
             // The same step as for the levels: filling stops at 33 entries, one more than the
             // bound of 32.
             const json first = d["heroes"][0];
             while (d["heroes"].size() <= static_cast<std::size_t>(kMaxContentHeroes)) d["heroes"].push_back(first);
             return Keep(d);
         },
         {"Content heroes.json: heroes: 33 entries, more than 32; nothing of it is used"},
         [](const GameContent& c) {
             EXPECT_EQ(c.HeroCount(), kFallbackHeroCount);
             // vehicles.json is untouched here, yet the vehicles are measured against the hero
             // fallback count too: the two lists are expected to have the same length.
             EXPECT_EQ(c.vehicles.size(), static_cast<std::size_t>(kFallbackHeroCount));
             for (const HeroData& h : c.heroes) EXPECT_FALSE(h.usable);
         }},
        {"LevelNumberOutOfRange", File::Levels,
         [](json& d) {
             // The list now has 21 entries, so the valid numbers are 1 to 21. Number 23 lies
             // outside and its entry is ignored, which leaves no entry for level 21; this one
             // mistake therefore gives two lines. The 20 shipped levels stay usable.
             json extra = LevelEntry(d, 4);
             extra["level"] = 23;
             d["levels"].push_back(extra);
             return Keep(d);
         },
         {"Content levels.json: levels[20]: level: 23 outside 1..21; entry ignored",
          "Content levels.json: level 21: missing; the level cannot be played"},
         [](const GameContent& c) { EXPECT_EQ(c.UsableLevelCount(), 20); }},
        {"LevelNumberReplacedByZero", File::Levels,
         [](json& d) {
             // The list still has 20 entries, so 0 lies outside 1..20 and level 20 has no entry
             // left. Again one edit gives two lines, the second for the number nobody claims.
             LevelEntry(d, 20)["level"] = 0;
             return Keep(d);
         },
         {"Content levels.json: levels[19]: level: 0 outside 1..20; entry ignored",
          "Content levels.json: level 20: missing; the level cannot be played"},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(20)->usable); }},
        {"LevelListedTwice", File::Levels,
         [](json& d) {
             // The first entry with a number wins, so the mission text of the original must
             // survive. The duplicate still counts towards the length of the list, 21, and so
             // level 21 is reported as missing.
             json again = LevelEntry(d, 5);
             again["missionText"] = "impostor";
             d["levels"].push_back(again);
             return Keep(d);
         },
         {"Content levels.json: levels[20]: level: 5 listed again; entry ignored",
          "Content levels.json: level 21: missing; the level cannot be played"},
         [](const GameContent& c) { EXPECT_EQ(c.Level(5)->missionText, "A lady is stuck on bridge go and help her"); }},
        {"CutSceneKeyAfterItsEnd", File::Levels,
         [](json& d) {
             // The expected text stops after "0..", because the upper limit is the cut scene's own
             // length and may change with the content.
             LevelEntry(d, 4)["firstCutScene"]["tracks"][0]["keys"][1]["time"] = 99;
             return Keep(d);
         },
         {"Content levels.json: level 4: firstCutScene.tracks[0].keys[1].time: 99 outside 0.."},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(4)->usable); }},
        {"UnknownDropSite", File::Levels,
         [](json& d) {
             // This check spans two files: the site named in levels.json is looked up among the
             // drop sites of town.json, and the line is reported against the level.
             LevelEntry(d, 6)["dropPoint"]["site"] = "Nowhere";
             return Keep(d);
         },
         {"Content levels.json: level 6: dropPoint.site: \"Nowhere\" is no drop site of town.json"},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(6)->usable); }},
        {"PickUpTagUnknown", File::Levels,
         [](json& d) {
             LevelEntry(d, 2)["pickUp"]["tag"] = "Person";
             return Keep(d);
         },
         {"Content levels.json: level 2: pickUp.tag: expected one of \"PikUpChild\", \"AmbulancePickPoint\", got "
          "\"Person\""},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(2)->usable); }},
        {"PersonMaterialWithoutColour", File::Levels,
         [](json& d) {
             // The person has three colours, so materials 0 to 2 are valid and 9 is not. The
             // number is an index, and it is refused at load before anything is drawn with it.
             LevelEntry(d, 8)["pickUp"]["render"]["parts"][0]["material"] = 9;
             return Keep(d);
         },
         {"Content levels.json: level 8: pickUp.render.parts[0].material: 9 outside 0..2"},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(8)->usable); }},
        {"LevelsBadJson", File::Levels, [](json& d) { return d.dump().substr(0, 500); },
         {"Content levels.json: bad JSON at byte"},
         [](const GameContent& c) { EXPECT_EQ(c.UsableLevelCount(), 0); }},
        {"LevelsNotAnObject", File::Levels, [](json& d) { return json::array({d}).dump(); },
         {"Content levels.json: expected a JSON object, got [{"},
         [](const GameContent& c) { EXPECT_EQ(c.UsableLevelCount(), 0); }},
        {"LevelsFileMissing", File::Levels, [](json&) { return std::optional<std::string>(); },
         {"Content levels.json: cannot read the file; nothing of it is used"},
         [](const GameContent& c) {
             // Even with no level file, the levels exist as unusable placeholders that know their
             // number, so Level(1) can be dereferenced.
             EXPECT_EQ(c.UsableLevelCount(), 0);
             EXPECT_EQ(c.Level(1)->number, 1);
         }},
        {"RespawnListEmpty", File::Town,
         [](json& d) {
             // An empty list is reported but costs no level. Each level then uses its own two
             // start points, the hero's first and the vehicle's second.
             d["respawnPoints"] = json::array();
             return Keep(d);
         },
         {"Content town.json: respawnPoints: empty; a fall into water respawns at the level's own start points"},
         [](const GameContent& c) {
             EXPECT_EQ(c.UsableLevelCount(), 20);
             auto points = c.RespawnPointsFor(7);
             ASSERT_THAT(points, SizeIs(2));
             EXPECT_EQ(points[0], c.Level(7)->heroStart);
             EXPECT_EQ(points[1], c.Level(7)->vehicleStart);
         }},
        {"BuildingWithNegativeHeight", File::Town,
         [](json& d) {
             // Entry 1 of a size is the height. The building is dropped from the list altogether,
             // unlike a level or a hero, which would keep its place and be marked unusable.
             d["buildings"][2]["size"] = {10, -1, 10};
             return Keep(d);
         },
         {"Content town.json: buildings[2]: size: entry 1 is -1, outside 0..10000"},
         [](const GameContent& c) {
             // One building fewer than shipped; the name check proves that the right one went.
             EXPECT_THAT(c.town.buildings, SizeIs(17));
             for (const auto& b : c.town.buildings) EXPECT_NE(b.name, "PoliceStation");
         }},
        {"WaterOnTheWrongLayer", File::Town,
         [](json& d) {
             d["water"][0]["layer"] = "Water";
             return Keep(d);
         },
         {"Content town.json: water[0]: layer: expected one of \"Liquid\", got \"Water\""},
         [](const GameContent& c) { EXPECT_THAT(c.town.water, SizeIs(1)); }},
        {"SegmentToAnUnknownNode", File::Town,
         [](json& d) {
             // A segment with an unknown end is left out on its own, and the rest of the network
             // stays.
             d["roads"]["segments"][3]["to"] = "nowhere";
             return Keep(d);
         },
         {"Content town.json: roads.segments[3]: to: \"nowhere\" is no road node; left out"},
         [](const GameContent& c) { EXPECT_FALSE(c.town.roads.segments.empty()); }},
        {"ThinOccluderAsText", File::Town,
         [](json& d) {
             // Props are dropped like buildings, so those behind move up: once TreeBoy at index 1
             // is gone, props[1] is a different prop.
             d["props"][1]["thinOccluder"] = "yes";
             return Keep(d);
         },
         {"Content town.json: props[1]: thinOccluder: expected true or false, got \"yes\""},
         [](const GameContent& c) {
             // The prop is left out; the trees around it keep their mark.
             ASSERT_FALSE(c.town.props.empty());
             EXPECT_EQ(c.town.props[0].name, "TreeWest");
             EXPECT_TRUE(c.town.props[0].thinOccluder);
             EXPECT_NE(c.town.props[1].name, "TreeBoy");
         }},
        {"TownFileMissing", File::Town, [](json&) { return std::optional<std::string>(); },
         {"Content town.json: cannot read the file; nothing of it is used"},
         [](const GameContent& c) {
             // One line is expected in all, although the levels name drop sites that can no longer
             // be looked up: a missing town is not reported again for each level. The respawn
             // points are again not empty.
             EXPECT_TRUE(c.town.roads.segments.empty());
             EXPECT_FALSE(c.RespawnPointsFor(3).empty());
         }},
        {"HeroWithOneMaterial", File::Heroes,
         [](json& d) {
             // One material is enough: it is reported, the hero stays usable, and both render
             // colours come from the material that is left. Hero 3 shows that the neighbours keep
             // their own pair.
             d["heroes"][4]["materials"].erase(1);
             return Keep(d);
         },
         {"Content heroes.json: heroes[4]: materials: one material; the hero wears it twice"},
         [](const GameContent& c) {
             EXPECT_TRUE(c.heroes[4].usable);
             EXPECT_EQ(c.heroes[4].render.colors[0], c.heroes[4].materials[0].color);
             EXPECT_EQ(c.heroes[4].render.colors[1], c.heroes[4].materials[0].color);
             EXPECT_EQ(c.heroes[3].render.colors[1], c.heroes[3].materials[1].color);
         }},
        {"HeroWithoutMaterials", File::Heroes,
         [](json& d) {
             // No materials at all makes the hero unusable, but the entry keeps its name and gets
             // a default pair, so code that reads two materials still finds them.
             d["heroes"][1].erase("materials");
             return Keep(d);
         },
         {"Content heroes.json: heroes[1]: materials: missing"},
         [](const GameContent& c) {
             EXPECT_FALSE(c.heroes[1].usable);
             EXPECT_EQ(c.heroes[1].name, "Grey_Robot");
             EXPECT_EQ(c.heroes[1].materials.size(), 2u);  // the default look's pair
             EXPECT_TRUE(c.heroes[2].usable);
         }},
        {"HeroFlySpeedAsText", File::Heroes,
         [](json& d) {
             // A fault in one number makes the whole hero unusable and gives it the default look,
             // yet the name that could be read is kept.
             d["heroes"][2]["flySpeed"] = "fast";
             return Keep(d);
         },
         {"Content heroes.json: heroes[2]: flySpeed: expected a number, got \"fast\""},
         [](const GameContent& c) {
             EXPECT_FALSE(c.heroes[2].usable);
             EXPECT_FALSE(c.heroes[2].render.parts.empty());
             EXPECT_EQ(c.heroes[2].render.colors.size(), 2u);  // the default look
             EXPECT_EQ(c.heroes[2].name, "Red_Spider");
             EXPECT_TRUE(c.heroes[1].usable);
         }},
        {"EnemiesNoCallBringsIn", File::Levels,
         [](json& d) {
             // Levels 6 and 16 have enemies. The squad and the EnableEnemies call of the opening
             // cut scene need each other: here the call is missing, and in the next case the squad
             // is.
             LevelEntry(d, 6)["firstCutScene"].erase("messages");
             return Keep(d);
         },
         {"Content levels.json: level 6: firstCutScene.messages: no EnableEnemies call brings the enemies in"},
         [](const GameContent& c) {
             EXPECT_FALSE(c.Level(6)->usable);
             EXPECT_TRUE(c.Level(16)->usable);
         }},
        {"EnableEnemiesWithoutEnemies", File::Levels,
         [](json& d) {
             LevelEntry(d, 16).erase("enemies");
             return Keep(d);
         },
         {"Content levels.json: level 16: enemies: missing; the opening cut scene calls EnableEnemies"},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(16)->usable); }},
        {"UnknownCutSceneCall", File::Levels,
         [](json& d) {
             // The expected text ends before the list of accepted calls, so adding a new call does
             // not break this case.
             LevelEntry(d, 6)["firstCutScene"]["messages"][0]["call"] = "Explode";
             return Keep(d);
         },
         {"Content levels.json: level 6: firstCutScene.messages[0].call: "},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(6)->usable); }},
        {"EnemiesOnTheClosingCutScene", File::Levels,
         [](json& d) {
             // The nested braces build a list with a single object in it. The call itself is a
             // known one; what is refused is its place, in the closing cut scene.
             LevelEntry(d, 6)["lastCutScene"]["messages"] = json::array({{{"time", 1}, {"call", "EnableEnemies"}}});
             return Keep(d);
         },
         {"Content levels.json: level 6: lastCutScene.messages: EnableEnemies is called by the opening cut scene only"},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(6)->usable); }},
        {"SquadWithoutPosts", File::Levels,
         [](json& d) {
             // An empty list is a fault of its own, apart from a missing enemies block.
             LevelEntry(d, 6)["enemies"]["posts"] = json::array();
             return Keep(d);
         },
         {"Content levels.json: level 6: enemies.posts: must hold at least one post"},
         [](const GameContent& c) { EXPECT_FALSE(c.Level(6)->usable); }},
        {"SquadDamageAsText", File::Levels,
         [](json& d) {
             // Level 6 must keep its squad with all three posts: damage in one level's enemies
             // does not reach another's.
             LevelEntry(d, 16)["enemies"]["damage"] = "a lot";
             return Keep(d);
         },
         {"Content levels.json: level 16: enemies.damage: expected a number, got \"a lot\""},
         [](const GameContent& c) {
             EXPECT_FALSE(c.Level(16)->usable);
             EXPECT_TRUE(c.Level(6)->enemies.has_value());
             EXPECT_EQ(c.Level(6)->enemies->posts.size(), 3u);
         }},
        {"AmbulanceMissing", File::Vehicles,
         [](json& d) {
             // The ambulance serves levels 1 and 2 and also stands in for unusable vehicles, so it
             // must have something to draw even when its entry is gone.
             d.erase("ambulance");
             return Keep(d);
         },
         {"Content vehicles.json: ambulance: missing; a plain default car stands in"},
         [](const GameContent& c) {
             EXPECT_FALSE(c.ambulance.usable);
             EXPECT_FALSE(c.ambulance.render.parts.empty());
         }},
        {"VehicleWithoutMass", File::Vehicles,
         [](json& d) {
             // A mass of 0 lies just below the lowest accepted value, 1. The vehicle becomes
             // unusable, and choosing it on level 5 gives the ambulance instead.
             d["vehicles"][3]["mass"] = 0;
             return Keep(d);
         },
         {"Content vehicles.json: vehicles[3]: mass: 0 outside 1..1000000"},
         [](const GameContent& c) {
             EXPECT_FALSE(c.vehicles[3].usable);
             EXPECT_EQ(&c.VehicleFor(5, 3), &c.ambulance);
         }},
    };
    return cases;
}

// The fixture adds nothing of its own; it exists to carry the BrokenCase parameter.
class BrokenDocument : public ::testing::TestWithParam<BrokenCase> {};

// Runs one row of the table: it parses the shipped text, lets the case edit it, loads all four
// texts from memory, and then compares the error lines, the log and the fallback content.
TEST_P(BrokenDocument, GivesOneLineNamingFileLevelAndFieldAndItsFallback) {
    const BrokenCase& bc = GetParam();
    ContentTexts texts = ShippedTexts();
    // A pointer to the optional itself, so that a case can either replace the text or empty the
    // slot, which stands for a file that could not be read.
    std::optional<std::string>* slot = bc.file == File::Town       ? &texts.town
                                       : bc.file == File::Heroes   ? &texts.heroes
                                       : bc.file == File::Vehicles ? &texts.vehicles
                                                                   : &texts.levels;
    json doc = Doc(*slot);
    *slot = bc.edit(doc);

    engine::ScopedLogCapture log;
    // Loaded unchecked, since an edit may also make a level impossible to finish and the
    // completability check would then add lines the table does not list.
    GameContent content = ParseGameContent(texts, kUnchecked);
    // Must stop the test on a mismatch, because the loop below indexes both lists together.
    ASSERT_EQ(content.errors.size(), bc.lines.size()) << ::testing::PrintToString(content.errors);
    for (size_t i = 0; i < bc.lines.size(); ++i) {
        EXPECT_THAT(content.errors[i], HasSubstr(bc.lines[i]));
        // The error list and the log must agree: what is kept in errors is also logged at Error
        // level, word for word.
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, content.errors[i]));
    }
    // Together with the size check above, this proves that no further content line was logged
    // beyond those kept in errors.
    EXPECT_EQ(log.Count("Content "), static_cast<int>(bc.lines.size()));
    bc.fallback(content);
}

// Names each test after its case, so that a failure or a test filter shows, for example,
// RewardAsText instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Table, BrokenDocument, ::testing::ValuesIn(BrokenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Lists the JSON pointer of each value in the document, parents before children and the root first
// as an empty path. A document {"water": [{"layer": "Liquid"}]} gives the root, /water, /water/0
// and /water/0/layer. Keys are joined as they are, so they must not contain '/' or '~', which JSON
// pointers write in escaped form.
void CollectPointers(const json& v, const std::string& at, std::vector<std::string>& out) {
    out.push_back(at);
    if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it) CollectPointers(it.value(), at + "/" + it.key(), out);
    else if (v.is_array())
        for (size_t i = 0; i < v.size(); ++i) CollectPointers(v[i], at + "/" + std::to_string(i), out);
}

// Any one value of any document replaced by a value of another kind: loading reports it in
// lines of the usual form, never throws, and the level array stays whole.
TEST(LevelContentLoad, SurvivesAnyValueReplacedByAnotherKind) {
    const ContentTexts shipped = ShippedTexts();
    // Pointers to members, so that one index f selects the same document in files, docs and
    // pointers. The three must keep this order.
    std::optional<std::string> ContentTexts::*const files[] = {&ContentTexts::town, &ContentTexts::heroes,
                                                                &ContentTexts::vehicles, &ContentTexts::levels};
    std::vector<json> docs;
    std::vector<std::vector<std::string>> pointers(4);
    for (int f = 0; f < 4; ++f) {
        docs.push_back(Doc(shipped.*files[f]));
        CollectPointers(docs[f], "", pointers[f]);
    }
    // Besides wrong kinds, the list holds numbers at the edges: -1, 1e300, which is too large for
    // a float, and 4000000000, which is too large for a signed 32-bit integer.
    const json replacements[] = {json("x"), json(nullptr), json(-1), json(1e300), json::array(), json::object(),
                                 json(true), json(4000000000LL)};
    // The fixed seed repeats the same changes on every run as long as the documents stay the same,
    // so a failure can be reproduced. Editing a document shifts the choices.
    std::mt19937 rng(20261223);
    int reported = 0;
    for (int round = 0; round < 100; ++round) {
        // Takes the files in turn, so each gets 25 of the 100 rounds.
        const int f = round % 4;
        // Each round starts from the shipped texts again, so exactly one value is damaged at a
        // time.
        ContentTexts texts = shipped;
        json doc = docs[f];
        // Index 0 is the root and is skipped: with 10 pointers the choice falls on 1 to 9. The
        // whole document being of another kind is covered by LevelsNotAnObject.
        const std::string& at = pointers[f][1 + rng() % (pointers[f].size() - 1)];
        const json& with = replacements[rng() % std::size(replacements)];
        doc[json::json_pointer(at)] = with;
        texts.*files[f] = doc.dump();
        SCOPED_TRACE(at + " = " + with.dump());
        engine::ScopedLogCapture log;
        GameContent content;
        // Loaded with the check on, so the completability code also has to cope with damaged
        // content without throwing.
        ASSERT_NO_THROW(content = ParseGameContent(texts, kChecked));
        // rfind with position 0 matches at the start and nowhere else, so it tests for a prefix.
        for (const std::string& line : content.errors) EXPECT_EQ(line.rfind("Content ", 0), 0u) << line;
        for (int n = 1; n <= 20; ++n) EXPECT_EQ(content.Level(n)->number, n);
        // Counts rounds with at least one error, not lines, so a change that gives several lines
        // still adds 1.
        reported += content.errors.empty() ? 0 : 1;
    }
    // Most single changes break something; a few (a colour's alpha, an optional name) may not.
    EXPECT_GT(reported, 80) << reported;
}

TEST(LevelContentLoad, ReadsTheFilesFromTheDirectoryAndReportsOneMissing) {
    // The process id keeps test programs running at the same time from sharing the directory.
    const fs::path dir = fs::temp_directory_path() / ("hr_content_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* f : {"town.json", "heroes.json", "vehicles.json"}) fs::copy_file(kDir / f, dir / f);
    fs::create_directory(dir / "levels.json");  // a directory where the file should be
    engine::ScopedLogCapture log;
    GameContent content = LoadGameContent(dir, kUnchecked);
    // The content is already in memory, so the directory can go before anything is compared.
    fs::remove_all(dir);
    // A whole-line match on a list of one: the three good files must add nothing.
    EXPECT_THAT(content.errors, ::testing::ElementsAre("Content levels.json: cannot read the file; nothing of it is used"));
    EXPECT_EQ(content.UsableLevelCount(), 0);
    EXPECT_TRUE(content.heroes[0].usable);
}

// ---- the completability check on broken layouts

struct LayoutCase {
    const char* name;
    std::function<void(GameContent&)> edit;
    std::string line;
};

TEST(LevelContentCheck, FindsEveryWayALevelOrTheTownCannotBePlayed) {
    // Returns a copy of the named building, so a case can place things by its position and follow
    // it if the town is rearranged. An unknown name throws instead of leaving the case without
    // effect.
    auto building = [](const GameContent& c, const std::string& name) {
        for (const auto& b : c.town.buildings)
            if (b.name == name) return b;
        throw std::logic_error("no such building");
    };
    const std::vector<LayoutCase> cases = {
        {"PickUpInsideABuilding",
         [&](GameContent& c) { c.levels[6].pickUp.pose.position = building(c, "Tower").position + Vec3{0, 5, 0}; },
         "Content levels.json: level 7: pickUp: inside building \"Tower\"; the hero cannot fly there"},
        {"PickUpUnderWater", [](GameContent& c) { c.levels[2].pickUp.pose.position = {108, -2.5f, 0}; },
         "Content levels.json: level 3: pickUp: in the water of \"River\""},
        {"PickUpAboveFlightHeight", [](GameContent& c) { c.levels[3].pickUp.pose.position.y = 500; },
         "Content levels.json: level 4: pickUp: above the highest a hero can fly"},
        {"HeroStartOutsideTown", [](GameContent& c) { c.levels[4].heroStart.position = {900, 0, 0}; },
         "Content levels.json: level 5: heroStart: outside the town"},
        {"DropFarFromRoads",
         [](GameContent& c) {
             // This spot lies more than 8 m from any road that can be reached from the vehicle
             // start, and that reach is what the check measures.
             c.levels[9].dropPoint.pose.position = {-44, 0, 116};  // the middle of the park
         },
         "Content levels.json: level 10: dropPoint: no road connected to the vehicle start within 8 m"},
        {"VehicleOnAnIsolatedRoad",
         [](GameContent& c) {
             // Adds a road joined to nothing else and puts the vehicle in its middle, at 193
             // between 190 and 196. The vehicle does stand on a road, so the fault is reported at
             // the drop point, which that road does not lead to.
             c.town.roads.nodes.push_back({"islandA", {190, 0, 190}});
             c.town.roads.nodes.push_back({"islandB", {196, 0, 196}});
             // Segments refer to nodes by index. After the two pushes the first new node is the
             // last but one: with 102 nodes in the list, a is 100 and a + 1 is 101.
             int a = static_cast<int>(c.town.roads.nodes.size()) - 2;
             c.town.roads.segments.push_back({a, a + 1, 4, 0});
             c.levels[0].vehicleStart.position = {193, 0, 193};
         },
         "Content levels.json: level 1: dropPoint: no road connected to the vehicle start within 8 m"},
        {"VehicleStartOffTheRoad", [](GameContent& c) { c.levels[13].vehicleStart.position = {-60, 0, 120}; },
         "Content levels.json: level 14: vehicleStart: not on a road"},
        {"DropAwayFromItsSite", [](GameContent& c) { c.levels[14].dropPoint.site = "SafeHouse"; },
         "Content levels.json: level 15: dropPoint: more than 10 m from its site \"SafeHouse\""},
        {"TwoDropsNeeded", [](GameContent& c) { c.levels[15].maxPikAndDrops = 2; },
         "Content levels.json: level 16: maxPikAndDrops: 2, but a level has one drop point"},
        {"RespawnInTheRiver", [](GameContent& c) { c.town.respawnPoints[4].position = {108, -1, 40}; },
         "Content town.json: respawnPoints[4]: in the water of \"River\""},
        {"BridgeDeckWithoutRamps",
         [](GameContent& c) {
             // The deck laid straight from shore junction to shore junction: a 1.2 m step at each.
             RoadNetwork& r = c.town.roads;
             // Turns a node's id into its index, which is what a segment stores.
             auto node = [&](const char* id) {
                 for (std::size_t i = 0; i < r.nodes.size(); ++i)
                     if (r.nodes[i].id == id) return static_cast<int>(i);
                 throw std::logic_error("no such node");
             };
             // The last value is the height of the deck. Without ramp segments between, it meets
             // roads at height 0, and the check reports the step at the junction.
             r.segments.push_back({node("n80_80"), node("n160_80"), 10, 1.2f});
         },
         "Content town.json: roads.nodes \"n160_80\": roads meet at heights 0 and 1.2 m, a step no car climbs"},
        {"RampTooSteep",
         [](GameContent& c) {
             // Moving this one node shortens the ramp while its rise stays the same; 1.2 m over 2
             // m is a slope of 0.6, about 31 degrees.
             for (RoadNode& n : c.town.roads.nodes)
                 if (n.id == "bridge80_w0") n.position.x = 90;  // 1.2 m up in 2 m
         },
         "Content town.json: roads.segments bridge80_w0 - bridge80_w1: climbs 1.2 m in 2 m, steeper than a car climbs"},
        {"BuildingOnARoad", [](GameContent& c) { c.town.buildings[0].position = {-80, 0, -40}; },
         "Content town.json: buildings[0] (Tower): stands on the road"},
        {"PondNoCarCanReach",
         [](GameContent& c) {
             // The shipped town has two water volumes, so the added one is reported as water[2].
             // It lies in a corner with no road within 8 m.
             WaterVolume pond;
             pond.name = "Pond";
             pond.position = {-185, -3, 185};
             pond.size = {10, 3.4f, 10};
             c.town.water.push_back(pond);
         },
         "Content town.json: water[2] (Pond): no road within 8 m, so no vehicle can drive into it"},
        {"WaterUnderABuilding",
         [&](GameContent& c) {
             // Placed below the Hospital and taken from its position, so the building still covers
             // the water if it is moved.
             WaterVolume pool;
             pool.name = "Pool";
             pool.position = building(c, "Hospital").position + Vec3{0, -3, 0};
             pool.size = {6, 3.4f, 6};
             c.town.water.push_back(pool);
         },
         "Content town.json: water[2] (Pool): covered by buildings or out of reach, so no hero can reach it"},
        {"ActorInsideATreeCrown",
         [](GameContent& c) {
             // Moves all of the actor's keys to the same spot, so the actor stands in the crown
             // for the whole shot and the very first camera key already reports it.
             for (CutSceneKey& k : c.levels[2].firstCutScene.tracks[1].keys) k.position = {-40, 9, 124};
         },
         "Content levels.json: level 3: firstCutScene.camera.keys[0]: the actor hidden behind prop \"TreeBoy\" (crown)"},
        {"VehicleParkedInsideABuilding",
         [](GameContent& c) { c.levels[17].lastCutScene.tracks[1].keys.front().position = {171, 0, 40}; },
         "Content levels.json: level 18: lastCutScene.camera.keys[0]: the vehicle hidden behind building \"FireStation\""},
        {"ShotLooksAway", [](GameContent& c) { c.levels[4].firstCutScene.tracks[0].keys.back().rotation.y += 180; },
         "Content levels.json: level 5: firstCutScene.camera.keys[2]: the actor behind the camera"},
        {"EnemyInsideABuilding",
         [&](GameContent& c) { c.levels[5].enemies->posts[1].position = building(c, "Tower").position; },
         "Content levels.json: level 6: enemies.posts[1]: inside building \"Tower\""},
        {"EnemyInTheAir", [](GameContent& c) { c.levels[15].enemies->posts[0].position.y = 6; },
         "Content levels.json: level 16: enemies.posts[0]: not on the ground"},
        {"EnemyBesideTheHeroStart",
         [](GameContent& c) { c.levels[5].enemies->posts[2].position = c.levels[5].heroStart.position + Vec3{4, 0, 0}; },
         "Content levels.json: level 6: enemies.posts[2]: sees the hero start; the hero is hit before it moves"},
        {"SquadTooStrong", [](GameContent& c) { c.levels[15].enemies->damage = 12; },
         "Content levels.json: level 16: enemies: the squad takes the hero's 100 hit points in under 20 s"},
        {"ShotTooCloseForTheVehicle",
         [](GameContent& c) {
             // Puts the camera's last position 1.5 m above and 2 m beside the vehicle's last
             // position along z, a distance of 2.5 m, too near for the vehicle to fit into the
             // picture.
             CutSceneKey& k = c.levels[0].lastCutScene.tracks[0].keys.back();
             k.position = c.levels[0].lastCutScene.tracks[1].keys.back().position + Vec3{0, 1.5f, -2};
         },
         "Content levels.json: level 1: lastCutScene.camera.keys[1]: the vehicle partly outside the picture"},
    };
    for (const LayoutCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        // A copy for each case, so the edits neither pile up nor reach the shared content.
        GameContent c = Shipped();
        lc.edit(c);
        auto lines = CheckCompletable(c);
        // Asks that the line be among the findings and not that it be the sole one, since one edit
        // can break several rules at once.
        EXPECT_THAT(lines, ::testing::Contains(HasSubstr(lc.line)));
    }
}

TEST(LevelContentCheck, LoadingWithTheCheckLogsItsFindings) {
    ContentTexts texts = ShippedTexts();
    json doc = Doc(texts.levels);
    // The same kind of fault as in the layout cases, but made in the text, so it passes through
    // parsing and reaches the check as part of loading.
    LevelEntry(doc, 9)["pickUp"]["position"] = {-40, 5, -44};  // inside the police station
    texts.levels = doc.dump();
    engine::ScopedLogCapture log;
    GameContent content = ParseGameContent(texts, kChecked);
    ASSERT_THAT(content.errors, SizeIs(1));
    EXPECT_THAT(content.errors[0], HasSubstr("level 9: pickUp: inside building \"PoliceStation\""));
    EXPECT_EQ(log.Count("Content "), 1);
    // A finding of the check is reported but does not take the level away, unlike a parsing error,
    // which marks the level unusable.
    EXPECT_TRUE(content.Level(9)->usable);
    EXPECT_THAT(ParseGameContent(texts, kUnchecked).errors, IsEmpty());
    // Every build checks by default.
    EXPECT_EQ(ParseGameContent(texts).errors, content.errors);
}

TEST(LevelContentCheck, ALevelWithSeveralProblemsIsOneLine) {
    ContentTexts texts = ShippedTexts();
    json doc = Doc(texts.levels);
    // Three findings come from these two edits: the pick-up, the distance from the roads, and the
    // distance from the drop site.
    LevelEntry(doc, 3)["pickUp"]["position"] = {-40, 5, -44};       // inside the police station
    LevelEntry(doc, 3)["dropPoint"]["position"] = {-199, 0, -199};  // far from roads and its site
    texts.levels = doc.dump();
    const GameContent content = ParseGameContent(texts);
    // Loading folds one level's findings into a single line: the first in full and then the number
    // of the others, here 3 - 1 = 2.
    EXPECT_THAT(content.errors, ::testing::ElementsAre("Content levels.json: level 3: pickUp: inside building "
                                                       "\"PoliceStation\"; the hero cannot fly there (and 2 more)"));
    // Called directly, the check still gives each finding its own line.
    EXPECT_THAT(CheckLevelCompletable(content.town, *content.Level(3)), SizeIs(3));
    EXPECT_TRUE(content.Level(3)->usable);
}

// Checks lengths measured along the roads, to the centimetre. The river case expects 240 m for two
// points 80 m apart: 80 along the shore road to the bridge, 80 across it and 80 back.
TEST(LevelContentCheck, RoadDistanceFollowsTheGraph) {
    const TownData& t = Shipped().town;
    // Along one road.
    EXPECT_NEAR(*RoadDistance(t, {-80, 0, -40}, {-80, 0, -10}), 30.0f, 0.01f);
    // Around a corner: north 40 to the junction, then east 40.
    EXPECT_NEAR(*RoadDistance(t, {0, 0, -40}, {40, 0, 0}), 80.0f, 0.01f);
    // Across the river only over a bridge: from the shore road at z = 0 to the east road at z = 0.
    EXPECT_NEAR(*RoadDistance(t, {80, 0, 0}, {160, 0, 0}), 80.0f + 80.0f + 80.0f, 0.01f);
    // Removes the segments with a raised deck, the bridges, from a copy of the town. The two
    // shores are then no longer connected, and the answer must be empty rather than some large
    // number.
    TownData cut = t;
    cut.roads.segments.erase(std::remove_if(cut.roads.segments.begin(), cut.roads.segments.end(),
                                            [](const RoadSegment& s) { return s.deckHeight > 0; }),
                             cut.roads.segments.end());
    EXPECT_FALSE(RoadDistance(cut, {80, 0, 0}, {160, 0, 0}).has_value());
}

// ---- stored values outside their ranges

TEST(LevelContentResolve, ClampsTheStoredCharacterAndLevelWithOneLine) {
    struct Case {
        int stored;
        int expected;
        bool logged;
    };
    for (Case c : {Case{0, 0, false}, Case{4, 4, false}, Case{7, 0, true}, Case{-1, 0, true}}) {
        engine::ScopedLogCapture log;
        EXPECT_EQ(ResolveCharacterIndex(c.stored, 5), c.expected) << c.stored;
        // An out-of-range value must be logged once with the number that was stored, and a valid
        // one not at all.
        EXPECT_EQ(log.Count("SelectedPlayer " + std::to_string(c.stored)), c.logged ? 1 : 0) << c.stored;
    }
    for (Case c : {Case{1, 1, false}, Case{20, 20, false}, Case{0, 1, true}, Case{21, 20, true},
                   Case{-5, 1, true}}) {
        engine::ScopedLogCapture log;
        EXPECT_EQ(ResolveLevelNumber(c.stored, 20), c.expected) << c.stored;
        EXPECT_EQ(log.Count("level number " + std::to_string(c.stored)), c.logged ? 1 : 0) << c.stored;
    }
    // Level() does not clamp; it returns null on either side of the range. A stored number has to
    // go through ResolveLevelNumber before it is looked up.
    EXPECT_EQ(Shipped().Level(0), nullptr);
    EXPECT_EQ(Shipped().Level(21), nullptr);
}

// ---- a top-down map, to look at the layout

std::string DrawTownMap(const GameContent& c, float metresPerCell) {
    const TownData& t = c.town;
    // The bounds are two-dimensional, and their y holds the world's z. A town of 400 m by 400 m at
    // 5 m per cell gives 80 columns and 40 rows.
    const int w = static_cast<int>((t.boundsMax.x - t.boundsMin.x) / metresPerCell);
    const int h = static_cast<int>((t.boundsMax.y - t.boundsMin.y) / metresPerCell / 2);  // cells are twice as tall
    std::vector<std::string> rows(h, std::string(w, '.'));
    // Row 0 is the north edge, so z is subtracted from the upper bound. If the bounds ran from
    // -200 to 200, the point x = -80, z = -40 would land in column 120 / 5 = 24 and row 240 / 10 =
    // 24 at 5 m per cell. Points outside the grid are skipped.
    auto cell = [&](float x, float z, char ch) {
        int col = static_cast<int>((x - t.boundsMin.x) / metresPerCell);
        int row = static_cast<int>((t.boundsMax.y - z) / (metresPerCell * 2));
        if (col >= 0 && col < w && row >= 0 && row < h) rows[row][col] = ch;
    };
    // Steps by half a column in x and half a row in z, so a large rectangle leaves no gaps.
    auto fill = [&](Vec3 centre, Vec3 size, char ch) {
        for (float x = centre.x - size.x / 2; x < centre.x + size.x / 2; x += metresPerCell / 2)
            for (float z = centre.z - size.z / 2; z < centre.z + size.z / 2; z += metresPerCell)
                cell(x, z, ch);
    };
    for (const auto& wv : t.water) fill(wv.position, wv.size, '~');
    for (const auto& s : t.roads.segments) {
        Vec3 a = t.roads.nodes[s.from].position, b = t.roads.nodes[s.to].position;
        // Samples about 200 points along the segment. On a road of 80 m they lie 0.4 m apart, far
        // closer than a cell of 5 m, so the line has no holes. A raised deck is drawn as a bridge.
        for (float f = 0; f <= 1; f += 0.005f) cell(a.x + (b.x - a.x) * f, a.z + (b.z - a.z) * f, s.deckHeight > 0 ? '=' : '+');
    }
    for (const auto& b : t.buildings) fill(b.position, b.size, '#');
    for (const auto& m : t.landingMarkers) cell(m.position.x, m.position.z, 'G');
    for (const auto& r : t.respawnPoints) cell(r.position.x, r.position.z, 'R');
    for (const auto& s : t.dropSites) cell(s.position.x, s.position.z, 'D');
    for (const auto& l : c.levels) {
        // One character per level: 1 to 9 give their digit, 10 gives '0' because 10 % 10 is 0, and
        // 11 to 20 give 'a' to 'j'.
        const char mark = static_cast<char>(l.number <= 10 ? '0' + l.number % 10 : 'a' + (l.number - 11));
        cell(l.pickUp.pose.position.x, l.pickUp.pose.position.z, mark);
    }
    std::string out;
    for (const auto& r : rows) out += r + "\n";
    return out;
}

TEST(LevelContentMap, DrawsRoadsWaterBuildingsAndEveryPickUp) {
    std::string map = DrawTownMap(Shipped(), 5.0f);
    std::cout << "Town, north up, 5 m a column, 10 m a row. + road, = bridge, ~ water, # building, "
                 "D drop site, R respawn, G landing marker, 1-9 0 pick-ups of levels 1-10, a-j levels 11-20\n"
              << map;
    // Each kind of symbol must survive at least once after all the overwriting.
    for (char ch : std::string("+=~#DRG")) EXPECT_NE(map.find(ch), std::string::npos) << ch;
    // A level's mark is missing if its pick-up lies outside the town, or if a later level's
    // pick-up falls into the same cell of 5 m by 10 m.
    for (char ch : std::string("1234567890abcdefghij")) EXPECT_NE(map.find(ch), std::string::npos) << ch;
}

}  // namespace
}  // namespace game
