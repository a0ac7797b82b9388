/*
 * Picks the camera the player sees through and does the projection arithmetic for it.
 * FindActiveView copies the chosen camera's place and field of view into an ActiveView; its pose
 * can then go to ProjectToScreen, which asks VerticalFovOn for the angle that fits the screen's
 * shape. Nothing is kept between calls.
 */
#include "platform/active_view/ActiveView.h"

#include <algorithm>
#include <cmath>

#include "platform/camera_rig/CameraRig.h"
#include "platform/locomotion/OrbitCamera.h"
#include "platform/vehicle/VehicleCamera.h"

namespace platform::active_view {
namespace {

bool InPlay(const engine::GameObject* target) { return target && target->activeInHierarchy(); }

constexpr float kDegToRad = 3.14159265f / 180.0f;

ActiveView ViewOf(const engine::GameObject& camera, ViewSource source, float verticalFovDegrees = CameraPose{}.verticalFovDegrees,
                  float minHorizontalFovDegrees = 0) {
    ActiveView v;
    v.pose.position = camera.transform().position();
    v.pose.rotation = camera.transform().rotation();
    v.pose.verticalFovDegrees = verticalFovDegrees;
    v.pose.minHorizontalFovDegrees = minHorizontalFovDegrees;
    v.source = source;
    return v;
}

}  // namespace

std::optional<ActiveView> FindActiveView(const engine::World& world) {
    // The order of the three loops is the priority; within a loop the first match wins. A brain
    // passes no angles, so its view gets the default 60 degrees and no horizontal floor.
    for (const auto* brain : world.FindObjectsOfType<camera_rig::CameraBrain>())
        if (brain->isActiveAndEnabled() && brain->live()) return ViewOf(brain->gameObject(), ViewSource::Brain);
    for (const auto* orbit : world.FindObjectsOfType<locomotion::OrbitCamera>())
        if (orbit->isActiveAndEnabled() && InPlay(orbit->target())) return ViewOf(orbit->gameObject(), ViewSource::Orbit, orbit->fieldOfView(), orbit->minHorizontalFovDegrees);
    for (const auto* car : world.FindObjectsOfType<vehicle::VehicleCamera>())
        if (car->isActiveAndEnabled() && InPlay(car->target())) return ViewOf(car->gameObject(), ViewSource::Vehicle, car->fieldOfView(), car->minHorizontalFovDegrees);
    return std::nullopt;
}

float VerticalFovOn(const CameraPose& pose, float width, float height) {
    if (pose.minHorizontalFovDegrees <= 0 || width <= 0 || height <= 0) return pose.verticalFovDegrees;
    // The cap keeps the half angle at 85 degrees or less, where the tangent is finite. With a
    // floor of 90 on a square screen, needed is 90 and replaces an own angle of 60; on a screen
    // twice as wide as high it is about 53, so 60 stays.
    const float across = std::min(pose.minHorizontalFovDegrees, 170.0f) * 0.5f * kDegToRad;
    const float needed = 2 * std::atan(std::tan(across) * height / width) / kDegToRad;
    return std::max(pose.verticalFovDegrees, needed);
}

ScreenProjection ProjectToScreen(const CameraPose& pose, engine::Vec3 point, float width, float height) {
    const engine::Vec3 local = pose.rotation.Inverse() * (point - pose.position);
    ScreenProjection out;
    out.inFront = local.z > 1e-4f;
    // The absolute value keeps left and right for a point behind: local (1, 0, -2) still lands
    // right of centre. The lower bound avoids dividing by zero for a point in the camera's plane.
    const float depth = std::fabs(local.z) > 1e-4f ? std::fabs(local.z) : 1e-4f;
    const float tanHalf = std::tan(VerticalFovOn(pose, width, height) * 0.5f * kDegToRad);
    const float aspect = height > 0 ? width / height : 1.0f;
    // The camera looks along +Z with +Y up, so +X is to the viewer's right on a left-handed
    // screen: the same frame the renderer's projection uses.
    const float ndcX = local.x / (depth * tanHalf * aspect);
    const float ndcY = local.y / (depth * tanHalf);
    out.point = {(ndcX * 0.5f + 0.5f) * width, (ndcY * 0.5f + 0.5f) * height};
    return out;
}

}  // namespace platform::active_view
