#include "platform/active_view/ActiveView.h"

#include <cmath>

#include "platform/camera_rig/CameraRig.h"
#include "platform/locomotion/OrbitCamera.h"
#include "platform/vehicle/VehicleCamera.h"

namespace platform::active_view {
namespace {

bool InPlay(const engine::GameObject* target) { return target && target->activeInHierarchy(); }

ActiveView ViewOf(const engine::GameObject& camera, ViewSource source, float verticalFovDegrees) {
    ActiveView v;
    v.pose.position = camera.transform().position();
    v.pose.rotation = camera.transform().rotation();
    v.pose.verticalFovDegrees = verticalFovDegrees;
    v.source = source;
    return v;
}

}  // namespace

std::optional<ActiveView> FindActiveView(const engine::World& world) {
    for (const auto* brain : world.FindObjectsOfType<camera_rig::CameraBrain>())
        if (brain->isActiveAndEnabled() && brain->live()) return ViewOf(brain->gameObject(), ViewSource::Brain, CameraPose{}.verticalFovDegrees);
    for (const auto* orbit : world.FindObjectsOfType<locomotion::OrbitCamera>())
        if (orbit->isActiveAndEnabled() && InPlay(orbit->target())) return ViewOf(orbit->gameObject(), ViewSource::Orbit, orbit->fieldOfView());
    for (const auto* car : world.FindObjectsOfType<vehicle::VehicleCamera>())
        if (car->isActiveAndEnabled() && InPlay(car->target())) return ViewOf(car->gameObject(), ViewSource::Vehicle, car->fieldOfView());
    return std::nullopt;
}

ScreenProjection ProjectToScreen(const CameraPose& pose, engine::Vec3 point, float width, float height) {
    const engine::Vec3 local = pose.rotation.Inverse() * (point - pose.position);
    ScreenProjection out;
    out.inFront = local.z > 1e-4f;
    const float depth = std::fabs(local.z) > 1e-4f ? std::fabs(local.z) : 1e-4f;
    const float tanHalf = std::tan(pose.verticalFovDegrees * 0.5f * 3.14159265f / 180.0f);
    const float aspect = height > 0 ? width / height : 1.0f;
    // The camera looks along +Z with +Y up, so +X is to the viewer's right on a left-handed
    // screen: the same frame the renderer's projection uses.
    const float ndcX = local.x / (depth * tanHalf * aspect);
    const float ndcY = local.y / (depth * tanHalf);
    out.point = {(ndcX * 0.5f + 0.5f) * width, (ndcY * 0.5f + 0.5f) * height};
    return out;
}

}  // namespace platform::active_view
