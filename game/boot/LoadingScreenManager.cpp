/*
 * Lets other loading-screen code trigger the hero, the glass sound and the canvas through one
 * manager per world, with SingleInstance holding the registration. Start must run before the sound
 * is requested, since that is where this class fills `audioSource`. Empty object handles make the
 * two activation methods do nothing.
 */
#include "game/boot/LoadingScreenManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/gameplay/SceneNames.h"
#include "game/session/SingleInstance.h"

namespace game {


LoadingScreenManager* LoadingScreenManager::instance(engine::World& world) {
    return SingleInstance<LoadingScreenManager>::Registered(world);
}
LoadingScreenManager* LoadingScreenManager::Instance(engine::World& world) {
    return SingleInstance<LoadingScreenManager>::Instance(world);
}

void LoadingScreenManager::Start() {
    SingleInstance<LoadingScreenManager>::Register(*this);
    audioSource = engine::HandleOf(GetComponent<engine::AudioSource>());
}

void LoadingScreenManager::ActivateSuperHero() {
    if (engine::GameObject* hero = superHeroCharacter.Get()) hero->SetActive(true);
}

void LoadingScreenManager::PlayBrokenGlassSound() {
    engine::AudioSource* source = audioSource.Get();
    // Either lack ends the call, and both share one logged flag, so a second, different lack stays
    // unreported. With both missing, the message names the audio source.
    if (!source || !brokenGlassAudioClip) {
        if (!missingSoundLogged_)
            engine::Log::Error("LoadingScreenManager on " + gameObject().Path() + ": no " +
                               (source ? "brokenGlassAudioClip" : "audio source") + "; the glass breaks silently");
        missingSoundLogged_ = true;
        return;
    }
    source->PlayOneShot(brokenGlassAudioClip, 1.0f);
}

void LoadingScreenManager::ActivateCanvas() {
    if (engine::GameObject* canvas = canvasObj.Get()) canvas->SetActive(true);
}

engine::Routine LoadingScreenManager::LoadScene() {
    co_await engine::WaitForSeconds(kLoadSeconds);
    world().LoadScene(kSceneGamePlay);
    StopAllCoroutines();
}

}  // namespace game
