// On a cut scene that parks its own copy of the level's vehicle: while the cut scene is shown,
// the vehicle the player drove (the level controller's `currentVehicle`) is hidden, so the
// player sees one vehicle, the cut scene's. When the cut scene is hidden during play the
// vehicle is shown again; a replay or the next level reloads the scene, which builds the
// vehicle afresh. A vehicle that is already hidden (the drop made on foot) is left as it is.
// The minimap that followed the driven vehicle follows the parked copy meanwhile.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace game {

class DrivenVehicleStandIn : public engine::Component {
public:
    // The cut scene's parked copy of the vehicle; may be empty.
    engine::Handle<engine::GameObject> standIn;

    // The vehicle hidden while the cut scene is shown; empty when none is.
    const engine::Handle<engine::GameObject>& hiddenVehicle() const { return hidden_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Handle<engine::GameObject> hidden_;
};

}  // namespace game
