// The character selection's carousel: one card per character in index order, stepped with its
// previous and next buttons (platform::carousel::Carousel). It opens on the stored
// "SelectedPlayer" (outside its cards: the nearest card, logged, the store left alone); every step
// puts the new page's hero on view in the PlayerBuyHandler, so buy and select act on the hero
// shown, and then shows `startBtn` exactly when the stored choice is the new page.
#pragma once

#include "engine/core/Component.h"
#include "game/menus/PlayerBuyHandler.h"
#include "platform/carousel/Carousel.h"

namespace game {

class CharacterCarousel : public platform::carousel::Carousel {
public:
    engine::Handle<PlayerBuyHandler> playerBuyHandler;

    void Start() override;

private:
    void OnStep(int page);
};

}  // namespace game
