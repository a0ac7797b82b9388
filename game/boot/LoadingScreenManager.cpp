/*
 * Gives the loading screen's other components one place to reach its shared objects and its glass
 * sound. Callers find the manager through Instance, and each action checks its own handle first,
 * so a missing object skips that action alone.
 */
#include "game/boot/LoadingScreenManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/gameplay/SceneNames.h"

namespace game {

engine::Handle<LoadingScreenManager> LoadingScreenManager::instance;

LoadingScreenManager* LoadingScreenManager::Instance(engine::World& world) {
    if (LoadingScreenManager* registered = instance.Get()) return registered;
    // Covers callers that come before any manager's Start has filled `instance`.
    return world.FindObjectOfType<LoadingScreenManager>();
}

void LoadingScreenManager::Start() {
    // A second manager leaves a living first one in place; once that one is freed the handle is
    // empty, and the next to start takes over.
    if (!instance) instance = engine::HandleOf(this);
    audioSource = engine::HandleOf(GetComponent<engine::AudioSource>());
}

void LoadingScreenManager::ActivateSuperHero() {
    if (engine::GameObject* hero = superHeroCharacter.Get()) hero->SetActive(true);
}

void LoadingScreenManager::PlayBrokenGlassSound() {
    engine::AudioSource* source = audioSource.Get();
    if (!source || !brokenGlassAudioClip) {
        // With both missing, the message names only the audio source.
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
