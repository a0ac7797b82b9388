#include "game/gameplay/HealthUp_Script.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"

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
    if (other.tag == kSwordTag) {
        // Off at once, so the sword touches nothing more before it goes at the end of the frame.
        if (auto* box = other.GetComponent<engine::BoxCollider>()) box->SetEnabled(false);
        world().Destroy(other);
    }
}

}  // namespace game
