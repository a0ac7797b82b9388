// Picks the clip a hero's model plays from what the hero is doing: on a hero with an animator
// (the menu's showcase) from the animator's state, otherwise from its controller and body:
// idle, walk or run on the ground by speed, jump while rising or falling off the ground, land
// for a moment on touching down, fly when flying fast, hover when flying slowly; cheer (on real
// time, under the completion panel that stops the clock) once the level is complete. Nothing here
// reads a model: headless it only names clips.
#pragma once

#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/graphics/ModelRenderer.h"
#include "engine/physics/Rigidbody.h"
#include "platform/locomotion/ThirdPersonController.h"

namespace game {

class GameController_;

class HeroClips : public engine::Component {
public:
    // Horizontal speeds (m/s): below `walkFrom` the hero idles, from `runFrom` it runs; flying,
    // below `flyFrom` it hovers.
    float walkFrom = 0.3f;
    float runFrom = 3.5f;
    float flyFrom = 1.5f;
    // Seconds the landing clip plays after touching down.
    float landSeconds = 0.4f;
    // The model's material that glows only in flight (a robot's thrusters), and how much of its
    // glow it keeps otherwise.
    std::string flightGlowMaterial = "thruster";
    float groundGlow = 0.1f;

    // Finds the object's model, animator, controller and body (once, before the first Update).
    void Start() override;
    void Update() override;

private:
    engine::Handle<engine::ModelRenderer> model_;
    engine::Handle<engine::Animator> animator_;
    engine::Handle<platform::locomotion::ThirdPersonController> controller_;
    engine::Handle<engine::Rigidbody> body_;
    engine::Handle<GameController_> level_;
    bool airborne_ = false;
    float landingLeft_ = 0;
};

}  // namespace game
