// A copy of the packaged content grown by one level and one hero, as a content author adds them:
// level 21 (level 4's mission again, with a reward of its own) at the end of levels.json, and a
// sixth hero, "Blue_Robot", at the end of heroes.json with its vehicle in vehicles.json. The
// hero has no model file: its primitive parts are all there is of it, in its own two materials.
#pragma once

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

namespace hrtest {

inline constexpr int kGrownLevel = 21;
inline constexpr int kGrownLevelReward = 777;
inline constexpr int kGrownHero = 5;
inline constexpr int kGrownHeroPrice = 900;

inline nlohmann::json ReadJsonFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str());
}

inline void WriteJsonFile(const std::filesystem::path& file, const nlohmann::json& doc) {
    std::ofstream(file) << doc.dump(1);
}

// Copies `assets` to `to` and grows the copy's gameplay documents.
inline void WriteGrownContent(const std::filesystem::path& assets, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::copy(assets, to, fs::copy_options::recursive);
    const fs::path gameplay = to / "gameplay";

    nlohmann::json levels = ReadJsonFile(gameplay / "levels.json");
    nlohmann::json level = levels["levels"][3];
    level["level"] = kGrownLevel;
    level["rewardCash"] = kGrownLevelReward;
    levels["levels"].push_back(level);
    WriteJsonFile(gameplay / "levels.json", levels);

    nlohmann::json heroes = ReadJsonFile(gameplay / "heroes.json");
    nlohmann::json hero = heroes["heroes"][1];
    hero["index"] = kGrownHero;
    hero["name"] = "Blue_Robot";
    hero["displayName"] = "Blue Robot";
    hero["price"] = kGrownHeroPrice;
    hero["flySpeed"] = 9;
    hero["materials"] = nlohmann::json::parse(
        R"([{"name": "BluePlating", "color": [0.1, 0.3, 0.85, 1]}, {"name": "BlueRobotWhite", "color": [0.95, 0.95, 0.97, 1]}])");
    hero["render"].erase("model");
    heroes["heroes"].push_back(hero);
    WriteJsonFile(gameplay / "heroes.json", heroes);

    nlohmann::json vehicles = ReadJsonFile(gameplay / "vehicles.json");
    nlohmann::json vehicle = vehicles["vehicles"][1];
    vehicle["index"] = kGrownHero;
    vehicles["vehicles"].push_back(vehicle);
    WriteJsonFile(gameplay / "vehicles.json", vehicles);
}

}  // namespace hrtest
