// The loading screen's single manager: shows the superhero figure (when the level selection
// opens), plays the breaking-glass sound and shows the loading canvas when the ball smashes
// the pane, and holds the particle effect the character hides before the throw.
//
// The first manager to start registers itself in `instance`; callers reach it through
// Instance(world) and skip their step when there is none.
#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace game {

class LoadingScreenManager : public engine::Component {
public:
    // Seconds of game time before LoadScene loads the game scene.
    static constexpr double kLoadSeconds = 10;

    // The audio source on this object, taken at Start. Without one the sound is logged once
    // and not played.
    engine::Handle<engine::AudioSource> audioSource;
    // The registered manager of `world`; null until one starts, and once it is freed.
    static LoadingScreenManager* instance(engine::World& world);
    // The superhero figure, hidden until ActivateSuperHero.
    engine::Handle<engine::GameObject> superHeroCharacter;
    // The loading canvas, hidden until the glass breaks.
    engine::Handle<engine::GameObject> canvasObj;
    // Particle effect shown before the throw.
    engine::Handle<engine::GameObject> particlesObject;
    // The breaking-glass sound.
    std::shared_ptr<const engine::AudioClip> brokenGlassAudioClip;

    // The registered manager while it lives, else the first one in the loaded scenes, else null.
    static LoadingScreenManager* Instance(engine::World& world);

    // Shows the superhero figure.
    void ActivateSuperHero();
    // Plays the breaking-glass sound once at volume 1.
    void PlayBrokenGlassSound();
    // Shows the loading canvas.
    void ActivateCanvas();
    // Waits kLoadSeconds of game time, loads the game scene and stops this component's routines.
    engine::Routine LoadScene();

    void Start() override;

private:
    bool missingSoundLogged_ = false;
};

}  // namespace game
