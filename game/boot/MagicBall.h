// The loading screen's thrown ball: as it starts it leaves its parent where it is and flies
// straight at the camera at `throwSpeed`. When it touches a glass pane (an object carrying a
// brokenGlassVR) it cracks the pane, scaled up to 5, and, when there is a loading manager,
// plays the breaking-glass sound and shows the loading canvas; then the ball disappears. Any
// other contact leaves it flying under physics.
//
// Needs a Rigidbody (and a collider) on its object; without one, or without a camera, it is
// logged once and not thrown.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class MagicBall : public engine::Component {
public:
    // The pane's local scale after the hit.
    static constexpr float kShatteredPaneScale = 5;
    // Closer to the camera than this, the ball gets no velocity.
    static constexpr float kMinimumThrowDistance = 0.00001f;

    // The ball's own rigid body, taken at Start.
    engine::Handle<engine::Rigidbody> rb;
    // The camera the ball flies at (its object's transform).
    engine::Handle<engine::GameObject> mainCam;
    // World position of the ball when it started.
    engine::Vec3 startingPosition{};
    // Speed of the throw, units per second.
    float throwSpeed = 0;

    // Places the ball at startingPosition, detaches it from its parent (keeping where it is)
    // and sends it at the camera at throwSpeed.
    void ThrowTowardsScreen();

    void Start() override;
    void OnCollisionEnter(engine::GameObject& other) override;
};

}  // namespace game
