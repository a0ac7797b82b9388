/*
 * Runs the loading screen on three independent timers, all set in Start: two delayed calls swap
 * the balls and a coroutine changes the scene. None waits for another, so a missing ball or
 * manager does not hold up the scene load.
 */
#include "game/boot/LoadingScreenCharacter.h"

#include "engine/core/World.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/gameplay/SceneNames.h"

namespace game {

void LoadingScreenCharacter::Start() {
    StartCoroutine(LoadScene());
    Invoke([this] { ActivateDummyMagicBall(); }, kDummyBallSeconds);
    Invoke([this] { ActivateMagicBall(); }, kThrowSeconds);
}

void LoadingScreenCharacter::ActivateDummyMagicBall() {
    if (engine::GameObject* dummy = magicBallDummy.Get()) dummy->SetActive(true);
}

void LoadingScreenCharacter::ActivateMagicBall() {
    if (engine::GameObject* dummy = magicBallDummy.Get()) dummy->SetActive(false);
    // A missing manager or effect skips only this step; the ball below is still shown.
    if (LoadingScreenManager* manager = LoadingScreenManager::Instance(world()))
        if (engine::GameObject* particles = manager->particlesObject.Get()) particles->SetActive(false);
    if (engine::GameObject* ball = magicBallOriginal.Get()) ball->SetActive(true);
}

engine::Routine LoadingScreenCharacter::LoadScene() {
    co_await engine::WaitForSeconds(kLoadSeconds);
    world().LoadScene(kSceneGamePlay);
    StopAllCoroutines();
}

}  // namespace game
