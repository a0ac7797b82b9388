// The rescue mission on each vehicle: touching the drop point (a body tagged "DropPoint")
// completes the drop through the hero's mission component; water (a trigger on layer "Liquid")
// sends the vehicle back to the nearest respawn point.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

class DropCheckPoint : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> restartPositions;
    engine::Handle<engine::GameObject> restartTransform;

    // The vehicle fell into water: respawn at the nearest point.
    void GivePlayerChance();

    void OnCollisionEnter(engine::GameObject& other) override;
    void OnTriggerEnter(engine::GameObject& other) override;
};

}  // namespace game
