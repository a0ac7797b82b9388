/*
 * Swaps two scene objects in one call, first the enemies on, then the figure off; each handle is
 * tested separately, so a missing one does not hold up the other.
 */
#include "game/menus/CutSceneMessages.h"

#include "engine/core/Log.h"

namespace game {

void CutSceneMessages::EnableEnemies() {
    if (engine::GameObject* enemies = enemieEnable.Get())
        enemies->SetActive(true);
    else
        engine::Log::Error("CutSceneMessages on " + gameObject().Path() + ": enemieEnable is not set");
    if (engine::GameObject* figure = hulkDisable.Get())
        figure->SetActive(false);
    else
        engine::Log::Error("CutSceneMessages on " + gameObject().Path() + ": hulkDisable is not set");
}

}  // namespace game
