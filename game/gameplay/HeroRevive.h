// What happens when the hero is down (HeroHealth::onDeath): the first time in a play the
// level controller's revive panel is offered; its watch button asks for a rewarded video at
// `placement`, whose reward hides the panel and gives the hero its hit points back; its
// decline button (and a second fall in the same play) goes to the game over of Pause.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/HeroHealth.h"
#include "game/gameplay/Pause.h"

namespace game {

class HeroRevive : public engine::Component {
public:
    engine::Handle<GameController_> controller;
    engine::Handle<Pause> pause;
    std::string placement = "LvlRetryRewarded";

    // The hero that fell.
    void OnHeroDown(HeroHealth& hero);
    // The revive panel's buttons.
    void WatchVideo();
    void Decline();

    bool offered() const { return offered_; }

private:
    void HidePanel();
    bool offered_ = false;
    engine::Handle<HeroHealth> fallen_;
};

}  // namespace game
