/*
 * Applies the chosen character once, at start: Character settles on an index, Start dresses the
 * tagged objects with that index's materials and then sets the flying speed. The two halves are
 * independent, so a failure in the look is logged and the speed is still set.
 */
#include "game/gameplay/PlayerMateriallHandler.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/GameController_.h"
#include "game/session/GameSession.h"
#include "platform/locomotion/ThirdPersonController.h"

namespace game {

// Characters 0 to 3 get 4 + 2 * character; -1 is a marker that Start tests for, not a speed.
float PlayerMateriallHandler::FlyingSpeedFor(int character) {
    switch (character) {
        case 0: return 4.0f;
        case 1: return 6.0f;
        case 2: return 8.0f;
        case 3: return 10.0f;
        default: return -1.0f;
    }
}

// With 4 heroes, a stored 3 is used as it is, while 4 or -1 falls through to the level
// controller's playerIndex. That index is returned unchecked, so Start tests it again.
int PlayerMateriallHandler::Character() {
    const int stored = engine::PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0);
    const int heroes = GameSession::Of(world()).heroCount();
    if (stored >= 0 && stored < heroes) return stored;
    // The level controller has already said so in its own error line.
    if (GameController_* controller = GameController_::Instance(world())) return controller->playerIndex;
    engine::Log::Error("PlayerMateriallHandler: stored SelectedPlayer " + std::to_string(stored) +
                       " outside 0.." + std::to_string(heroes - 1) + "; character 0's look is used");
    return 0;
}

void PlayerMateriallHandler::Start() {
    const int c = Character();
    if (c < GameSession::Of(world()).heroCount()) {
        const auto at = static_cast<std::size_t>(c);
        // A negative index becomes a huge std::size_t and fails the size test, which must come
        // before mat1[at] is read.
        if (at >= mat1.size() || !mat1[at][0] || !mat1[at][1]) {
            engine::Log::Error("PlayerMateriallHandler: mat1 has no pair of materials for character " + std::to_string(c) +
                               " (" + std::to_string(mat1.size()) + " pairs); the hero keeps its look");
        } else {
            playerMaterial = mat1[at];
            objs.clear();
            // Objects that are inactive at this moment are passed over and keep their materials.
            for (const auto& object : world().objects())
                if (object->tag == "Player" && object->activeInHierarchy() && !object->destroyPending())
                    objs.push_back(engine::HandleOf(object.get()));
            for (const auto& handle : objs) {
                engine::GameObject& player = *handle;
                // Child 1 is the second child, so at least two are needed. A player without the
                // mesh is logged and the loop goes on to the next.
                engine::SkinnedMeshRenderer* skin =
                    player.transform().childCount() > 1
                        ? player.transform().GetChild(1)->gameObject().GetComponent<engine::SkinnedMeshRenderer>()
                        : nullptr;
                if (!skin) {
                    engine::Log::Error("PlayerMateriallHandler: " + player.Path() + " has no skinned mesh on its child 1");
                    continue;
                }
                skin->SetSharedMaterials({playerMaterial[0], playerMaterial[1]});
            }
        }
    }
    const float speed = FlyingSpeedFor(c);
    // Leaving before my_ is looked up means a character without a set speed causes no error about
    // a missing fly component.
    if (speed < 0) return;
    auto* fly = my_ ? my_->GetComponent<platform::locomotion::ThirdPersonController>() : nullptr;
    if (!fly) {
        engine::Log::Error("PlayerMateriallHandler: my_ carries no fly component; the flying speed is left alone");
        return;
    }
    fly->flyingSpeed = speed;
}

}  // namespace game
