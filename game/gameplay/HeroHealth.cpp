/*
 * Takes damage off the hero's hit points and mirrors what is left in the bar. TakeHit turns away
 * hits on a dead hero, so its death branch runs once until Revive refills the points.
 */
#include "game/gameplay/HeroHealth.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/graphics/ParticleRequests.h"
#include "engine/json/CheckedJson.h"

namespace game {

void HeroHealth::Start() { ShowBar(); }

void HeroHealth::ShowBar() {
    // 30 of 100 points fill 0.3 of the bar; a maximum of 0 gives an empty bar instead of a
    // division by zero.
    if (engine::Image* fill = healthFill.Get()) fill->fillAmount = maxHitPoints > 0 ? std::clamp(hitPoints / maxHitPoints, 0.0f, 1.0f) : 0;
}

void HeroHealth::TakeHit(float damage) {
    if (dead() || damage <= 0) return;
    hitPoints = std::max(0.0f, hitPoints - damage);
    engine::EmitParticles(world(), "sparks", transform().position() + engine::Vec3{0, 1.3f, 0});
    auto* sounds = gameObject().GetComponent<HealthUp_Script>();
    if (sounds) sounds->OnPlayerPunchRcvSound();
    ShowBar();
    engine::Log::Info("HeroHealth: " + gameObject().name() + " hit for " + engine::FormatJsonNumber(damage) + ", " +
                      engine::FormatJsonNumber(hitPoints) + " left");
    if (!dead()) return;
    if (sounds) sounds->OnPlayerDeathSound();
    engine::Log::Info("HeroHealth: " + gameObject().name() + " is down");
    // Comes last, so a callback that revives the hero at once is not overwritten by the rest of
    // the hit.
    if (onDeath) onDeath();
}

void HeroHealth::Revive() {
    hitPoints = maxHitPoints;
    ShowBar();
    engine::Log::Info("HeroHealth: " + gameObject().name() + " revived");
}

}  // namespace game
