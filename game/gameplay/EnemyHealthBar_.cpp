/*
 * Looks up the sound controller once in Start and forwards hits and deaths to it; a handle whose
 * controller is gone is tested at each call.
 */
#include "game/gameplay/EnemyHealthBar_.h"

#include "engine/core/World.h"

namespace game {

void EnemyHealthBar_::Start() {
    soundController = engine::Handle<SoundController>(world().FindObjectOfType<SoundController>());
}

void EnemyHealthBar_::EnemyDeathSound() {
    if (SoundController* sound = soundController.Get()) sound->OnEnemyDeathSound();
}

void EnemyHealthBar_::EnemyPunchRcvSound() {
    if (SoundController* sound = soundController.Get()) {
        sound->OnEnemyPunchRcvSound();
        sound->OnEnemyShootSound();
    }
}

}  // namespace game
