// The ending's component: the credits roll evenly over its length in real time, the main menu
// loads at the end or at once from the skip button, and only once.
#include "game/menus/EndingCredits.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/SceneNames.h"

namespace game {
namespace {

constexpr double kFrame = 1.0 / 60;

class EndingCreditsTest : public ::testing::Test {
protected:
    EndingCreditsTest() {
        world.RegisterScene(kSceneMainMenu, kSceneNameMainMenu, [](engine::World& w) { w.CreateObject("menu"); });
        // Runs inside LoadSceneNow below, so ending is set before the constructor returns;
        // capturing this is what lets the scene builder hand the component to the tests.
        world.RegisterScene(kSceneNameEnding, [this](engine::World& w) {
            ending = w.CreateObject("EndingCredits").AddComponent<EndingCredits>();
            ending->length = 10;
            ending->endingSkipBtn = engine::HandleOf(&w.CreateObject("endingSkipBtn"));
            engine::GameObject& canvas = w.CreateObject("canvas");
            canvas.AddComponent<engine::Canvas>();
            auto* rect = w.CreateObject("credits", &canvas.transform()).AddComponent<engine::RectTransform>();
            ending->credits = engine::HandleOf(rect);
            ending->creditsFrom = -1000;
            ending->creditsTo = 500;
        });
        // An EXPECT, since gtest's ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(world.LoadSceneNow(kSceneNameEnding));
        // A frame of no length lets the component start while the credits still stand at
        // creditsFrom.
        world.Tick(0);
    }
    void Run(double seconds) {
        // The 1e-9 absorbs the rounding of the summed frames, so 5 s is 300 frames and not 301.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) world.Tick(kFrame);
    }
    bool InMenu() const { return world.activeSceneName() == kSceneNameMainMenu; }

    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    EndingCredits* ending = nullptr;
};

TEST_F(EndingCreditsTest, TheCreditsRollEvenlyInRealTimeAndTheMenuLoadsAtTheEndOnce) {
    world.time().timeScale = 0;  // real time: a frozen game does not hold the ending
    EXPECT_FLOAT_EQ(ending->credits->anchoredPosition.y, -1000);
    Run(5);
    // Halfway through 10 s: -1000 + 1500 / 2 = -250. The roll covers 150 units a second, so the
    // tolerance is one frame's travel plus 1.
    EXPECT_NEAR(ending->credits->anchoredPosition.y, -250, 150 * kFrame + 1);
    const int loads = world.sceneLoadCount();
    // This reaches frame 598 of 600, where an even roll stands at 495, within the 6 units allowed
    // around 500.
    Run(5 - 2 * kFrame);
    EXPECT_FALSE(InMenu());
    EXPECT_NEAR(ending->credits->anchoredPosition.y, 500, 300 * kFrame + 1);
    // Frame 601, one past the end.
    Run(3 * kFrame);
    EXPECT_TRUE(InMenu());
    EXPECT_EQ(world.sceneLoadCount(), loads + 1);
}

TEST_F(EndingCreditsTest, TheSkipLoadsTheMenuAtOnceAndOnlyOnce) {
    Run(2);
    const int loads = world.sceneLoadCount();
    // Both calls fall between two ticks, like a double tap within one frame.
    ending->SkipEnding();
    ending->SkipEnding();
    EXPECT_FALSE(ending->endingSkipBtn->activeSelf());
    world.Tick(kFrame);
    EXPECT_TRUE(InMenu());
    EXPECT_EQ(world.sceneLoadCount(), loads + 1);
    EXPECT_EQ(world.FindAllByName("menu").size(), 1u);
}

}  // namespace
}  // namespace game
