/*
 * Overrides camera framing values from JSON through tables that pair a key with a member pointer
 * and its allowed range. ApplyCameraTuning gives each group's table to Apply, which finds the
 * group and passes the keys that are present to the reader. Results are written straight into the
 * caller's cameras, so whatever a group leaves out stays as it was.
 */
#include "game/scenes/CameraTuning.h"

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

namespace game {
namespace {

using platform::locomotion::OrbitCamera;
using platform::vehicle::VehicleCamera;

template <class Camera>
struct Field {
    const char* key;
    // Names a member rather than an address, so a table entry works on whichever Camera object
    // Apply is given.
    float Camera::*slot;
    double min, max;
};

constexpr double kMaxSharpness = 100;

template <class Camera>
void Apply(UiBuilder& reader, const nlohmann::json& cameras, const char* group, Camera& camera,
           std::initializer_list<Field<Camera>> fields) {
    const auto it = cameras.find(group);
    if (it == cameras.end()) return;
    const std::string where = std::string("cameras.") + group;
    if (!it->is_object()) {
        reader.Report(where, "expected an object; the camera keeps its own framing");
        return;
    }
    // The table drives the lookup, so an unknown key in the JSON is ignored without a report. The
    // expression means camera.*(f.slot), because the plain dot binds tighter; the slot's current
    // value goes in as the fallback.
    for (const Field<Camera>& f : fields)
        if (it->contains(f.key))
            camera.*f.slot = static_cast<float>(reader.ReadNumber(*it, where, f.key, camera.*f.slot, f.min, f.max));
}

}  // namespace

void ApplyCameraTuning(UiBuilder& reader, const nlohmann::json& cameras, OrbitCamera& orbit, VehicleCamera& vehicle) {
    // Calling find on a JSON value that is not an object just returns end, so without this check a
    // wrongly typed value would pass silently, as if every group had been left out.
    if (!cameras.is_object()) {
        reader.Report("cameras", "expected an object; the cameras keep their own framing");
        return;
    }
    Apply<OrbitCamera>(reader, cameras, "onFoot", orbit,
                       {{"distance", &OrbitCamera::distance, 1, 50},
                        {"pivotHeight", &OrbitCamera::pivotHeight, 0, 10},
                        {"pitch", &OrbitCamera::pitch, -20, 70},
                        {"verticalFovDegrees", &OrbitCamera::verticalFovDegrees, 20, 100},
                        {"minHorizontalFovDegrees", &OrbitCamera::minHorizontalFovDegrees, 0, 150},
                        {"lookAheadTime", &OrbitCamera::lookAheadTime, 0, 5},
                        {"maxLookAhead", &OrbitCamera::maxLookAhead, 0, 10},
                        {"lookAheadSharpness", &OrbitCamera::lookAheadSharpness, 0, kMaxSharpness},
                        {"followSharpness", &OrbitCamera::followSharpness, 0, kMaxSharpness}});
    // Writes to the same orbit camera as the group above, but into different members: "distance"
    // here sets flyingDistance, not distance. The two tables share no slot, so neither call can
    // undo the other.
    Apply<OrbitCamera>(reader, cameras, "flying", orbit,
                       {{"distance", &OrbitCamera::flyingDistance, 1, 50},
                        {"pivotHeight", &OrbitCamera::flyingPivotHeight, 0, 10},
                        {"verticalFovDegrees", &OrbitCamera::flyingVerticalFovDegrees, 20, 100},
                        {"maxLookAhead", &OrbitCamera::flyingMaxLookAhead, 0, 10},
                        {"framingSharpness", &OrbitCamera::framingSharpness, 0, kMaxSharpness}});
    Apply<VehicleCamera>(reader, cameras, "vehicle", vehicle,
                         {{"distance", &VehicleCamera::distance, 1, 50},
                          {"height", &VehicleCamera::height, 0, 30},
                          {"lookAtHeight", &VehicleCamera::lookAtHeight, 0, 10},
                          {"lookAhead", &VehicleCamera::lookAhead, 0, 50},
                          {"fastLookAhead", &VehicleCamera::fastLookAhead, 0, 50},
                          {"verticalFovDegrees", &VehicleCamera::verticalFovDegrees, 20, 100},
                          {"fastVerticalFovDegrees", &VehicleCamera::fastVerticalFovDegrees, 20, 100},
                          {"minHorizontalFovDegrees", &VehicleCamera::minHorizontalFovDegrees, 0, 150},
                          {"fastSpeed", &VehicleCamera::fastSpeed, 0.1, 200},
                          {"speedSharpness", &VehicleCamera::speedSharpness, 0, kMaxSharpness},
                          {"positionSharpness", &VehicleCamera::positionSharpness, 0, kMaxSharpness},
                          {"rotationSharpness", &VehicleCamera::rotationSharpness, 0, kMaxSharpness}});
}

}  // namespace game
