// The game grows with its content: a copy of the packaged assets with a 21st level and a sixth
// hero (tests/support/GrownContent.h) is played by the game binary as a player would, from the
// menu's generated buttons and cards to level 21's completion with the new hero, and `--level`
// takes its range from the same content.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/apps/herorescue/GameBinary.h"
#include "tests/support/GrownContent.h"
#include "tests/support/TestSupport.h"
#include "tools/standin_server/StandInServer.h"

namespace {

namespace fs = std::filesystem;

class ContentGrowth : public ::testing::Test {
protected:
    void SetUp() override {
        hrtest::WriteGrownContent(fs::path(HR_SOURCE_DIR) / "assets", assets_);
        // No cross-promotion on the server: no promoted app's interstitial covers the screens.
        fs::remove_all(assets_ / "server" / "CrossPromotion");
        herorescue::server::StandInServerOptions options;
        options.root = assets_ / "server";
        server_ = std::make_unique<herorescue::server::StandInServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }

    hrtest::Outcome Play(const std::string& script, const std::string& args = "") {
        hrtest::WriteFile(dir_ / "s.txt", script);
        return hrtest::RunGame("--headless --seed 1 --script " + (dir_ / "s.txt").string() + " --server " +
                                   server_->BaseUrl() + " " + args,
                               dir_.path(), "HERORESCUE_ASSETS=" + assets_.string());
    }

    hrtest::TempDir dir_{"hr-grown"};
    fs::path assets_ = dir_ / "assets";
    std::unique_ptr<herorescue::server::StandInServer> server_;
};

TEST_F(ContentGrowth, TheSixthHeroIsBoughtChosenAndPlaysTheTwentyFirstLevelFromTheMenu) {
    const hrtest::Outcome o = Play(R"(analytics ready
ad interstitial none
set pref FirstTimePlay 1
set pref MainCutScene 1
set pref TotalStars 900
set pref TotalLevelsUnlock 21
run 4.9
wait scene MainMenu 0.2
wait active mainMenuPanel 1.5
tap playerSelection_Panel
wait active playerSelectionPanel 1.5
# Six cards, the sixth the new hero's with its price from heroes.json.
tap nextButton
tap nextButton
tap nextButton
tap nextButton
expect active pages[4]
tap nextButton
expect active pages[5]
expect inactive pages[4]
expect text pages[5] Blue Robot  -  900 coins
expect active superHeroesList[5]
expect active vehiclesList[5]
expect active buyBtn
tap buyBtn
expect pref BuyPlayer_6 6
expect pref TotalStars 0
expect event Blue_Robot_Buy
expect active selectBtn
tap selectBtn
expect pref SelectedPlayer 5
expect active startBtn
# Twenty-one level buttons, all open: the last glows.
tap startBtn
wait active levelSelection_Panel 1.5
expect event Blue_Robot_Selected
# The level screen opens with the interstitial's countdown (no ad, nor a cross-promotion one).
wait inactive adsLoadingPanel 3
expect active levelsList[20]
expect inactive lockimages[20]
expect active glow[20]
tap levelsList[20]
expect pref LevelNo 21
tap PlayBtnClick
expect event Level_21_Play
wait scene GamePlay 12
frames 1
# Level 21 built with the new hero, its primitive figure in its own materials, played through.
expect active LevelList[20]
wait active okBtn 15
tap okBtn
expect active players[5]
goto pickup
goto drop
wait active completepanel 40
expect pref TotalStars 777
expect pref PrevLevel 21
expect pref TotalLevelsUnlock 21
expect event Level_21_Complete
# Only the cross-promotion's requests fail (the server has nothing for them).
expect no-error-except CrossPromotionServerController
)");
    EXPECT_EQ(o.status, 0) << o.out << o.err;
}

TEST_F(ContentGrowth, LevelTakesItsRangeFromTheContent) {
    // Level 21 of the grown content is built; level 22 is no level of it (exit 2, one line).
    const hrtest::Outcome built = Play("expect active LevelList[20]\nexpect inactive LevelList[19]\n",
                                       "--scene GamePlay --level 21");
    EXPECT_EQ(built.status, 0) << built.out << built.err;
    const hrtest::Outcome refused = Play("run 1\n", "--scene GamePlay --level 22");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--level: expected a level number from 1 to 21, got \"22\""), std::string::npos)
        << refused.err;
    const hrtest::Outcome help = hrtest::RunGame("--help", dir_.path(), "HERORESCUE_ASSETS=" + assets_.string());
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("build level N (1..21)"), std::string::npos) << help.out;
}

}  // namespace
