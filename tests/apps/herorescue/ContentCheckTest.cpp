// The completability check of the gameplay content runs in the game as shipped (this build has
// asserts off): a content folder with a level no player can complete gives its line at launch,
// once, and the game goes on.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/apps/herorescue/GameBinary.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(ContentCheck, AnImpossibleLevelIsOneLineAtLaunch) {
    hrtest::TempDir dir("hr-content-check");
    const fs::path assets = dir / "assets";
    fs::copy(fs::path(HR_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
    auto levels = nlohmann::json::parse(hrtest::ReadFile(assets / "gameplay/levels.json"));
    for (auto& level : levels["levels"])
        if (level["level"] == 9) level["pickUp"]["position"] = {-40, 5, -44};  // inside the police station
    hrtest::WriteFile(assets / "gameplay/levels.json", levels.dump());
    hrtest::WriteFile(dir / "s.txt", "run 7\nexpect scene GamePlay\n");

    const hrtest::Outcome o =
        hrtest::RunGame("--headless --script " + (dir / "s.txt").string() + " --log " + (dir / "log.txt").string(),
                        dir.path(), "HERORESCUE_ASSETS=" + assets.string());
    EXPECT_EQ(o.status, 0) << o.err;
    const std::string log = hrtest::ReadFile(dir / "log.txt");
    const std::string line =
        "[error] Content levels.json: level 9: pickUp: inside building \"PoliceStation\"; the hero cannot fly there\n";
    const auto at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged twice";
    EXPECT_EQ(log.find("[error] Content "), at) << "the only content line";
}

}  // namespace
