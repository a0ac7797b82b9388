// Documents nested far too deep, through the ways JSON reaches the game at launch: the
// configuration from the stand-in server, the packaged configuration, the settings, the
// gameplay, scene, sound and daily-prize content (the cross-promotion document, which arrives
// while frames run, has its case beside the controller's other hostile documents). Each is a few hundred kilobytes
// of `[[[…]]]` (the size the server's 256 KiB cap lets through); each gives one error line and
// its feature's fallback, and the game runs on.
#include <gtest/gtest.h>

#include "tests/apps/herorescue/GameBinary.h"
#include "tests/support/TestSupport.h"
#include "tools/standin_server/StandInServer.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// `open` + n opening brackets + n closing ones + `close`.
std::string Deep(const std::string& open, int levels, const std::string& close) {
    return open + std::string(levels, '[') + std::string(levels, ']') + close;
}

struct DeepCase {
    const char* name;
    const char* file;  // under assets/ ("server/…" for the server's content folder)
    std::string text;
    const char* line;  // the error line (a part of it) the run must log
    const char* setup = "";  // script lines before the run
};

void PrintTo(const DeepCase& c, std::ostream* out) { *out << c.name; }

class DeepJson : public ::testing::TestWithParam<DeepCase> {
protected:
    void SetUp() override {
        fs::copy(fs::path(HR_SOURCE_DIR) / "assets", assets_, fs::copy_options::recursive);
        // No configuration on the server: the game falls back to the packaged copy.
        if (std::string(GetParam().file) == "AnalyticsData.json")
            fs::remove(assets_ / "server/OrinAnalytics/com.orin.herorescue.json");
        hrtest::WriteFile(assets_ / GetParam().file, GetParam().text);
        herorescue::server::StandInServerOptions options;
        options.root = assets_ / "server";
        server_ = std::make_unique<herorescue::server::StandInServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }

    hrtest::Outcome Play(const std::string& script) {
        hrtest::WriteFile(dir_ / "s.txt", script);
        return hrtest::RunGame("--headless --seed 1 --script " + (dir_ / "s.txt").string() + " --server " +
                                   server_->BaseUrl(),
                               dir_.path(), "HERORESCUE_ASSETS=" + assets_.string());
    }

    hrtest::TempDir dir_{"hr-deep"};
    fs::path assets_ = dir_ / "assets";
    std::unique_ptr<herorescue::server::StandInServer> server_;
};

TEST_P(DeepJson, OneErrorLineAndTheGameGoesOn) {
    // The splash, then the first-launch level (or the menu, for a returning player).
    const hrtest::Outcome o = Play(std::string(GetParam().setup) + "run 7\nexpect log " + GetParam().line + "\n");
    EXPECT_EQ(o.status, 0) << o.err;
}

constexpr int kLevels = 100000;

INSTANTIATE_TEST_SUITE_P(
    EveryEntryPoint, DeepJson,
    ::testing::Values(
        DeepCase{"Configuration", "server/OrinAnalytics/com.orin.herorescue.json",
                 Deep("{\"AnalyticsEnabled\":true,\"x\":", kLevels, "}"),
                 "Error in json response format: nested deeper than 64 levels"},
        DeepCase{"PackagedConfiguration", "AnalyticsData.json", Deep("", kLevels, ""),
                 "Error in json response format: nested deeper than 64 levels"},
        DeepCase{"Levels", "gameplay/levels.json", Deep("{\"levels\":", kLevels, "}"),
                 "Content levels.json: nested deeper than 64 levels; nothing of it is used"},
        DeepCase{"Town", "gameplay/town.json", Deep("", kLevels, ""),
                 "Content town.json: nested deeper than 64 levels; nothing of it is used"},
        DeepCase{"SceneContent", "scenes/Splash.json", Deep("{\"objects\":", kLevels, "}"),
                 "scenes/Splash.json: nested deeper than 64 levels"},
        DeepCase{"SoundRecipes", "audio/clips.json", Deep("{\"clips\":", kLevels, "}"),
                 "clips.json is nested deeper than 64 levels; every clip is a short beep"},
        DeepCase{"DailyPrizes", "daily_rewards.json", Deep("{\"prizes\":", kLevels, "}"),
                 "daily_rewards.json: nested deeper than 64 levels; no daily prizes",
                 // A returning player who saw the opening: the menu, which reads the prizes.
                 "set pref FirstTimePlay 1\nset pref MainCutScene 1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The settings, the runner's own input: refused at start with exit status 2 and one line.
TEST(DeepJsonSettings, RefusedAtStartWithOneLine) {
    hrtest::TempDir dir("hr-deep");
    hrtest::WriteFile(dir / "settings.json", Deep("{\"packageIdentifier\":", kLevels, "}"));
    hrtest::WriteFile(dir / "s.txt", "run 1\n");
    const hrtest::Outcome o = hrtest::RunGame(
        "--headless --settings " + (dir / "settings.json").string() + " --script " + (dir / "s.txt").string(), dir.path());
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err, "herorescue: settings: nested deeper than 64 levels (" + (dir / "settings.json").string() + ")\n");
}

}  // namespace
