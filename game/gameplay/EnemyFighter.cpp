/*
 * Moves an enemy between its post and the hero, lands its punches on a timer and takes punches in
 * return. Start records the post, the full bar width and the first cooldown, which Update and
 * TakePunch then rely on. Each Update walks, then turns, then decides on a punch, and does nothing
 * once the enemy or the hero is dead.
 */
#include "game/gameplay/EnemyFighter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/ParticleRequests.h"
#include "game/gameplay/EnemyHealthBar_.h"
#include "game/gameplay/HeroHealth.h"

namespace game {
namespace {

// Length on the ground plane; height is left out so slopes and steps do not affect ranges.
float Flat(engine::Vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

void EnemyFighter::Start() {
    post_ = transform().position();
    if (engine::GameObject* bar = healthBar.Get()) barWidth_ = bar->transform().localScale.x;
    // A full interval must pass before the first punch.
    cooldown_ = attackInterval;
}

void EnemyFighter::Update() {
    if (dead()) return;
    HeroHealth* hero = world().FindObjectOfType<HeroHealth>();
    if (!hero || hero->dead()) return;
    const double dt = world().time().deltaTime;
    const engine::Vec3 me = transform().position();
    const engine::Vec3 target = hero->transform().position();
    const engine::Vec3 toHero = target - me;
    const float distance = Flat(toHero);
    const bool inSight = Flat(target - post_) <= sightRange;
    // Chase the hero while it is near the post; otherwise walk back to it.
    const engine::Vec3 goal = inSight ? target : post_;
    engine::Vec3 way = goal - me;
    way.y = 0;
    // Stops at 70% of reach so the hero is well within punching distance: reach 1.8 leaves 1.26 m.
    // The post is walked to exactly.
    const float left = Flat(way) - (inSight ? reach * 0.7f : 0);
    if (left > 0.01f && speed > 0) {
        // Capped at the distance left, so a long frame cannot overshoot the goal.
        const float step = std::min(left, static_cast<float>(speed * dt));
        engine::Vec3 next = me + way * (step / Flat(way));
        next.y = post_.y;
        // Side by side, not in one another: step off a squad mate that is nearer than kElbowRoom.
        for (EnemyFighter* mate : world().FindObjectsOfType<EnemyFighter>()) {
            if (mate == this || mate->dead()) continue;
            engine::Vec3 off = next - mate->transform().position();
            off.y = 0;
            const float d = Flat(off);
            // Pushes out to exactly kElbowRoom: at d = 0.5 the offset is scaled by 0.8, which adds
            // 0.4 and makes 0.9. The lower bound avoids dividing by zero for two enemies on one
            // spot.
            if (d < kElbowRoom && d > 1e-4f) next = next + off * ((kElbowRoom - d) / d);
        }
        transform().SetPosition(next);
    }
    if (Flat(way) > 0.01f) transform().localRotation = engine::Quat::Euler(0, std::atan2(way.x, way.z) * 57.29578f, 0);  // the squad's parent is unturned
    // Runs down during the walk as well, so an enemy that has waited long enough punches as soon
    // as it is in reach.
    cooldown_ -= dt;
    if (!inSight || distance > reach || std::fabs(toHero.y) > kReachHeight || cooldown_ > 0) return;
    cooldown_ = attackInterval;
    hero->TakeHit(damage);
}

void EnemyFighter::TakePunch() {
    if (dead()) return;
    --hitPoints;
    engine::EmitParticles(world(), "sparks", transform().position() + engine::Vec3{0, 1.3f, 0});
    auto* sounds = gameObject().GetComponent<EnemyHealthBar_>();
    if (sounds) sounds->EnemyPunchRcvSound();
    if (engine::GameObject* bar = healthBar.Get()) {
        // Taken from the original width, not the current one, so repeated punches do not compound:
        // 2 of 3 points left gives two thirds of the full bar.
        const float share = maxHitPoints > 0 ? std::max(0, hitPoints) / static_cast<float>(maxHitPoints) : 0;
        bar->transform().localScale.x = barWidth_ * share;
    }
    if (!dead()) return;
    if (sounds) sounds->EnemyDeathSound();
    engine::Log::Info("EnemyFighter: " + gameObject().name() + " is down");
    gameObject().SetActive(false);
}

}  // namespace game
