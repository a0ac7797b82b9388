// The level catalogue of the game scene: per level (index = number - 1) its root, its pick-up
// point, its drop point and its cut-scene controller. A level root's child 0 is the hero's
// start point and child 1 the vehicle's. A list without the current level's entry gives one
// error line naming the level and the list (once per entry), and null.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

class CutSceneController;

class LevelManager : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> LevelList;
    std::vector<engine::Handle<engine::GameObject>> pickUpPoint;
    std::vector<engine::Handle<engine::GameObject>> dropPoint;
    std::vector<engine::Handle<CutSceneController>> cutScenes;
    // Copy of the level controller's currentLevel (0-based).
    int currentLevel = 0;

    // Raised by the in-level screens' cut-scene skip button; nothing reads it. Kept in the
    // world's GameSession.
    static bool& isSkipTrue(engine::World& world);

    // Activates the current level's root.
    void InitLevel();
    engine::GameObject* GetPickPoint();
    engine::GameObject* GetDropPoint();
    // The current level's closing cut scene, or null.
    CutSceneController* GetCutScene();
    // Toggles the jetpack of the current hero (the on-screen jetpack button).
    void AssignJet();

    // The root of level index `level`, or null (logged).
    engine::GameObject* LevelRoot(int level);

    void Start() override;

private:
    template <class T>
    T* Entry(const std::vector<engine::Handle<T>>& list, int level, const char* field);
    std::set<std::string> logged_;  // "field[index]" already reported
};

}  // namespace game
