/*
 * Every late update scans the world's virtual cameras for a winner, asks it for a freshly computed
 * state, mixes that with a saved starting state while a blend runs, and writes the result to the
 * brain's own transform. The virtual cameras never touch the real camera themselves. They share
 * one counter that hands out enable numbers, which settles ties between equal priorities.
 */
#include "platform/camera_rig/CameraRig.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"

namespace platform::camera_rig {

using engine::Quat;
using engine::Vec3;

namespace {

unsigned long long nextEnableOrder = 1;

// The heading of `rotation`: its turn about the vertical axis only.
Quat Heading(Quat rotation) {
    Vec3 f = rotation * Vec3{0, 0, 1};
    f.y = 0;
    // A rotation facing straight up or down leaves nothing after flattening, and a zero vector has
    // no direction to look along, so it counts as no turn.
    return f.Length() < 1e-6f ? Quat::Identity() : Quat::LookRotation(f);
}

void Place(engine::Transform& t, const CameraState& s) {
    t.SetPosition(s.position);
    // The state is in world space but only the local rotation is set, so the parent's rotation is
    // divided out first. With a parent turned 90 degrees about the vertical and 120 wanted, the
    // local turn is 30.
    t.localRotation = t.parent() ? t.parent()->rotation().Inverse() * s.rotation : s.rotation;
}

// Starts and ends with zero speed: 0.25 gives 0.15625, 0.5 gives 0.5, and 1 gives 1.
float EaseInOut(float u) { return u * u * (3 - 2 * u); }

}  // namespace

void VirtualCamera::OnEnable() { enableOrder_ = nextEnableOrder++; }

CameraState VirtualCamera::State() const {
    CameraState s{transform().position(), transform().rotation()};
    if (body == Body::FixedOffset)
        if (auto* target = follow.Get())
            s.position = target->transform().position() + Heading(target->transform().rotation()) * followOffset;
    if (aim == Aim::Composer)
        if (auto* target = lookAt.Get()) {
            const Vec3 point = target->transform().position() + trackedObjectOffset;
            // Aims from the position the body stage has just set, so the two stages must stay in
            // this order. A point on top of the camera gives no direction, and the camera's own
            // rotation is kept.
            if ((point - s.position).Length() > 1e-5f) s.rotation = Quat::LookRotation(point - s.position);
        }
    return s;
}

void CameraBrain::LateUpdate() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* cam : world().FindObjectsOfType<VirtualCamera>()) {
        if (!cam->enabled()) continue;
        if (!best || cam->priority > best->priority ||
            (cam->priority == best->priority && cam->enableOrder() > best->enableOrder()))
            best = cam;
    }
    // With no candidate the transform stays where it is. Forgetting the live camera makes the next
    // one a cut, not a blend.
    if (!best) {
        live_.Reset();
        blending_ = false;
        return;
    }
    if (best != live_.Get()) {
        // The first live camera is cut to; later changes blend from where the camera is.
        const bool hadLive = static_cast<bool>(live_);
        live_ = engine::Handle<VirtualCamera>(best);
        blending_ = hadLive && defaultBlend > 0;
        blendElapsed_ = 0;
        // Taken from the transform, not from the old camera's state, so a change in the middle of
        // a blend goes on from the mixed pose without a jump.
        blendFrom_ = {transform().position(), transform().rotation()};
    }
    CameraState target = best->State();
    if (blending_) {
        blendElapsed_ += world().time().unscaledDeltaTime;
        const float u = std::clamp(static_cast<float>(blendElapsed_ / defaultBlend), 0.0f, 1.0f);
        const float k = EaseInOut(u);
        // The end of the blend is the state computed this frame, so it keeps up with a moving
        // target.
        target = {engine::Lerp(blendFrom_.position, target.position, k), Quat::Slerp(blendFrom_.rotation, target.rotation, k)};
        if (u >= 1) blending_ = false;
    }
    Place(transform(), target);
}

}  // namespace platform::camera_rig
