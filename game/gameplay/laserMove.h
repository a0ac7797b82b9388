// A laser bolt that homes on its target: once shot it flies straight at the target's current
// position at 10 units per second of real time (so it keeps flying while the game is paused
// or frozen) and lands exactly on it; until then, and from the frame after any collision, it
// sits at the position it started at.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace game {

class laserMove : public engine::Component {
public:
    static constexpr float kSpeed = 10;  // world units per real second

    // The object whose transform the bolt flies to.
    engine::Handle<engine::GameObject> _player;
    // World position of the bolt when it started.
    engine::Vec3 _originalPosition{};
    // True while the bolt flies.
    bool _shoot = false;
    // The firing enemy (content; not used here).
    engine::Handle<engine::GameObject> _enemy;

    // For desktop testing a press of the space key shoots every bolt. The engine has no
    // keyboard input yet: the front end sets this to report whether space went down this
    // frame. Empty: never pressed.
    static std::function<bool()> spaceKeyPressed;

    // Starts the flight.
    void Shoot();

    void Start() override;
    void Update() override;
    void OnCollisionEnter(engine::GameObject& other) override;
};

}  // namespace game
