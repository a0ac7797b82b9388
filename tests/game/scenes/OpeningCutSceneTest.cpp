// The opening cut-scene scene as its builder makes it from content: the story the first
// showing plays (the chosen hero cast, the camera on its path, the conversation typed with a
// camera per speaker, the main menu at the end), the straight pass on a later visit, and
// content that is missing or bad.
#include "game/scenes/OpeningCutScene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/SceneNames.h"
#include "game/menus/DialogSystem.h"
#include "platform/camera_rig/CameraRig.h"
#include "tests/game/scenes/StorySceneTest.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::PlayerPrefs;

const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";
constexpr double kFrame = hrtest::kStoryFrame;

class OpeningCutSceneTest : public hrtest::StorySceneTest {
protected:
    void Launch(const fs::path& assets) { LaunchScene(kSceneNameOpeningCutScene, BuildOpeningCutScene, assets); }
};

TEST_F(OpeningCutSceneTest, TheFirstShowingCastsTheChosenHeroTalksAndEndsInTheMainMenu) {
    PlayerPrefs::SetInt("SelectedPlayer", 3);
    engine::ScopedLogCapture log;
    Launch(kAssets);
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -1), 1);
    EXPECT_EQ(world.activeSceneName(), kSceneNameOpeningCutScene);
    GameObject* camera = Find("Main Camera");
    GameObject* shot = Find("cutSceneShot");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(shot, nullptr);
    EXPECT_FALSE(Find("cutSceneHero")->activeSelf()) << "the hero flies in later";
    EXPECT_FALSE(Find("dialogPanel")->activeSelf());

    // The camera follows the shot over the town.
    RunUntil(0.1);
    const engine::Vec3 early = camera->transform().position();
    RunUntil(4);
    EXPECT_GT(engine::Vec3::Distance(early, camera->transform().position()), 20.0f);
    EXPECT_LT(engine::Vec3::Distance(shot->transform().position(), camera->transform().position()), 0.5f);
    EXPECT_TRUE(Find("girl")->activeInHierarchy());

    // The chosen hero is cast, and the rig's animator drives the hero's own skeleton.
    ASSERT_TRUE(Find("cutSceneHero")->activeSelf());
    const GameContent content = LoadGameContent(kAssets / "gameplay");
    for (int i = 0; i < content.HeroCount(); ++i)
        EXPECT_EQ(Find(("players[" + std::to_string(i) + "]").c_str())->activeSelf(), i == 3) << i;
    EXPECT_EQ(Find("cutSceneHero")->GetComponent<engine::Animator>()->avatar.name, content.heroes[3].name);

    // The conversation opens at 7 s: a camera per speaker, the first line's speaker raised, the
    // line typed after the camera's move (0.8 s), 0.025 s a character.
    RunUntil(7 - kFrame);
    EXPECT_FALSE(Find("dialogPanel")->activeSelf());
    RunUntil(7.1);
    ASSERT_TRUE(Find("dialogPanel")->activeSelf());
    for (const char* vc : {"VC0", "VC1", "VC2"}) EXPECT_NE(Find(vc), nullptr) << vc;
    auto* brain = camera->GetComponent<platform::camera_rig::CameraBrain>();
    RunUntil(7.5);
    ASSERT_NE(brain->live(), nullptr);
    EXPECT_EQ(&brain->live()->gameObject(), Find("VC0"));
    const std::string first = "Help! My little brother is still in that car!";
    RunUntil(7.8 + 0.025 * 10 + kFrame);
    EXPECT_EQ(TextOf("nameText"), "Girl");
    EXPECT_LT(TextOf("dialogText").size(), first.size());
    EXPECT_EQ(first.rfind(TextOf("dialogText"), 0), 0u) << "typed from the start: " << TextOf("dialogText");
    RunUntil(7.8 + 0.025 * first.size() + 0.1);
    EXPECT_EQ(TextOf("dialogText"), first);

    // Next moves on at once: the hero's camera is raised and his line begins.
    ASSERT_TRUE(Find("NextButton")->GetComponent<engine::Button>()->Click());
    RunUntil(frames_ * kFrame + 0.8 + 0.2);
    EXPECT_EQ(TextOf("nameText"), "Hero");
    EXPECT_EQ(brain->live(), Find("VC1")->GetComponent<platform::camera_rig::VirtualCamera>());

    // The conversation closes at 18.5 s and the shot is live again; the menu loads at 22 s.
    RunUntil(18.6);
    EXPECT_FALSE(Find("dialogPanel")->activeSelf());
    EXPECT_EQ(brain->live(), shot->GetComponent<platform::camera_rig::VirtualCamera>());
    RunUntil(22 - kFrame);
    EXPECT_EQ(world.activeSceneName(), kSceneNameOpeningCutScene);
    RunUntil(22 + kFrame);
    EXPECT_TRUE(InMenu());
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -1), 1);
}

TEST_F(OpeningCutSceneTest, TheSkipButtonEndsTheStoryInTheMainMenuAtOnce) {
    Launch(kAssets);
    RunUntil(3);
    GameObject* skip = Find("storySkipBtn");
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(skip->activeInHierarchy());
    PlayerPrefs::DeleteKey("MainCutScene");
    ASSERT_TRUE(skip->GetComponent<engine::Button>()->Click());
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -1), 1);
    RunUntil(3 + kFrame);
    EXPECT_TRUE(InMenu());
}

TEST_F(OpeningCutSceneTest, ALaterVisitPassesStraightOnToTheMainMenu) {
    PlayerPrefs::SetInt("MainCutScene", 1);
    Launch(kAssets);
    EXPECT_TRUE(InMenu()) << "loaded at the end of the first frame";
    EXPECT_EQ(world.FindAllByName("menu").size(), 1u);
    EXPECT_EQ(Find("dialogPanel"), nullptr);
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -1), 1);
}

struct BadCase {
    const char* name;
    std::string content;   // the scene's document
    const char* said;      // in the one error line about it
    double endsAt;         // the story's length as taken
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class OpeningCutSceneBadContent : public OpeningCutSceneTest, public ::testing::WithParamInterface<BadCase> {
protected:
    // The game's content folder with this scene's document replaced.
    fs::path AssetsWith(const std::string& document) {
        fs::copy(kAssets / "gameplay", dir / "gameplay", fs::copy_options::recursive);
        fs::create_directories(dir / "scenes");
        hrtest::WriteFile(dir / "scenes" / "OpeningCutScene.json", document);
        return dir.path();
    }
    hrtest::TempDir dir{"hr-opening"};
};

// A well-formed story to break one piece of at a time.
std::string Story(const std::string& replace = "", const std::string& with = "") {
    std::string text = R"({"length": 6,
  "shot": {"keys": [{"time": 0, "position": [0, 50, -50], "rotation": [30, 0, 0]},
                    {"time": 6, "position": [0, 20, -20], "rotation": [30, 0, 0]}]},
  "hero": {"keys": [{"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]}]},
  "actors": [{"name": "girl", "keys": [{"time": 0, "position": [2, 0, 0], "rotation": [0, 0, 0]}]}],
  "props": ["BurningCarWest"],
  "activations": [{"object": "girl", "start": 0, "end": 6}],
  "dialogue": {"start": 1, "cameraMovementSpeed": 0.5, "speakers": ["hero", "girl"],
               "lines": [{"speaker": 1, "name": "Girl", "text": "Help!"}]},
  "ui": {"name": "dialogPanel", "children": [{"name": "nameText", "text": {}}, {"name": "dialogText", "text": {}},
                                             {"name": "NextButton", "image": {}, "button": {}}]},
  "skip": {"name": "storySkip", "children": [{"name": "storySkipBtn", "image": {}, "button": {}}]}})";
    if (!replace.empty()) {
        const auto at = text.find(replace);
        EXPECT_NE(at, std::string::npos) << replace;
        if (at != std::string::npos) text.replace(at, replace.size(), with);
    }
    return text;
}

TEST_P(OpeningCutSceneBadContent, IsSaidOnceAndTheStoryStillEndsInTheMainMenu) {
    const BadCase& c = GetParam();
    engine::ScopedLogCapture log;
    Launch(AssetsWith(c.content));
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -1), 1);
    RunUntil(c.endsAt - kFrame);
    EXPECT_EQ(world.activeSceneName(), kSceneNameOpeningCutScene);
    RunUntil(c.endsAt + kFrame);
    EXPECT_TRUE(InMenu());
    // Said once, at the build, and nothing else goes wrong while the story plays.
    int errors = 0;
    for (const auto& line : log.lines()) errors += line.level == engine::LogLevel::Error;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.said)) << c.said;
    EXPECT_EQ(errors, 1) << "one line for one fault";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OpeningCutSceneBadContent,
    ::testing::Values(
        BadCase{"UnknownProp", Story(R"("props": ["BurningCarWest"],)", R"("props": ["NoSuchProp"],)"), "props[0]: no prop", 6},
        BadCase{"LengthNotANumber", Story(R"("length": 6,)", R"("length": "long",)"), "length", kOpeningCutSceneLength},
        BadCase{"KeyPastTheEnd", Story(R"("time": 6, "position": [0, 20, -20])", R"("time": 60, "position": [0, 20, -20])"),
                "shot.keys[1].time", 6},
        BadCase{"KeyOutOfOrder", Story(R"({"time": 0, "position": [0, 50, -50], "rotation": [30, 0, 0]},
                    {"time": 6,)", R"({"time": 5, "position": [0, 50, -50], "rotation": [30, 0, 0]},
                    {"time": 1,)"),
                "shot.keys[1].time: before the key ahead", 6},
        BadCase{"UnknownFigure", Story(R"({"object": "girl")", R"({"object": "dragon")"), "activations[0].object", 6},
        BadCase{"SpeakerOutOfRange", Story(R"({"speaker": 1,)", R"({"speaker": 7,)"), "dialogue.lines[0]", 6},
        BadCase{"NoDialogue", Story(R"("dialogue": {"start": 1,)", R"("dialog": {"start": 1,)"), "dialogue: missing", 6},
        BadCase{"UiRootMisnamed", Story(R"({"name": "dialogPanel",)", R"({"name": "panel",)"), "not named \"dialogPanel\"", 6},
        BadCase{"LabelMissing", Story(R"({"name": "dialogText", "text": {}},)", ""), "dialogText", 6},
        BadCase{"NoSkip", Story(R"("skip": {"name": "storySkip")", R"("skipper": {"name": "storySkip")"), "skip: missing", 6},
        BadCase{"SkipWithoutItsButton", Story(R"({"name": "storySkipBtn", "image": {}, "button": {}})", R"({"name": "storySkipBtn"})"),
                "no button named \"storySkipBtn\"", 6},
        BadCase{"NotJson", "{ not json", "not valid JSON", kOpeningCutSceneLength}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace game
