/*
 * Sends a fallen hero to the revive panel or to the game over. offered_ is raised with the first
 * offer and not lowered here, while fallen_ remembers which hero the video's reward brings back.
 */
#include "game/gameplay/HeroRevive.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/gameplay/PluginCalls.h"

namespace game {

void HeroRevive::OnHeroDown(HeroHealth& hero) {
    fallen_ = engine::HandleOf(&hero);
    GameController_* level = controller.Get();
    // A missing controller does not use up the offer; the fall goes on to the game over.
    if (!offered_ && level) {
        offered_ = true;
        level->RevivePanel();
        return;
    }
    if (!level) engine::Log::Error("HeroRevive on " + gameObject().Path() + ": no controller; no revive is offered");
    if (Pause* ui = pause.Get())
        ui->GameOver();
    else
        engine::Log::Error("HeroRevive on " + gameObject().Path() + ": no pause; the game over is not shown");
}

void HeroRevive::HidePanel() {
    if (Pause* ui = pause.Get())
        if (engine::GameObject* panel = ui->watchVideoForRevive.Get()) panel->SetActive(false);
}

void HeroRevive::WatchVideo() {
    // The callback holds a handle instead of `this`, so a result that arrives after the component
    // is gone does nothing.
    engine::Handle<HeroRevive> self = engine::HandleOf(this);
    ShowRewardedVideo(world(), placement, [self](const std::string& adState, const std::string&) {
        HeroRevive* revive = self.Get();
        // Any other ad state leaves the panel as it is.
        if (!revive || adState != kRewardedVideoComplete) return;
        revive->HidePanel();
        if (HeroHealth* hero = revive->fallen_.Get()) hero->Revive();
    });
}

void HeroRevive::Decline() {
    HidePanel();
    if (Pause* ui = pause.Get()) ui->GameOver();
}

}  // namespace game
