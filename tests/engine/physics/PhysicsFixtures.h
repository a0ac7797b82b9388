// Test fixtures for the physics layer: a world with a physics system, builders for bodies and
// colliders, and a probe component that writes every physics notice it gets to a shared log
// as "receiver:Kind:other".
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace hrtest {

inline constexpr double kStep = engine::Time::kFixedDeltaTime;

struct NoticeLog {
    std::vector<std::string> lines;
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// Writes each notice, then runs the hook for that kind, if any.
class PhysicsProbe : public engine::Component {
public:
    explicit PhysicsProbe(NoticeLog& log) : log_(&log) {}

    std::function<void(engine::GameObject&)> onCollisionEnter, onTriggerEnter, onTriggerExit;

    void OnCollisionEnter(engine::GameObject& other) override { Record("CollisionEnter", other, onCollisionEnter); }
    void OnTriggerEnter(engine::GameObject& other) override { Record("TriggerEnter", other, onTriggerEnter); }
    void OnTriggerExit(engine::GameObject& other) override { Record("TriggerExit", other, onTriggerExit); }

private:
    void Record(const char* kind, engine::GameObject& other, const std::function<void(engine::GameObject&)>& hook) {
        log_->lines.push_back(gameObject().name() + ":" + kind + ":" + other.name());
        if (hook) {
            auto copy = hook;  // the hook may replace itself
            copy(other);
        }
    }
    NoticeLog* log_;
};

class PhysicsWorldTest {
public:
    engine::World world;
    engine::PhysicsSystem& physics = world.AddSystem<engine::PhysicsSystem>(world);

    // Runs `steps` fixed steps, one frame each.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) world.Tick(kStep);
    }

    engine::GameObject& Object(std::string name, engine::Vec3 position, engine::Transform* parent = nullptr) {
        engine::GameObject& o = world.CreateObject(std::move(name), parent);
        o.transform().localPosition = position;
        return o;
    }
    // A static box (no Rigidbody).
    engine::BoxCollider& StaticBox(std::string name, engine::Vec3 position, engine::Vec3 size) {
        auto* box = Object(std::move(name), position).AddComponent<engine::BoxCollider>();
        box->size = size;
        return *box;
    }
    engine::BoxCollider& Trigger(std::string name, engine::Vec3 position, engine::Vec3 size) {
        auto& o = Object(std::move(name), position);
        auto* box = o.AddComponent<engine::BoxCollider>();
        box->size = size;
        box->isTrigger = true;  // read when it joins the world, at the next step
        return *box;
    }
    // A dynamic body of one shape.
    template <class Shape>
    engine::Rigidbody& Body(std::string name, engine::Vec3 position, std::function<void(Shape&)> setUp = {}) {
        auto& o = Object(std::move(name), position);
        auto* shape = o.AddComponent<Shape>();
        if (setUp) setUp(*shape);
        return *o.AddComponent<engine::Rigidbody>();
    }
};

}  // namespace hrtest
