// The weapon panel: two free weapons, each taken with its buy button, which then gives way to
// the weapon's taken mark. "BuyGunNo" remembers the weapon taken last (1 or 2); only weapon 1 is
// shown as taken again when the panel starts in a later visit.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace game {

class GunBuy_Controller : public engine::Component {
public:
    engine::Handle<engine::GameObject> buyGun_1;
    engine::Handle<engine::GameObject> buyGun_2;
    engine::Handle<engine::GameObject> selectedGun_1;
    engine::Handle<engine::GameObject> selectedGun_2;

    void BuyGUN_1();
    void BuyGUN_2();

    void Start() override;
};

}  // namespace game
