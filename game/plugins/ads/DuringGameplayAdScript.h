// The timed in-level ad of the game scene: after `ad_Delay` seconds of play (game time) with
// a mediation interstitial ready, it freezes the game (time scale 0), shows `adLoading` for
// `ad_Delay` - 5 seconds of real time, then the resume panel and the interstitial at
// Location4. Without a ready ad the check repeats after another `ad_Delay` of play. The next
// cycle after an ad starts only from the panel's ResumeClick.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace game {

class DuringGameplayAdScript : public engine::Component {
public:
    float ad_Delay = 90;
    engine::Handle<engine::GameObject> adLoading;
    engine::Handle<engine::GameObject> panel;  // its button calls ResumeClick

    void Start() override;
    void ResumeClick();

private:
    engine::Routine AdLoading();
    void SetShown(const engine::Handle<engine::GameObject>& object, bool shown);
};

}  // namespace game
