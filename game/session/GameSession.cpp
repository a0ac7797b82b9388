/*
 * Finds or creates the one session of a world, and hands out the numbers that Shared uses as list
 * indexes. Install goes through Of, so on a world that already has a session it only overwrites
 * the two counts.
 */
#include "game/session/GameSession.h"

#include <atomic>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {

std::size_t GameSession::NextTypeId() {
    // One counter for the whole process; being atomic, it gives two types first used on different
    // threads different numbers.
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1);
}

GameSession& GameSession::Of(engine::World& world) {
    if (GameSession* session = world.GetSystem<GameSession>()) return *session;
    return world.AddSystem<GameSession>();
}

GameSession& GameSession::Install(engine::World& world, int levelCount, int heroCount) {
    GameSession& session = Of(world);
    if (levelCount < 1) {
        engine::Log::Error("GameSession: " + std::to_string(levelCount) + " levels in the content; " +
                           std::to_string(kDefaultLevelCount) + " assumed");
        levelCount = kDefaultLevelCount;
    }
    if (heroCount < 1) {
        engine::Log::Error("GameSession: " + std::to_string(heroCount) + " heroes in the content; " +
                           std::to_string(kDefaultHeroCount) + " assumed");
        heroCount = kDefaultHeroCount;
    }
    session.levelCount_ = levelCount;
    session.heroCount_ = heroCount;
    return session;
}

}  // namespace game
