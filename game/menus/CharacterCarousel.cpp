/*
 * Links the carousel's page changes to the buy handler: Start installs the callback before it goes
 * to the stored page, and OnStep passes each reported page on.
 */
#include "game/menus/CharacterCarousel.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/menus/UI_Controller.h"

namespace game {

void CharacterCarousel::Start() {
    auto self = engine::HandleOf(this);
    onPageChanged = [self](int page) {
        if (CharacterCarousel* c = self.Get()) c->OnStep(page);
    };
    if (!pages.empty()) GoTo(engine::PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0));
    Carousel::Start();
}

void CharacterCarousel::OnStep(int page) {
    PlayerBuyHandler* handler = playerBuyHandler.Get();
    if (!handler) return;
    handler->PlayerBtnClick(page);
    // PlayerBtnClick has already set startBtn through RefreshUI, which also requires ownership;
    // this later write wins and looks at the stored choice alone.
    SetShown(handler->startBtn, engine::PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0) == page);
}

}  // namespace game
