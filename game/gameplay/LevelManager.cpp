/*
 * Looks up the objects of the current level in four parallel lists and switches that level's root
 * on at start. The getters share one lookup, Entry, which checks the index and the handle and logs
 * each gap once. Start copies the level index from the game controller before InitLevel uses it;
 * the getters then go by that copy and not by the controller.
 */
#include "game/gameplay/LevelManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/gameplay/CutSceneController.h"
#include "game/gameplay/DemoJetPack.h"
#include "game/gameplay/GameController_.h"
#include "game/session/GameSession.h"

namespace game {

template <class T>
T* LevelManager::Entry(const std::vector<engine::Handle<T>>& list, int level, const char* field) {
    if (level >= 0 && level < static_cast<int>(list.size()))
        if (T* entry = list[static_cast<std::size_t>(level)].Get()) return entry;
    // insert gives false for a key already in the set, so a repeated miss, such as dropPoint[4],
    // returns null without a second line. The line itself names level 5, since the index counts
    // from 0.
    if (!logged_.insert(std::string(field) + "[" + std::to_string(level) + "]").second) return nullptr;
    engine::Log::Error("LevelManager (level " + std::to_string(level + 1) + "): " + field + "[" + std::to_string(level) +
                       "] is not set (" + std::to_string(list.size()) + " entries)");
    return nullptr;
}

void LevelManager::Start() {
    // Without a controller the index keeps the value it had, 0 by default.
    if (GameController_* controller = GameController_::Instance(world())) currentLevel = controller->currentLevel;
    InitLevel();
}

void LevelManager::InitLevel() {
    if (engine::GameObject* root = LevelRoot(currentLevel)) root->SetActive(true);
}

engine::GameObject* LevelManager::LevelRoot(int level) { return Entry(LevelList, level, "LevelList"); }

engine::GameObject* LevelManager::GetPickPoint() { return Entry(pickUpPoint, currentLevel, "pickUpPoint"); }

engine::GameObject* LevelManager::GetDropPoint() { return Entry(dropPoint, currentLevel, "dropPoint"); }

CutSceneController* LevelManager::GetCutScene() { return Entry(cutScenes, currentLevel, "cutScenes"); }

void LevelManager::AssignJet() {
    GameController_* controller = GameController_::Instance(world());
    engine::GameObject* hero = controller ? controller->currentPlayer.Get() : nullptr;
    DemoJetPack* jetPack = hero ? hero->GetComponentInChildren<DemoJetPack>(true) : nullptr;
    // A missing controller, hero or jetpack all end here.
    if (!jetPack) {
        engine::Log::Error("LevelManager: the current hero has no DemoJetPack; the jetpack button does nothing");
        return;
    }
    jetPack->opencloseBtnEvent();
}

bool& LevelManager::isSkipTrue(engine::World& world) { return GameSession::Of(world).isSkipTrue; }

}  // namespace game
