// On the hero: a press of the "Punch" button punches the nearest living enemy within
// kHeroPunchReach in front of the hero (level with it, within EnemyFighter::kReachHeight);
// a punch at nothing does nothing.
#pragma once

#include "engine/core/Component.h"

namespace game {

class EnemyFighter;

class HeroPunch : public engine::Component {
public:
    // The enemy a punch now would land on, or null.
    EnemyFighter* Target() const;
    // Throws the punch (the button's press does this).
    void Punch();

    void Update() override;
};

}  // namespace game
