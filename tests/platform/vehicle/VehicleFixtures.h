// A world for driving: physics, virtual input with the driving axes registered, a flat ground
// (600 × 600 unless told) whose top lies at y = 0, and cars: a 1.8 × 0.6 × 4 chassis box of 1200 mass on a
// VehicleController, standing on its suspension with its origin about 0.9 above the ground.
#pragma once

#include <cstring>
#include <string>

#include "tests/support/MathFixtures.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "platform/vehicle/InputNames.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/virtual_input/VirtualInput.h"

namespace hrtest {

inline constexpr double kFrame = 1.0 / 60;

struct DriveWorld {
    engine::World world;
    engine::PhysicsSystem& physics = world.AddSystem<engine::PhysicsSystem>(world);
    platform::virtual_input::VirtualInput& input = world.AddSystem<platform::virtual_input::VirtualInput>();

    explicit DriveWorld(bool registerAxes = true, float groundSize = 600) {
        using namespace platform::vehicle;
        if (registerAxes)
            for (const char* a : {kThrottleAxis, kBrakeAxis, kSteerAxis}) input.RegisterAxis(a);
        Box("Ground", {0, -0.5f, 0}, {groundSize, 1, groundSize});
    }

    engine::GameObject& Box(std::string name, engine::Vec3 position, engine::Vec3 size) {
        engine::GameObject& o = world.CreateObject(std::move(name));
        o.transform().localPosition = position;
        o.AddComponent<engine::BoxCollider>()->size = size;
        return o;
    }
    platform::vehicle::VehicleController& Car(std::string name, engine::Vec3 position, float yaw = 0) {
        engine::GameObject& o = world.CreateObject(std::move(name));
        o.transform().localPosition = position;
        o.transform().localRotation = engine::Quat::Euler(0, yaw, 0);
        o.AddComponent<engine::BoxCollider>()->size = {1.8f, 0.6f, 4};
        o.AddComponent<engine::Rigidbody>()->mass = 1200;
        return *o.AddComponent<platform::vehicle::VehicleController>();
    }

    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) world.Tick(dt);
    }
    void Seconds(double s, double dt = kFrame) { Frames(static_cast<int>(s / dt + 0.5), dt); }
};

// The heading of an object in degrees (0 along +Z, positive towards +X).
inline float Heading(const engine::GameObject& o) {
    const engine::Vec3 f = o.transform().forward();
    return std::atan2(f.x, f.z) * 57.29577951f;
}

}  // namespace hrtest
