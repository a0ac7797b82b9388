// A camera rig: virtual cameras say where a camera could stand and look; the brain on the real
// camera's object follows the live one (the highest priority among the active virtual cameras;
// on a tie the one enabled last) and blends to a new live camera over `defaultBlend` seconds.
//
// A virtual camera's place comes from its stages:
//   body  FixedOffset: the followed object's position plus `followOffset`, turned with the
//         object's heading (its rotation about the vertical axis); None: its own position.
//   aim   Composer: looks at the looked-at object's position raised by `trackedObjectOffset`;
//         None: its own rotation.
// The brain works in LateUpdate, after the targets moved, and in real time, so blends go on
// while the game is frozen (cut scenes).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace platform::camera_rig {

// Where a camera stands and how it is turned, in world space.
struct CameraState {
    engine::Vec3 position{};
    engine::Quat rotation{};
};

class VirtualCamera : public engine::Component {
public:
    enum class Body { None, FixedOffset };
    enum class Aim { None, Composer };

    engine::Handle<engine::GameObject> follow;
    engine::Handle<engine::GameObject> lookAt;
    int priority = 10;
    Body body = Body::None;
    engine::Vec3 followOffset{0, 0, -10};
    Aim aim = Aim::None;
    engine::Vec3 trackedObjectOffset{};

    // Where this camera would put the real one now.
    CameraState State() const;
    // Order of enabling, for ties in priority (later wins).
    unsigned long long enableOrder() const { return enableOrder_; }

    void OnEnable() override;

private:
    unsigned long long enableOrder_ = 0;
};

class CameraBrain : public engine::Component {
public:
    float defaultBlend = 2.0f;  // seconds of real time; 0 cuts

    // The live virtual camera, or null when none is active.
    VirtualCamera* live() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }

    void LateUpdate() override;

private:
    engine::Handle<VirtualCamera> live_;
    bool blending_ = false;
    double blendElapsed_ = 0;
    CameraState blendFrom_{};
};

}  // namespace platform::camera_rig
