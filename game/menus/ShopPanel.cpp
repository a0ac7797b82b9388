/*
 * Reads the balance from the store for its own label, then has the menu controller, if one is
 * found, redraw its labels from the same value.
 */
#include "game/menus/ShopPanel.h"

#include <string>

#include "game/gameplay/Constant.h"
#include "game/menus/UI_Controller.h"

namespace game {

void ShopPanel::OnEnable() {
    if (engine::Text* label = coinsTxt.Get()) label->text = std::to_string(Constant::GetTotalStars());
    if (UI_Controller* menu = UI_Controller::Instance(world())) menu->UpdateCashTxt();
}

}  // namespace game
