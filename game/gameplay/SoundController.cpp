/*
 * Sends each sound request through a settings switch to one of two audio sources. Awake claims the
 * controller's place in the world and fills in whichever source is unset. The play methods then
 * differ only in the switch they read and the clip they hand to StartLoop, which replaces the
 * current music, or to PlayEffect, which overlaps. Both helpers look up their source on each call
 * and do nothing when the handle yields none.
 */
#include "game/gameplay/SoundController.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/gameplay/Constant.h"
#include "game/session/SingleInstance.h"

namespace game {

SoundController* SoundController::instance_(engine::World& world) { return SingleInstance<SoundController>::Registered(world); }

// The table is built on the first call and shared afterwards. Its size is fixed at 23 here and in
// the header, so a new clip field needs a new row and both sizes raised. With too few rows the
// array would still compile, leaving an entry with an empty name and a null member pointer.
const std::array<SoundController::ClipField, 23>& SoundController::ClipFields() {
    static const std::array<ClipField, 23> fields{{
        {"menuMusic", &SoundController::menuMusic},
        {"btnClickSound", &SoundController::btnClickSound},
        {"ingameMusic", &SoundController::ingameMusic},
        {"gameOverMusic", &SoundController::gameOverMusic},
        {"gameComplete", &SoundController::gameComplete},
        {"cashCountSound", &SoundController::cashCountSound},
        {"enemyDeathSound_", &SoundController::enemyDeathSound_},
        {"playerDeathSound_", &SoundController::playerDeathSound_},
        {"playerPunchRcv", &SoundController::playerPunchRcv},
        {"enemyPunchRcv", &SoundController::enemyPunchRcv},
        {"enemyShoot", &SoundController::enemyShoot},
        {"playerShoot", &SoundController::playerShoot},
        {"jetpackLoop", &SoundController::jetpackLoop},
        {"windLoop", &SoundController::windLoop},
        {"footstep", &SoundController::footstep},
        {"engineLoop", &SoundController::engineLoop},
        {"tyreSkid", &SoundController::tyreSkid},
        {"siren", &SoundController::siren},
        {"pickupChime", &SoundController::pickupChime},
        {"dropFanfare", &SoundController::dropFanfare},
        {"waterSplash", &SoundController::waterSplash},
        {"countdownTick", &SoundController::countdownTick},
        {"coinTick", &SoundController::coinTick},
    }};
    return fields;
}

void SoundController::Awake() {
    // Registration comes first, so a refused duplicate returns before it adds sources.
    if (!SingleInstance<SoundController>::RegisterPersistent(*this)) return;
    // A source set beforehand is kept as it is; only a missing one is created.
    if (!audioLoop) {
        auto* source = gameObject().AddComponent<engine::AudioSource>();
        source->loop = true;
        audioLoop = engine::Handle<engine::AudioSource>(source);
    }
    if (!audioPlayOneShoot)
        audioPlayOneShoot = engine::Handle<engine::AudioSource>(gameObject().AddComponent<engine::AudioSource>());
}

// Swaps the clip before Play, so one source carries both the menu and the in-game music and they
// can't sound together.
void SoundController::StartLoop(const Clip& clip, float volume) {
    engine::AudioSource* source = audioLoop.Get();
    if (!source) return;
    source->clip = clip;
    // Repeated here because a source assigned before Awake may not have been set to loop.
    source->loop = true;
    // The source reads its volume when the clip starts.
    source->volume = volume;
    source->Play();
}

void SoundController::PlayEffect(const Clip& clip) {
    if (engine::AudioSource* source = audioPlayOneShoot.Get()) source->PlayOneShot(clip, 1.0f);
}

void SoundController::MenuMusicPlay() {
    // With music off this leaves the loop source alone; it doesn't stop a loop already playing.
    if (Constant::IsMusicOn()) StartLoop(menuMusic, kMenuMusicVolume);
}

void SoundController::InGamePlay() {
    // Stopping comes before the switch is read, so entering a level with music off still silences
    // the menu loop.
    StopMusicPlay();
    if (Constant::IsMusicOn()) StartLoop(ingameMusic, kInGameMusicVolume);
}

void SoundController::StopMusicPlay() {
    if (engine::AudioSource* source = audioLoop.Get()) source->Stop();
}

void SoundController::ButtonClickPlay() {
    if (Constant::IsSoundOn()) PlayEffect(btnClickSound);
}

void SoundController::CashCountSound() {
    if (Constant::IsMusicOn()) PlayEffect(cashCountSound);
}

void SoundController::GameComplete() {
    if (Constant::IsMusicOn()) PlayEffect(gameComplete);
}

void SoundController::GameOverSound() {
    if (Constant::IsMusicOn()) PlayEffect(gameOverMusic);
}

void SoundController::OnEnemyDeathSound() {
    if (Constant::IsMusicOn()) PlayEffect(enemyDeathSound_);
}

void SoundController::OnEnemyPunchRcvSound() {
    if (Constant::IsMusicOn()) PlayEffect(enemyPunchRcv);
}

void SoundController::OnEnemyShootSound() {
    if (Constant::IsMusicOn()) PlayEffect(enemyShoot);
}

void SoundController::OnPlayerDeathSound() {
    if (Constant::IsMusicOn()) PlayEffect(playerDeathSound_);
}

void SoundController::OnPlayerPunchRcvSound() {
    if (Constant::IsMusicOn()) PlayEffect(playerPunchRcv);
}

void SoundController::OnPlayerShootSound() {
    if (Constant::IsMusicOn()) PlayEffect(playerShoot);
}

}  // namespace game

namespace game {

// The search covers a controller that is loaded but not yet registered. Its sources may still be
// unset, in which case its play methods do nothing.
SoundController* SoundController::Find(engine::World& world) {
    if (SoundController* live = instance_(world)) return live;
    return world.FindObjectOfType<SoundController>();
}

// The one-shots below ask this method, while those above read the switch directly, so a change to
// the rule here doesn't reach them.
bool SoundController::EffectsOn() { return Constant::IsMusicOn(); }

void SoundController::PickUpChimePlay() {
    if (EffectsOn()) PlayEffect(pickupChime);
}

void SoundController::DropFanfarePlay() {
    if (EffectsOn()) PlayEffect(dropFanfare);
}

void SoundController::WaterSplashPlay() {
    if (EffectsOn()) PlayEffect(waterSplash);
}

void SoundController::CoinTickPlay() {
    if (EffectsOn()) PlayEffect(coinTick);
}

void SoundController::CountdownTickPlay() {
    if (EffectsOn()) PlayEffect(countdownTick);
}

}  // namespace game
