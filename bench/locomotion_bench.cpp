// Cost of a frame of play with the hero's and the vehicle's controls: a town of 100 static
// boxes (houses) on a ground, the hero walking in circles under its controller with its orbit
// camera, and the car driving in circles under its controller (four suspension rays a step)
// with its camera. Each iteration is one 1/60 s frame of the world (fixed steps, Update,
// LateUpdate), so about five iterations in six run a physics step.
//   BM_LocomotionFrame/Both     hero and car
//   BM_LocomotionFrame/Hero     hero only
//   BM_LocomotionFrame/Car      car only
//   BM_LocomotionFrame/TownOnly neither (the world and the static town alone)
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "platform/locomotion/InputNames.h"
#include "platform/locomotion/OrbitCamera.h"
#include "platform/locomotion/ThirdPersonController.h"
#include "platform/vehicle/InputNames.h"
#include "platform/vehicle/VehicleCamera.h"
#include "platform/vehicle/VehicleController.h"
#include "platform/virtual_input/VirtualInput.h"

namespace {

using namespace engine;
namespace loco = platform::locomotion;
namespace veh = platform::vehicle;

constexpr double kFrame = 1.0 / 60;

struct Town {
    World world;
    PhysicsSystem& physics = world.AddSystem<PhysicsSystem>(world);
    platform::virtual_input::VirtualInput& input = world.AddSystem<platform::virtual_input::VirtualInput>();

    Town(bool hero, bool car) {
        for (const char* a : {loco::kHorizontalAxis, loco::kVerticalAxis, loco::kAnalogXAxis, loco::kAnalogYAxis, veh::kThrottleAxis,
                              veh::kBrakeAxis, veh::kSteerAxis})
            input.RegisterAxis(a);
        GameObject& root = world.CreateObject("Town");
        GameObject& ground = world.CreateObject("Ground", &root.transform());
        ground.transform().localPosition = {0, -0.5f, 0};
        ground.AddComponent<BoxCollider>()->size = {200, 1, 200};
        for (int x = 0; x < 10; ++x)
            for (int z = 0; z < 10; ++z) {
                GameObject& house = world.CreateObject("House" + std::to_string(x * 10 + z), &root.transform());
                const float height = 3.0f + static_cast<float>((x * 7 + z * 3) % 6);
                house.transform().localPosition = {-90 + 20.0f * x, height / 2, -90 + 20.0f * z};
                house.AddComponent<BoxCollider>()->size = {6, height, 6};
            }
        if (hero) {
            GameObject& h = world.CreateObject("Hero");
            h.transform().localPosition = {-80, 0.9f, -70};
            auto* capsule = h.AddComponent<CapsuleCollider>();
            capsule->radius = 0.4f;
            capsule->height = 1.8f;
            h.AddComponent<Rigidbody>()->mass = 70;
            auto* controller = h.AddComponent<loco::ThirdPersonController>();
            GameObject& cam = world.CreateObject("Camera");
            cam.AddComponent<loco::OrbitCamera>()->SetTarget(h);
            controller->cameraTransform = HandleOf(&cam);
            input.SetAxis(loco::kVerticalAxis, 1);
            input.SetAxis(loco::kAnalogXAxis, 0.3f);  // the camera turns, so the hero walks in circles
        }
        if (car) {
            GameObject& c = world.CreateObject("Car");
            c.transform().localPosition = {-80, 1, -80};
            c.AddComponent<BoxCollider>()->size = {1.8f, 0.6f, 4};
            c.AddComponent<Rigidbody>()->mass = 1200;
            c.AddComponent<veh::VehicleController>()->topSpeed = 12;
            world.CreateObject("rccCamera").AddComponent<veh::VehicleCamera>()->SetTarget(c);
            input.SetAxis(veh::kThrottleAxis, 1);
            input.SetAxis(veh::kSteerAxis, 0.4f);
        }
        for (int i = 0; i < 120; ++i) world.Tick(kFrame);  // settled and moving
    }
};

void BM_LocomotionFrame(benchmark::State& state, bool hero, bool car) {
    Town town(hero, car);
    for (auto _ : state) town.world.Tick(kFrame);
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_LocomotionFrame, Both, true, true);
BENCHMARK_CAPTURE(BM_LocomotionFrame, Hero, true, false);
BENCHMARK_CAPTURE(BM_LocomotionFrame, Car, false, true);
BENCHMARK_CAPTURE(BM_LocomotionFrame, TownOnly, false, false);

}  // namespace

BENCHMARK_MAIN();
