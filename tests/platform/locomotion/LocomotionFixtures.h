// A world for the hero's controls: physics, virtual input with the hero's axes and buttons
// registered, a flat ground whose top lies at y = 0, and a hero (capsule of radius 0.4 and
// height 1.8, so it stands with its centre at y = 0.9) with its controller.
#pragma once

#include <cstring>
#include <string>

#include "tests/support/MathFixtures.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "platform/locomotion/InputNames.h"
#include "platform/locomotion/ThirdPersonController.h"
#include "platform/virtual_input/VirtualInput.h"

namespace hrtest {

inline constexpr double kFrame = 1.0 / 60;
inline constexpr float kStandingHeight = 0.9f;

struct HeroWorld {
    engine::World world;
    engine::PhysicsSystem& physics = world.AddSystem<engine::PhysicsSystem>(world);
    platform::virtual_input::VirtualInput& input = world.AddSystem<platform::virtual_input::VirtualInput>();
    engine::GameObject* heroObject = nullptr;
    platform::locomotion::ThirdPersonController* hero = nullptr;
    engine::Rigidbody* body = nullptr;

    explicit HeroWorld(bool registerControls = true) {
        using namespace platform::locomotion;
        if (registerControls) {
            for (const char* a : {kHorizontalAxis, kVerticalAxis, kAnalogXAxis, kAnalogYAxis}) input.RegisterAxis(a);
            for (const char* b : {kJumpButton, kFlyButton, kDescendButton}) input.RegisterButton(b);
        }
        Box("Ground", {0, -0.5f, 0}, {400, 1, 400});
        heroObject = &world.CreateObject("Hero");
        heroObject->transform().localPosition = {0, kStandingHeight, 0};
        auto* capsule = heroObject->AddComponent<engine::CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = 1.8f;
        body = heroObject->AddComponent<engine::Rigidbody>();
        body->mass = 70;
        hero = heroObject->AddComponent<ThirdPersonController>();
    }

    engine::GameObject& Box(std::string name, engine::Vec3 position, engine::Vec3 size) {
        engine::GameObject& o = world.CreateObject(std::move(name));
        o.transform().localPosition = position;
        o.AddComponent<engine::BoxCollider>()->size = size;
        return o;
    }
    // A camera object looking along (pitch, yaw), for the stick's directions.
    engine::GameObject& Camera(float pitch, float yaw) {
        engine::GameObject& cam = world.CreateObject("Camera");
        cam.transform().localRotation = engine::Quat::Euler(pitch, yaw, 0);
        hero->cameraTransform = engine::HandleOf(&cam);
        return cam;
    }

    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) world.Tick(dt);
    }
    void Seconds(double s, double dt = kFrame) { Frames(static_cast<int>(s / dt + 0.5), dt); }
    engine::Vec3 position() const { return heroObject->transform().position(); }
    engine::Vec3 flatVelocity() const { return {body->velocity.x, 0, body->velocity.z}; }
};

}  // namespace hrtest
