// On an enemy of a level: how it fights, as the level's content sets it. It keeps to its post
// until the living hero (the active HeroHealth) comes within `sightRange` of the post, then
// walks after the hero, never further than `sightRange` from the post, and punches every
// `attackInterval` seconds of game time while within `reach` (and not more than kReachHeight
// above or below). Each punch it takes from the hero (TakePunch) plays its EnemyHealthBar_'s
// punched sounds and shrinks its health bar picture; the last plays the death sound and takes
// the enemy out of the level.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace game {

class EnemyFighter : public engine::Component {
public:
    int maxHitPoints = 3;
    int hitPoints = 3;
    float damage = 10;
    float attackInterval = 1.5f;
    float reach = 1.8f;
    float sightRange = 10;
    float speed = 2.5f;
    // The health bar picture (EnemyHealthBar_::healthImg): its width follows the hit points.
    engine::Handle<engine::GameObject> healthBar;

    static constexpr float kReachHeight = 2.0f;
    // How close it walks up to a squad mate.
    static constexpr float kElbowRoom = 0.9f;

    bool dead() const { return hitPoints <= 0; }
    void TakePunch();
    // Where it stands guard (its position when it started).
    engine::Vec3 post() const { return post_; }

    void Start() override;
    void Update() override;

private:
    engine::Vec3 post_;
    float barWidth_ = 1;
    double cooldown_ = 0;
};

}  // namespace game
