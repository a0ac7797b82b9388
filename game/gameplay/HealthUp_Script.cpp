#include "game/gameplay/HealthUp_Script.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace game {

void HealthUp_Script::Start() {
    soundController = engine::Handle<SoundController>(world().FindObjectOfType<SoundController>());
}

void HealthUp_Script::OnPlayerDeathSound() {
    if (SoundController* sound = soundController.Get()) sound->OnPlayerDeathSound();
}

void HealthUp_Script::OnPlayerPunchRcvSound() {
    if (SoundController* sound = soundController.Get()) {
        sound->OnPlayerPunchRcvSound();
        sound->OnPlayerShootSound();
    }
}

void HealthUp_Script::OnCollisionEnter(engine::GameObject& other) {
    if (other.tag == kHealthTag) world().Destroy(other);
    if (other.tag == kSwordTag) world().Destroy(other);
}

}  // namespace game
