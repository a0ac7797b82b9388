#include "game/menus/StartCutScene.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"

namespace game {
namespace {

using engine::PlayerPrefs;

// An opening cut-scene scene holding the component beside a main menu to pass on to.
class StartCutSceneTest : public ::testing::Test {
protected:
    StartCutSceneTest() {
        world.RegisterScene(1, "MainMenu", [](engine::World& w) { w.CreateObject("menu"); });
        world.RegisterScene("OpeningCutScene", [](engine::World& w) {
            w.CreateObject("cutScene").AddComponent<StartCutScene>();
        });
    }
    // Loads the cut-scene scene and runs its first frame.
    void Visit() {
        ASSERT_TRUE(world.LoadSceneNow("OpeningCutScene"));
        world.Tick(0);
    }
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
};

TEST_F(StartCutSceneTest, TheFirstVisitPlaysAndMarksItTheSecondPassesStraightOnToTheMainMenu) {
    Visit();
    EXPECT_EQ(world.activeSceneName(), "OpeningCutScene");
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -1), 1);
    for (int i = 0; i < 600; ++i) world.Tick(1.0 / 60);
    EXPECT_EQ(world.activeSceneName(), "OpeningCutScene") << "the first showing is left to the scene's content";

    Visit();
    EXPECT_EQ(world.activeSceneName(), "MainMenu") << "loaded at the end of the first frame";
    EXPECT_EQ(world.FindAllByName("menu").size(), 1u);
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -1), 1);
}

struct StoredCase {
    const char* name;
    std::optional<int> stored;
    const char* sceneAfter;
    int storedAfter;
    friend void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }
};

class StartCutSceneStored : public StartCutSceneTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StartCutSceneStored, AnyValueButZeroPassesOnAndIsLeftAsItIs) {
    const StoredCase& c = GetParam();
    if (c.stored) PlayerPrefs::SetInt("MainCutScene", *c.stored);
    Visit();
    EXPECT_EQ(world.activeSceneName(), c.sceneAfter);
    EXPECT_EQ(PlayerPrefs::GetInt("MainCutScene", -100), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartCutSceneStored,
                         ::testing::Values(StoredCase{"Absent", std::nullopt, "OpeningCutScene", 1},
                                           StoredCase{"Zero", 0, "OpeningCutScene", 1},
                                           StoredCase{"One", 1, "MainMenu", 1}, StoredCase{"Other", 5, "MainMenu", 5},
                                           StoredCase{"Negative", -3, "MainMenu", -3}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace game
