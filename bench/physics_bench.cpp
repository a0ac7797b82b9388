// Cost of the physics layer in a town like the game's: 200 static houses on a ground box (each
// a child of a "Town" root, as a scene builder makes them), a vehicle (a compound of a chassis
// and four wheels) driven across it, a hero capsule walking, three crates, a kinematic door
// swinging and ten trigger volumes (water and landing markers). Each iteration is one fixed
// step of the physics system (transforms in, Bullet step, transforms out, notices).
//   BM_PhysicsStep/Town         the scene above
//   BM_PhysicsStep/StaticOnly   the 201 static colliders alone (what following their transforms costs)
//   BM_GroundRaycast            one downward ray from above the town, as a ground check makes
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace {

using namespace engine;

constexpr double kStep = Time::kFixedDeltaTime;
constexpr int kHousesX = 20, kHousesZ = 10;
constexpr float kSpacing = 10;

struct Town {
    World world;
    PhysicsSystem& physics = world.AddSystem<PhysicsSystem>(world);
    Rigidbody* vehicle = nullptr;
    Rigidbody* hero = nullptr;
    Rigidbody* door = nullptr;
    long long steps = 0;

    explicit Town(bool withBodies) {
        GameObject& root = world.CreateObject("Town");
        GameObject& ground = world.CreateObject("Ground", &root.transform());
        ground.transform().localPosition = {kHousesX * kSpacing / 2, -0.5f, kHousesZ * kSpacing / 2};
        ground.AddComponent<BoxCollider>()->size = {kHousesX * kSpacing + 40, 1, kHousesZ * kSpacing + 40};
        for (int x = 0; x < kHousesX; ++x)
            for (int z = 0; z < kHousesZ; ++z) {
                GameObject& house = world.CreateObject("House" + std::to_string(x) + "_" + std::to_string(z), &root.transform());
                const float height = 3.0f + static_cast<float>((x * 7 + z * 3) % 6);
                house.transform().localPosition = {x * kSpacing, height / 2, z * kSpacing};
                house.AddComponent<BoxCollider>()->size = {5, height, 5};
            }
        if (!withBodies) return;
        physics.SetLayerName(8, "Liquid");
        physics.SetLayerName(9, "GreenCP");
        for (int i = 0; i < 10; ++i) {
            GameObject& t = world.CreateObject("Trigger" + std::to_string(i), &root.transform());
            t.layer = i < 5 ? 8 : 9;
            t.transform().localPosition = {5.0f + 2 * kSpacing * static_cast<float>(i), 0.5f, 5.0f + static_cast<float>(i % 3) * kSpacing};
            auto* box = t.AddComponent<BoxCollider>();
            box->size = {4, 2, 4};
            box->isTrigger = true;
        }
        GameObject& car = world.CreateObject("Vehicle");
        car.transform().localPosition = {5, 1.2f, 5};
        car.AddComponent<BoxCollider>()->size = {2, 0.8f, 4};
        for (int i = 0; i < 4; ++i) {
            GameObject& wheel = world.CreateObject("Wheel" + std::to_string(i), &car.transform());
            wheel.transform().localPosition = {i % 2 ? 1.0f : -1.0f, -0.6f, i < 2 ? 1.5f : -1.5f};
            wheel.AddComponent<SphereCollider>()->radius = 0.45f;
        }
        vehicle = car.AddComponent<Rigidbody>();
        vehicle->mass = 1200;
        GameObject& h = world.CreateObject("Hero");
        h.transform().localPosition = {5, 1, 15};
        h.AddComponent<CapsuleCollider>();
        hero = h.AddComponent<Rigidbody>();
        hero->freezeRotation = true;
        for (int i = 0; i < 3; ++i) {
            GameObject& crate = world.CreateObject("Crate" + std::to_string(i));
            crate.transform().localPosition = {15.0f + 3 * static_cast<float>(i), 4, 25};
            crate.AddComponent<BoxCollider>();
            crate.AddComponent<Rigidbody>();
        }
        GameObject& d = world.CreateObject("Door");
        d.transform().localPosition = {25, 1.5f, 15};
        d.AddComponent<BoxCollider>()->size = {3, 3, 0.2f};
        door = d.AddComponent<Rigidbody>();
        door->isKinematic = true;
    }

    void Step() {
        if (vehicle) {
            // Driving and walking: the controllers set velocities each step; both go round
            // the town's streets and are put back at the start every 20 s.
            if (steps % 1000 == 0) {
                vehicle->transform().localPosition = {5, 1.2f, 5};
                hero->transform().localPosition = {5, 1, 15};
            }
            vehicle->velocity = {8, vehicle->velocity.y, 0};
            hero->velocity = {4, hero->velocity.y, 0};
            door->transform().localRotation = Quat::AngleAxis(static_cast<float>(steps % 180), {0, 1, 0});
        }
        physics.OnFixedStep(world, kStep);
        ++steps;
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Town town(state.range(0) != 0);
    for (int i = 0; i < 100; ++i) town.Step();  // settle: crates land and sleep
    for (auto _ : state) town.Step();
    state.counters["bodies"] = town.physics.bodyCount();
    state.counters["colliders"] = town.physics.staticColliderCount();
}
BENCHMARK(BM_PhysicsStep)->Arg(1)->Arg(0)->ArgNames({"bodies"})->Unit(benchmark::kMicrosecond);

void BM_GroundRaycast(benchmark::State& state) {
    Town town(true);
    for (int i = 0; i < 10; ++i) town.Step();
    float x = 0;
    for (auto _ : state) {
        x = x > 190 ? 0 : x + 0.37f;
        benchmark::DoNotOptimize(town.physics.Raycast({x, 20, 7}, {0, -1, 0}, 30));
    }
}
BENCHMARK(BM_GroundRaycast)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
