// The rescue mission on each vehicle: touching the drop point (a body tagged "DropPoint")
// completes the drop through the hero's mission component; water (a trigger on layer "Liquid")
// sends the vehicle back to the nearest respawn point, and so does falling below the town's
// floor (driven off its edge).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/gameplay/PikUpAndDropCheck.h"

namespace game {

class DropCheckPoint : public engine::Component {
public:
    std::vector<engine::Handle<engine::GameObject>> restartPositions;
    engine::Handle<engine::GameObject> restartTransform;
    // Below this height (world y) the vehicle has fallen out of the town: it is brought back as
    // from water. Set from the scene's content.
    float fallFloorHeight = kDefaultFallFloorHeight;

    // The vehicle fell into water: respawn at the nearest point.
    void GivePlayerChance();
    // Watches for a fall below fallFloorHeight.
    void Update() override;

    void OnCollisionEnter(engine::GameObject& other) override;
    void OnTriggerEnter(engine::GameObject& other) override;

private:
    FallWatch fall_;
};

}  // namespace game
