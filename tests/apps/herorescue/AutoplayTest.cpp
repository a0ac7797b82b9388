// `herorescue --headless --autoplay`: the campaign played to the main menu from a level, its
// lines and the store it leaves; a level it cannot complete; a returning player's way through
// the main menu into a level.
// Changed content comes from a copy of assets/ that the game reads through HERORESCUE_ASSETS.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/apps/herorescue/GameBinary.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using hrtest::Outcome;

const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

struct Line {
    int level = 0, stars = 0, coins = 0, tries = 0;
    double seconds = 0;
};

// The lines of `out`; a line that is not of the documented form is a test failure.
std::vector<Line> ReadLines(const std::string& out) {
    static const std::regex form(R"(level=(\d+) stars=([123]) coins=(-?\d+) seconds=(\d+\.\d) tries=([1-9]\d*))");
    std::vector<Line> lines;
    std::istringstream in(out);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (!std::regex_match(text, m, form)) {
            ADD_FAILURE() << "not a level line: \"" << text << "\"";
            continue;
        }
        lines.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[5]), std::stod(m[4])});
    }
    return lines;
}

// Each level's rewardCash in the content the game reads.
std::map<int, int> Rewards(const fs::path& assets) {
    std::map<int, int> rewards;
    const auto doc = nlohmann::json::parse(hrtest::ReadFile(assets / "gameplay" / "levels.json"));
    for (const auto& level : doc.at("levels")) rewards[level.at("level").get<int>()] = level.at("rewardCash").get<int>();
    return rewards;
}

class Autoplay : public ::testing::Test {
protected:
    std::string Store() const { return (dir_ / "prefs.sqlite").string(); }
    Outcome Play(const std::string& args, const std::string& env = "") {
        return hrtest::RunGame("--headless --autoplay --seed 1 --prefs " + Store() + " " + args, dir_.path(), env);
    }
    // Plays a script on the store the autoplay used (to read or prepare it).
    Outcome OnStore(const std::string& script) {
        const fs::path path = dir_ / "store.txt";
        hrtest::WriteFile(path, script);
        return hrtest::RunGame("--headless --seed 1 --prefs " + Store() + " --script " + path.string(), dir_.path());
    }
    // A copy of the game's content with its levels changed by `change` (levels.json's "levels",
    // keyed by level number); the environment setting that makes the game read it.
    std::string ContentCopy(const std::function<void(std::map<int, nlohmann::json*>&)>& change) {
        const fs::path assets = dir_ / "assets";
        fs::remove_all(assets);
        fs::copy(kAssets, assets, fs::copy_options::recursive);
        auto doc = nlohmann::json::parse(hrtest::ReadFile(assets / "gameplay" / "levels.json"));
        std::map<int, nlohmann::json*> levels;
        for (auto& level : doc.at("levels")) levels[level.at("level").get<int>()] = &level;
        change(levels);
        hrtest::WriteFile(assets / "gameplay" / "levels.json", doc.dump(1));
        return "HERORESCUE_ASSETS=" + assets.string();
    }
    hrtest::TempDir dir_{"hr-autoplay"};
};

// From the level given to the last: one line a level, the store credited once for each, and the
// run ends when the main menu loads after level 20. From level 19, that level takes the places
// of level 18 (its start points, pick-up, drop point and cut scenes) in a copy of the content,
// so the stretch shows the autoplay, not the content of one level; level 20 is played as it is.
TEST_F(Autoplay, PlaysFromTheLevelGivenThroughTheMainMenuAfterTheLast) {
    const std::map<int, int> rewards = Rewards(kAssets);
    for (const int first : {20, 19}) {
        SCOPED_TRACE("from level " + std::to_string(first));
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(Store() + suffix);
        const std::string env = first == 20 ? "" : ContentCopy([](std::map<int, nlohmann::json*>& levels) {
            for (const char* place : {"heroStart", "vehicleStart", "pickUp", "dropPoint", "firstCutScene", "lastCutScene",
                                      "firstCutSceneTime", "lastCutSceneTime"})
                (*levels.at(19))[place] = levels.at(18)->at(place);
        });
        Outcome o = Play("--scene GamePlay --level " + std::to_string(first), env);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, "");
        const std::vector<Line> lines = ReadLines(o.out);
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(21 - first)) << o.out;
        int credited = 0;
        std::string stars;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& line = lines[i];
            EXPECT_EQ(line.level, first + static_cast<int>(i)) << o.out;
            EXPECT_EQ(line.coins, rewards.at(line.level)) << "level " << line.level;
            EXPECT_EQ(line.tries, 1) << "level " << line.level;
            // The opening cut scene and the countdown's start alone take more than 5 s.
            EXPECT_GT(line.seconds, 5) << "level " << line.level;
            credited += line.coins;
            stars += "expect pref " + std::to_string(line.level) + "_Star_ " + std::to_string(line.stars) + "\n";
        }
        Outcome store = OnStore("expect pref TotalStars " + std::to_string(credited) + "\nexpect pref PrevLevel 20\n" + stars);
        EXPECT_EQ(store.status, 0) << store.err;
    }
}

// A level lost on every play: the countdown is cut to 1 s in a copy of the content. Each lost
// play but the last gets a line, the last says which level and why, and nothing is credited.
TEST_F(Autoplay, StopsOnALevelItCannotCompleteWithWhereItWas) {
    const std::string env = ContentCopy([](std::map<int, nlohmann::json*>& levels) { (*levels.at(20))["gameTimer"] = 1; });
    Outcome o = Play("--scene GamePlay --level 20", env);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.out, "");
    std::vector<std::string> lines;
    std::istringstream in(o.err);
    for (std::string text; std::getline(in, text);) lines.push_back(text);
    ASSERT_EQ(lines.size(), 3u) << o.err;
    const std::string lost = "play ended on the way to the pickup point after 1.0 s of play (the countdown ran out): "
                             "on foot, players[0] at (";
    EXPECT_EQ(lines[0].rfind("herorescue: autoplay: level 20 try 1 lost: " + lost, 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("herorescue: autoplay: level 20 try 2 lost: " + lost, 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("herorescue: autoplay: level 20: not completed in 3 tries; the last " + lost, 0), 0u) << lines[2];
    for (const std::string& line : lines)
        EXPECT_NE(line.find("m from the pickup pickUpPoint at ("), std::string::npos) << line;
    Outcome store = OnStore("expect pref TotalStars absent\nexpect pref PrevLevel absent\n");
    EXPECT_EQ(store.status, 0) << store.err;
}

// A returning player (levels 1 to 18 done, 19 unlocked, the Red Spider bought): the launch goes
// from the splash (through the opening cut scene when it has not played) to the main menu, and the autoplay chooses the hero and level 19 through the
// menu's buttons, plays 19 and 20 and ends at the menu. A stored hero that is not owned, or
// outside 0..4, gives way to the owned one nearest below it, said in one line, and is chosen in
// the character selection (the store then holds it).
TEST_F(Autoplay, AReturningPlayerGoesThroughTheMainMenuIntoTheHighestUnlockedLevel) {
    struct Case {
        const char* name;
        const char* stored;   // "SelectedPlayer" before the launch
        const char* args;     // besides the store and the seed
        const char* note;     // the one line on stderr, "" for none
        const char* seen;     // "MainCutScene": 1 once the opening cut scene has played, else absent
    };
    const Case cases[] = {
        {"the chosen hero, owned, through the opening cut scene", "2", "", "", nullptr},
        {"the chosen hero, owned, the opening cut scene seen", "2", "", "", "1"},
        {"the chosen hero, owned, starting in the menu", "2", "--scene MainMenu", "", nullptr},
        {"a hero not owned", "4", "",
         "herorescue: autoplay: the stored hero SelectedPlayer 4 is not owned; choosing hero 2\n", "1"},
        {"a hero out of range", "7", "",
         "herorescue: autoplay: the stored hero SelectedPlayer 7 is outside 0..4; choosing hero 2\n", nullptr},
    };
    const std::map<int, int> rewards = Rewards(kAssets);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(Store() + suffix);
        std::string done;
        for (int level = 1; level <= 18; ++level) done += "set pref " + std::to_string(level) + "_Star_ 3\n";
        ASSERT_EQ(OnStore("set pref FirstTimePlay 1\nset pref TotalLevelsUnlock 19\nset pref PrevLevel 18\n"
                          "set pref TotalStars 1000\nset pref BuyPlayer_3 3\nset pref SelectedPlayer " +
                          std::string(c.stored) + "\n" + (c.seen ? "set pref MainCutScene " + std::string(c.seen) + "\n" : "") +
                          done + "quit\n")
                      .status,
                  0);
        Outcome o = Play(c.args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.err, c.note);
        const std::vector<Line> lines = ReadLines(o.out);
        ASSERT_EQ(lines.size(), 2u) << o.out;
        int credited = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].level, 19 + static_cast<int>(i)) << o.out;
            EXPECT_EQ(lines[i].coins, rewards.at(lines[i].level)) << o.out;
            EXPECT_EQ(lines[i].tries, 1) << o.out;
            credited += lines[i].coins;
        }
        Outcome store = OnStore("expect pref SelectedPlayer 2\nexpect pref PrevLevel 20\nexpect pref TotalStars " +
                                std::to_string(1000 + credited) + "\n");
        EXPECT_EQ(store.status, 0) << store.err;
    }
}

}  // namespace
