// On the hero: its hit and death sounds, called by the level's scene events, and the pick-ups
// it touches. A contact with a "Health_" body removes that pick-up; a "PikSword" body has its
// box collider switched off and is removed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/gameplay/SoundController.h"

namespace game {

class HealthUp_Script : public engine::Component {
public:
    // Found in the loaded scenes when the hero starts; empty: the sounds are skipped.
    engine::Handle<SoundController> soundController;

    // The hero's death sound.
    void OnPlayerDeathSound();
    // The hero's punched sound and its shot sound, together.
    void OnPlayerPunchRcvSound();

    void Start() override;
    void OnCollisionEnter(engine::GameObject& other) override;

    static constexpr const char* kHealthTag = "Health_";
    static constexpr const char* kSwordTag = "PikSword";
};

}  // namespace game
