/*
 * Records a taken weapon in a single stored number and swaps its buy button for its mark. Taking
 * weapon 2 after weapon 1 replaces the stored 1, though both marks stay on during the visit.
 */
#include "game/menus/GunBuy_Controller.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/menus/UI_Controller.h"

namespace game {

void GunBuy_Controller::Start() {
    if (engine::PlayerPrefs::GetInt(PrefKey::BuyGunNo, 0) == 1) {
        SetShown(buyGun_1, false);
        SetShown(selectedGun_1, true);
    }
}

void GunBuy_Controller::BuyGUN_1() {
    engine::PlayerPrefs::SetInt(PrefKey::BuyGunNo, 1);
    SetShown(buyGun_1, false);
    SetShown(selectedGun_1, true);
}

void GunBuy_Controller::BuyGUN_2() {
    engine::PlayerPrefs::SetInt(PrefKey::BuyGunNo, 2);
    SetShown(buyGun_2, false);
    SetShown(selectedGun_2, true);
}

}  // namespace game
