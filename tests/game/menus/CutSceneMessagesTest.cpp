/*
 * Checks that a single cutscene call switches one object on and another off, and that a missing
 * object is logged without holding back the other.
 */
#include "game/menus/CutSceneMessages.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {
namespace {

class CutSceneMessagesTest : public ::testing::Test {
protected:
    // The objects start in the opposite of their final states, enemies inactive and figure active,
    // so both checks need a real change.
    CutSceneMessagesTest() {
        enemies = &world.CreateObject("enemieEnable");
        enemies->SetActive(false);
        figure = &world.CreateObject("hulkDisable");
        messages = world.CreateObject("lastCutScene").AddComponent<CutSceneMessages>();
        messages->enemieEnable = engine::HandleOf(enemies);
        messages->hulkDisable = engine::HandleOf(figure);
    }
    engine::ScopedLogCapture log;
    engine::World world;
    engine::GameObject* enemies = nullptr;
    engine::GameObject* figure = nullptr;
    CutSceneMessages* messages = nullptr;
};

TEST_F(CutSceneMessagesTest, EnableEnemiesBringsTheEnemiesInAndTakesTheFigureOut) {
    messages->EnableEnemies();
    EXPECT_TRUE(enemies->activeSelf());
    EXPECT_FALSE(figure->activeSelf());
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(CutSceneMessagesTest, AnUnsetObjectIsLoggedAndTheOtherStillChanges) {
    messages->enemieEnable.Reset();
    messages->EnableEnemies();
    EXPECT_FALSE(figure->activeSelf());
    EXPECT_EQ(log.Count("CutSceneMessages on lastCutScene: enemieEnable is not set"), 1);

    messages->enemieEnable = engine::HandleOf(enemies);
    // A handle whose object was destroyed counts as unset, just like one that was reset. The tick
    // completes the destruction before the call.
    world.Destroy(*figure);
    world.Tick(0);
    messages->EnableEnemies();
    EXPECT_TRUE(enemies->activeSelf());
    EXPECT_EQ(log.Count("hulkDisable is not set"), 1);
}

}  // namespace
}  // namespace game
