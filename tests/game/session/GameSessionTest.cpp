// The per-run session: one per world, installed by the host with the content's counts, and
// what it keeps across scene loads.
#include "game/session/GameSession.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {
namespace {

// No session is installed here: Of makes one with the defaults at first use and then returns the
// same object for that world.
TEST(GameSession, EachWorldHasItsOwnAndAWorldWithoutOneGetsTheDefaults) {
    engine::World first;
    GameSession::Of(first).selectedLevel = 7;
    GameSession::Of(first).completeCheck = true;
    EXPECT_EQ(&GameSession::Of(first), &GameSession::Of(first));

    engine::World second;
    const GameSession& fresh = GameSession::Of(second);
    EXPECT_EQ(fresh.selectedLevel, 0);
    EXPECT_FALSE(fresh.completeCheck);
    EXPECT_FALSE(fresh.timerStart);
    EXPECT_EQ(fresh.totalDropNo, 0);
    EXPECT_FALSE(fresh.isSkipTrue);
    EXPECT_EQ(fresh.levelCount(), GameSession::kDefaultLevelCount);
    EXPECT_EQ(fresh.heroCount(), GameSession::kDefaultHeroCount);
    // Read again after the second session exists, to show that making it left the first one alone.
    EXPECT_EQ(GameSession::Of(first).selectedLevel, 7);
}

// The session hangs on the world, not on a scene, so replacing scene A with B keeps the level
// chosen in between.
TEST(GameSession, TheSelectedLevelOutlivesASceneLoad) {
    engine::World world;
    world.RegisterScene("A", [](engine::World& w) { w.CreateObject("a"); });
    world.RegisterScene("B", [](engine::World& w) { w.CreateObject("b"); });
    ASSERT_TRUE(world.LoadSceneNow("A"));
    GameSession::Of(world).selectedLevel = 4;
    ASSERT_TRUE(world.LoadSceneNow("B"));
    EXPECT_EQ(GameSession::Of(world).selectedLevel, 4);
}

TEST(GameSession, LevelsAreNumberedFromOneToTheContentsCount) {
    // A count below 1 is replaced by its default, 20 levels or 5 heroes, and logged once per bad
    // count: {-1, 0} gives 20 and 5 with two errors.
    struct Case {
        int levels, heroes;
        int expectLevels, expectHeroes;
        int errors;
    } cases[] = {{21, 6, 21, 6, 0}, {1, 1, 1, 1, 0}, {0, 5, 20, 5, 1}, {20, -2, 20, 5, 1}, {-1, 0, 20, 5, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.levels) + " levels, " + std::to_string(c.heroes) + " heroes");
        // A new capture for each case, so the count covers this Install alone.
        engine::ScopedLogCapture log;
        engine::World world;
        const GameSession& s = GameSession::Install(world, c.levels, c.heroes);
        EXPECT_EQ(s.levelCount(), c.expectLevels);
        EXPECT_EQ(s.heroCount(), c.expectHeroes);
        EXPECT_EQ(log.Count("GameSession: "), c.errors);
        EXPECT_FALSE(s.IsLevel(0));
        EXPECT_TRUE(s.IsLevel(1));
        EXPECT_TRUE(s.IsLevel(c.expectLevels));
        EXPECT_FALSE(s.IsLevel(c.expectLevels + 1));
        EXPECT_EQ(s.ClampLevel(-5), 1);
        // Clamping ends at the count in use: with 21 levels, 30 becomes 21.
        EXPECT_EQ(s.ClampLevel(c.expectLevels + 9), c.expectLevels);
    }
}

// Shared creates the value on first request, and later requests return that same object, so the 3
// written here is still there.
TEST(GameSession, ASharedValueIsMadeOncePerWorld) {
    struct Counter {
        int value = 0;
    };
    engine::World one, two;
    GameSession::Of(one).Shared<Counter>().value = 3;
    EXPECT_EQ(GameSession::Of(one).Shared<Counter>().value, 3);
    EXPECT_EQ(&GameSession::Of(one).Shared<Counter>(), &GameSession::Of(one).Shared<Counter>());
    EXPECT_EQ(GameSession::Of(two).Shared<Counter>().value, 0) << "another world, another value";
}

}  // namespace
}  // namespace game
