/*
 * Attaches the settings popup and the daily bonus to screens that already exist, and ties both
 * back to the menu controller.
 */
#include "game/scenes/MainMenuPopups.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"
#include "game/menus/UI_Controller.h"
#include "game/scenes/MenuPopups.h"

namespace game {

void AttachMainMenuPopups(const MainMenuUi& menu) {
    // The listeners outlive this call, so they hold a handle and do nothing once the controller is
    // gone.
    const engine::Handle<UI_Controller> controller = engine::HandleOf(&menu.controller);
    // Static, so a reference to it stays valid after the call.
    static const nlohmann::json kNoDocument = nlohmann::json::object();
    if (AttachSettingsPopUp(menu.ui, menu.document ? *menu.document : kNoDocument, menu.contentDir)) {
        // Listeners run in the order added: the popup's own close first, then back to the menu.
        if (engine::GameObject* close = menu.ui.Find("CloseBtnClick"))
            if (auto* button = close->GetComponent<engine::Button>())
                button->onClick.AddListener([controller] {
                    if (UI_Controller* c = controller.Get()) c->MainMenuPanel();
                });
    }
    AttachDailyBonus(menu.ui, menu.contentDir, [controller] {
        if (UI_Controller* c = controller.Get()) c->UpdateCashTxt();
    });
}

}  // namespace game
