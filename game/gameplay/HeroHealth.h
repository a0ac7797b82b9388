// On the hero: its hit points, which the level's enemies take (TakeHit) and the revive gives
// back (Revive). Each hit plays the hero's punched sounds through its HealthUp_Script and
// narrows the health bar's fill; the hit that takes the last point plays the death sound and
// calls `onDeath` once (the scene sends that to the revive panel, then to game over). A dead
// hero takes no more hits until revived.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/UI.h"
#include "game/gameplay/HealthUp_Script.h"

namespace game {

class HeroHealth : public engine::Component {
public:
    float maxHitPoints = 100;
    float hitPoints = 100;
    // The health bar's fill, set to hitPoints / maxHitPoints; empty: no bar.
    engine::Handle<engine::Image> healthFill;
    std::function<void()> onDeath;

    bool dead() const { return hitPoints <= 0; }
    void TakeHit(float damage);
    // Full hit points again (the revive).
    void Revive();

    void Start() override;

private:
    void ShowBar();
};

}  // namespace game
