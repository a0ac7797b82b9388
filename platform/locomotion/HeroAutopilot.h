// Flies the hero to a point through the hero's own controls, as a player would: it taps "Fly"
// when the hero is not flying, deflects the stick ("Horizontal", "Vertical") relative to the
// camera's view, and holds "Jump" to rise and "Descend" to sink. It never moves the hero
// itself, so contacts and triggers on the way happen as in play.
//
// Route: `cruiseClimb` above the higher of the start and the point, straight towards it; when
// a collider (on `obstacleLayers`) stands within `lookAhead` units in the way, anywhere from
// the hero's feet up to its head (rays 0.15 m apart), it rises until the way is clear;
// `descentDistance` units short of the point it comes down to the point's height. The point
// is reached when the hero's centre (its capsule's centre) is within `arrivalRadius` of it;
// the controls then rest. The written axes must be registered (the hero's controls on
// screen): an axis that is not is reported once in the log.
//
// Works in FixedUpdate, after the controller (add it after the ThirdPersonController), and
// taps in Update.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsSystem.h"
#include "platform/locomotion/ThirdPersonController.h"

namespace platform::locomotion {

class HeroAutopilot : public engine::Component {
public:
    float arrivalRadius = 1.0f;
    float lookAhead = 4.0f;
    float descentDistance = 3.0f;
    // How far above the higher of its start and the point it cruises, so it skims neither the
    // ground nor water on the way.
    float cruiseClimb = 1.0f;
    // Height band around the height wanted within which it neither rises nor sinks.
    float heightTolerance = 0.3f;
    engine::LayerMask obstacleLayers = engine::kDefaultRaycastLayers;

    // Starts flying to `point`.
    void SetTarget(engine::Vec3 point);
    // Lets go of the controls and stops steering.
    void Stop();
    bool active() const { return active_; }
    // The last target was reached (and the autopilot has let go since).
    bool arrived() const { return arrived_; }
    engine::Vec3 targetPoint() const { return target_; }

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDisable() override;

private:
    void Release();
    bool Blocked(engine::Vec3 direction, float horizontalDistance) const;
    // The middle of the hero's body: its capsule's centre.
    engine::Vec3 Centre() const;

    engine::Handle<ThirdPersonController> hero_;
    engine::Vec3 target_{};
    float cruiseHeight_ = 0;
    bool active_ = false;
    bool arrived_ = false;
    int flyTapCooldown_ = 0;  // frames
    bool missingAxisLogged_ = false;
};

}  // namespace platform::locomotion
