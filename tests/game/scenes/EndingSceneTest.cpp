// The ending as its builder makes it from content: the five heroes standing together, the
// camera on its path, the credits from the content rolling, the skip button, the main menu at
// the end; and content that is missing or bad.
#include "game/scenes/EndingScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/SceneNames.h"
#include "game/scenes/UiBuilder.h"
#include "tests/game/scenes/StorySceneTest.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;

// Launches the Ending scene from an assets folder, steps it through simulated time and checks the
// objects, the log and the active scene. Two tests use the real assets: one lets the scene run its
// 20 seconds, the other leaves early by the button. The parameterized test spoils one place in a
// copy of Ending.json and expects a single error line and the menu all the same. The scene has to
// be launched before objects are looked up or time is run.
const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";
constexpr double kFrame = hrtest::kStoryFrame;

class EndingSceneTest : public hrtest::StorySceneTest {
protected:
    // Takes the folder as a parameter so that the real content and a spoiled copy go through the
    // same launch.
    void Launch(const fs::path& assets) { LaunchScene(kSceneNameEnding, BuildEnding, assets); }
};

TEST_F(EndingSceneTest, TheHeroesStandTogetherTheCreditsRollAndTheMenuLoadsAtTheEnd) {
    engine::ScopedLogCapture log;
    Launch(kAssets);
    // Checked before time is run, so this covers what the launch logged. The capture is created
    // ahead of Launch for the same reason.
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    const auto content = LoadContent(kAssets / "scenes" / "Ending.json");
    ASSERT_TRUE(content);
    const auto& poses = (*content)["heroes"];
    // An assertion rather than an expectation, because the loop below indexes poses 0 to 4.
    ASSERT_EQ(poses.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        GameObject* hero = Find("players[" + std::to_string(i) + "]");
        ASSERT_NE(hero, nullptr) << i;
        EXPECT_TRUE(hero->activeInHierarchy()) << i;
        // Only x and z are compared with the content; the height is left out.
        const engine::Vec3 p = hero->transform().position();
        EXPECT_NEAR(p.x, poses[i]["position"][0].get<float>(), 1e-4) << i;
        EXPECT_NEAR(p.z, poses[i]["position"][2].get<float>(), 1e-4) << i;
    }
    // The credits are the content's lines, rolling up from below.
    auto* credits = Find("credits")->GetComponent<engine::Text>();
    std::string lines;
    // The break goes in front of a line once there is text already, so "A" and "B" give "A\nB"
    // with nothing trailing.
    for (const auto& line : (*content)["credits"]["lines"]) lines += (lines.empty() ? "" : "\n") + line.get<std::string>();
    EXPECT_EQ(credits->text, lines);
    auto* rect = Find("credits")->GetComponent<engine::RectTransform>();
    const float start = rect->anchoredPosition.y;
    GameObject* camera = Find("Main Camera");
    const engine::Vec3 early = camera->transform().position();
    RunUntil(6);
    EXPECT_GT(rect->anchoredPosition.y, start + 100);
    EXPECT_GT(engine::Vec3::Distance(early, camera->transform().position()), 10.0f);
    // The two runs bracket the end: one frame before 20 seconds the ending is still active, two
    // frames after it the menu is.
    RunUntil(20 - kFrame);
    EXPECT_EQ(world.activeSceneName(), kSceneNameEnding);
    RunUntil(20 + 2 * kFrame);
    EXPECT_TRUE(InMenu());
}

TEST_F(EndingSceneTest, TheSkipButtonLoadsTheMenuAtOnce) {
    Launch(kAssets);
    RunUntil(2);
    // Clicked at 2 seconds, so the scene's own end at 20 cannot be what brings the menu one frame
    // later.
    ASSERT_TRUE(Find("endingSkipBtn")->GetComponent<engine::Button>()->Click());
    RunUntil(2 + kFrame);
    EXPECT_TRUE(InMenu());
}

struct BadCase {
    const char* name;
    std::string replace, with;  // in the game's own Ending.json
    const char* said;           // in the one error line about it
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in its
    // messages instead of the bytes of the struct.
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class EndingSceneBadContent : public EndingSceneTest, public ::testing::WithParamInterface<BadCase> {
protected:
    fs::path AssetsWith(const BadCase& c) {
        fs::copy(kAssets / "gameplay", dir / "gameplay", fs::copy_options::recursive);
        fs::create_directories(dir / "scenes");
        std::string text = hrtest::ReadFile(kAssets / "scenes" / "Ending.json");
        const auto at = text.find(c.replace);
        EXPECT_NE(at, std::string::npos) << c.replace;
        // Only the first match is changed. The guard matters because EXPECT_NE lets the function
        // go on, and replace throws std::out_of_range when given npos.
        if (at != std::string::npos) text.replace(at, c.replace.size(), c.with);
        hrtest::WriteFile(dir / "scenes" / "Ending.json", text);
        return dir.path();
    }
    // A member, not a local of AssetsWith, so the folder outlasts that call and is there while the
    // scene loads.
    hrtest::TempDir dir{"hr-ending"};
};

TEST_P(EndingSceneBadContent, IsSaidOnceAndTheEndingStillEndsInTheMainMenu) {
    const BadCase& c = GetParam();
    engine::ScopedLogCapture log;
    Launch(AssetsWith(c));
    RunUntil(20 + 2 * kFrame);
    EXPECT_TRUE(InMenu());
    int errors = 0;
    for (const auto& line : log.lines()) errors += line.level == engine::LogLevel::Error;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.said)) << c.said;
    // Together with the check above, a count of 1 means the expected line is the only error.
    EXPECT_EQ(errors, 1) << "one line for one fault";
}

// NoCredits renames the key, which leaves valid JSON without a "credits" section. The lambda turns
// each name into part of the test's name, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, EndingSceneBadContent,
    ::testing::Values(BadCase{"NoCredits", "\"credits\": {", "\"credit\": {", "credits: missing"},
                      BadCase{"HeroPositionNotNumbers", "[135.6, 0, 20]", "[\"far\", 0, 20]", "heroes[0].position"},
                      BadCase{"HeroPoseNotAnObject", R"({"position": [135.6, 0, 20], "rotation": [0, 90, 0]})", "7",
                              "heroes[0]: expected a pose"},
                      BadCase{"SkipWithoutItsButton", "\"button\": {},", "", "endingSkipBtn: no button"},
                      BadCase{"CreditLineNotText", "\"THE TOWN IS SAFE\"", "7", "credits.lines[0]"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace game
