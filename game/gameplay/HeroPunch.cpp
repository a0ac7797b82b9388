/*
 * On the frame the punch button goes down, searches the world's fighters for the one to hit and
 * passes the punch to it. No target is kept between punches, so each one judges positions and
 * facing afresh.
 */
#include "game/gameplay/HeroPunch.h"

#include <cmath>

#include "engine/core/World.h"
#include "game/gameplay/EnemyFighter.h"
#include "game/gameplay/HeroHealth.h"
#include "game/gameplay/LevelContent.h"
#include "platform/locomotion/InputNames.h"
#include "platform/virtual_input/VirtualInput.h"

namespace game {

EnemyFighter* HeroPunch::Target() const {
    const engine::Vec3 me = transform().position();
    const engine::Vec3 ahead = transform().forward();
    EnemyFighter* best = nullptr;
    // Starts at the full reach and shrinks to each match, so one comparison serves as both the
    // range limit and the search for the nearest.
    float bestDistance = kHeroPunchReach;
    for (EnemyFighter* enemy : world().FindObjectsOfType<EnemyFighter>()) {
        if (enemy->dead()) continue;
        const engine::Vec3 d = enemy->transform().position() - me;
        const float distance = std::sqrt(d.x * d.x + d.z * d.z);
        if (distance > bestDistance || std::fabs(d.y) > EnemyFighter::kReachHeight) continue;
        // In front, or so close that the facing does not matter.
        if (distance > 0.6f && d.x * ahead.x + d.z * ahead.z < 0) continue;
        best = enemy;
        bestDistance = distance;
    }
    return best;
}

void HeroPunch::Punch() {
    // Only a dead hero is held back; one without a HeroHealth can still punch.
    if (auto* health = gameObject().GetComponent<HeroHealth>(); health && health->dead()) return;
    if (EnemyFighter* enemy = Target()) enemy->TakePunch();
}

void HeroPunch::Update() {
    auto* input = world().GetSystem<platform::virtual_input::VirtualInput>();
    if (input && input->GetButtonDown(platform::locomotion::kPunchButton)) Punch();
}

}  // namespace game
