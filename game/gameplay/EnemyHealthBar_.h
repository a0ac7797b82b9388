// On an enemy: its hit and death sounds, called by the level's scene events. The health bar
// picture is content the scene shows; no code drives it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/gameplay/SoundController.h"

namespace game {

class EnemyHealthBar_ : public engine::Component {
public:
    // Found in the loaded scenes when the enemy starts; empty: the sounds are skipped.
    engine::Handle<SoundController> soundController;
    // The enemy's health bar picture.
    engine::Handle<engine::GameObject> healthImg;

    // The enemy's death sound.
    void EnemyDeathSound();
    // The enemy's punched sound and its shot sound, together.
    void EnemyPunchRcvSound();

    void Start() override;
};

}  // namespace game
