// The per-run game session: what lives across scene loads in one world. The host adds it to the
// world before the first scene (GameSession::Install, with the level and hero counts read from
// the content); a world without one gets a default session on first use, so a test's fresh
// world is a fresh session and nothing needs resetting between tests.
//
// It holds the number of the level to play (`LevelController.SelectedLevel`), the mission's
// flags that connect the level, its cut scenes and its screens (`GameController_.completeCheck`
// and `timerStart`, `PikUpAndDropCheck.totalDropNo`, `LevelManager.isSkipTrue`), the counts of
// levels and heroes, the slots of the single-instance components (SingleInstance.h) and the
// shared values of the modules above (the cross-promotion events). The components' own static
// names remain as accessors over it.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/WorldSystem.h"

namespace engine {
class Component;
class World;
}  // namespace engine

namespace game {

class GameSession : public engine::WorldSystem {
public:
    // Counts used when the content was not read (the shipped content's).
    static constexpr int kDefaultLevelCount = 20;
    static constexpr int kDefaultHeroCount = 5;

    // The session of `world`; a default one is added when the host installed none.
    static GameSession& Of(engine::World& world);
    // Adds a session to `world` (once, before the first scene) with the counts of the content.
    // Counts below 1 are logged and replaced by the defaults.
    static GameSession& Install(engine::World& world, int levelCount, int heroCount);

    // ---- Counts of the content: levels are numbered 1..levelCount(), heroes 0..heroCount()-1.
    int levelCount() const { return levelCount_; }
    int heroCount() const { return heroCount_; }
    // Whether `n` names a level of the content.
    bool IsLevel(int n) const { return n >= 1 && n <= levelCount_; }
    // `n` put in 1..levelCount().
    int ClampLevel(int n) const { return n < 1 ? 1 : (n > levelCount_ ? levelCount_ : n); }

    // ---- Shared across scenes
    // 1-based number of the level being played or about to be played; 0 until one is chosen.
    int selectedLevel = 0;
    // The closing cut scene has played; cleared when completion is processed.
    bool completeCheck = false;
    // Raised while the level's countdown runs (objective closed until the closing cut scene).
    bool timerStart = false;
    // Drops made in the level being played.
    int totalDropNo = 0;
    // The player skipped the level's cut scene.
    bool isSkipTrue = false;

    // ---- Shared values of the modules above: one T per world, made on first use (the
    // single-instance slots of SingleInstance.h and the cross-promotion events, for instance).
    // A lookup is an index into a list: frame code may use it.
    template <class T>
    T& Shared() {
        const std::size_t id = TypeId<T>();
        if (id >= shared_.size()) shared_.resize(id + 1);
        std::shared_ptr<void>& slot = shared_[id];
        if (!slot) slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    // A small number per type used with Shared, the same in every world.
    static std::size_t NextTypeId();
    template <class T>
    static std::size_t TypeId() {
        static const std::size_t id = NextTypeId();
        return id;
    }

    int levelCount_ = kDefaultLevelCount;
    int heroCount_ = kDefaultHeroCount;
    std::vector<std::shared_ptr<void>> shared_;  // by TypeId
};

}  // namespace game
