// A vehicle's model as the car drives: the wheel nodes of the ambulance's model roll with the
// distance driven and the front pair (only) points where the car steers; the beacons flash twice
// a second, on a parked copy too.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/graphics/ModelRenderer.h"
#include "engine/model/GltfModel.h"
#include "engine/model/Model.h"
#include "game/gameplay/VehicleLook.h"
#include "tests/platform/vehicle/VehicleFixtures.h"

namespace game {
namespace {

using platform::vehicle::kSteerAxis;
using platform::vehicle::kThrottleAxis;

engine::model::Model Ambulance() {
    std::ifstream in(std::string(HR_SOURCE_DIR) + "/assets/models/vehicles/ambulance.glb", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto model = engine::model::ReadGlb(bytes.data(), bytes.size(), error);
    EXPECT_TRUE(model) << error;
    return model ? std::move(*model) : engine::model::Model{};
}

// Each wheel's model-space matrix in the pose the renderer's turns give.
std::map<std::string, glm::mat4> WheelMatrices(const engine::model::Model& m, const engine::ModelRenderer& r) {
    auto pose = engine::model::RestPose(m);
    for (const auto& [name, q] : r.nodeTurns) engine::model::TurnNode(m, name, glm::quat(q.w, q.x, q.y, q.z), pose);
    std::vector<glm::mat4> world;
    engine::model::NodeMatrices(m, pose, world);
    std::map<std::string, glm::mat4> out;
    for (const char* w : {"wheelFL", "wheelFR", "wheelRL", "wheelRR"}) {
        const int node = m.FindNode(w);
        EXPECT_GE(node, 0) << w;
        if (node >= 0) out[w] = world[static_cast<std::size_t>(node)];
    }
    return out;
}

TEST(VehicleLook, TheWheelsRollWithTheDistanceAndTheFrontPairSteers) {
    const engine::model::Model model = Ambulance();
    ASSERT_FALSE(model.nodes.empty());
    hrtest::DriveWorld w;
    auto& car = w.Car("ambulance", {0, 1, 0});
    auto* look = car.gameObject().AddComponent<engine::ModelRenderer>();
    auto* wheels = car.gameObject().AddComponent<VehicleLook>();
    wheels->wheelRadius = 0.4f;
    w.Seconds(1);
    w.input.SetAxis(kThrottleAxis, 1);
    w.Seconds(1.5);
    // Straight on: every wheel rolls by the distance over its radius, the top going forwards.
    const engine::Vec3 from = car.transform().position();
    const float rollFrom = wheels->roll();
    w.Seconds(0.2);
    const float distance = (car.transform().position() - from).Length();
    ASSERT_GT(distance, 0.8f);
    ASSERT_LT(distance, 2 * 3.14159f * 0.4f);
    // (roll() is kept within a turn: compared modulo 360 degrees)
    EXPECT_NEAR(std::remainder(wheels->roll() - rollFrom - distance / 0.4f * 57.29578f, 360.0f), 0.0f, 8.0f);
    for (const auto& [name, m] : WheelMatrices(model, *look)) {
        SCOPED_TRACE(name);
        const float roll = glm::radians(wheels->roll());
        EXPECT_NEAR(m[1].z, std::sin(roll), 1e-3f);  // the wheel's up axis tips forwards
        EXPECT_NEAR(m[0].z, 0.0f, 1e-3f);            // its axle straight across
    }
    // Steering right: the front wheels' axles turn by the car's steer angle (the wheels point
    // right), the rear ones stay across.
    w.input.SetAxis(kSteerAxis, 1);
    w.Seconds(0.4);
    EXPECT_NEAR(wheels->steer(), car.maxSteerAngle, 0.01f);
    for (const auto& [name, m] : WheelMatrices(model, *look)) {
        SCOPED_TRACE(name);
        const bool front = name[5] == 'F';
        EXPECT_NEAR(m[0].z, front ? -std::sin(glm::radians(car.maxSteerAngle)) : 0.0f, 1e-3f);
    }
    // Back to straight, no faster than the steering rate.
    w.input.SetAxis(kSteerAxis, 0);
    w.Frames(3);
    EXPECT_LT(wheels->steer(), car.maxSteerAngle);
    EXPECT_GE(wheels->steer(), car.maxSteerAngle - 3 * wheels->steerRate / 60 - 0.01f);
}

TEST(VehicleLook, TheBeaconsFlashTwiceASecondOnAParkedCopyToo) {
    engine::World world;
    engine::GameObject& parked = world.CreateObject("vehicle");
    auto* look = parked.AddComponent<engine::ModelRenderer>();
    auto* lights = parked.AddComponent<VehicleLook>();
    world.Tick(0.02);
    struct Case {
        double clock;
        float glow;
    };
    for (const Case& c : {Case{0.05, 1}, Case{0.2, 1}, Case{0.3, 0.05f}, Case{0.45, 0.05f}, Case{0.55, 1}, Case{0.8, 0.05f}, Case{10.1, 1}}) {
        SCOPED_TRACE(c.clock);
        lights->Advance(0.02f, c.clock);
        EXPECT_FLOAT_EQ(look->glowScale.at("beacon"), c.glow);
        EXPECT_EQ(lights->roll(), 0.0f);  // no car under it: the wheels stand still
        EXPECT_EQ(look->nodeTurns.at("wheelFL"), engine::Quat::Identity());
    }
}

}  // namespace
}  // namespace game
