// Operations a cut scene calls on its own objects through events bound in the scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

class CutSceneMessages : public engine::Component {
public:
    // The enemies to bring in.
    engine::Handle<engine::GameObject> enemieEnable;
    // The cut-scene figure to take out.
    engine::Handle<engine::GameObject> hulkDisable;

    // Shows `enemieEnable` and hides `hulkDisable`; an unset one is logged and skipped.
    void EnableEnemies();
};

}  // namespace game
