// The arcade car: standing on its suspension, top speed, braking and reversing, steering,
// staying upright, the game's writes to its body, and reproducible runs.
#include "platform/vehicle/VehicleController.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "tests/platform/vehicle/VehicleFixtures.h"

namespace {

using namespace engine;
using namespace platform::vehicle;
using hrtest::DriveWorld;

TEST(VehicleController, StandsUprightOnItsSuspensionWithTheBodyOffTheGround) {
    // NOTE: a small ground: rays onto very large boxes land up to ~1 cm off (Bullet's default
    // ray test against convex shapes), which would hide an error of the same size here.
    DriveWorld w(true, 40);
    VehicleController& car = w.Car("Car", {0, 2, 0});
    w.Seconds(3);
    EXPECT_EQ(car.groundedWheels(), 4);
    // The wheels' attachment 0.2 below the origin; reach 0.85, compressed by g / stiffness.
    const float expected = 0.2f + car.suspensionRestLength + car.wheelRadius - 9.81f / car.suspensionStiffness;
    EXPECT_NEAR(car.transform().position().y, expected, 0.01f);
    EXPECT_GT(car.transform().position().y - 0.3f, 0.3f);  // chassis bottom well clear
    EXPECT_GT((car.transform().rotation() * Vec3{0, 1, 0}).y, 0.9999f);
    // At rest: no motion; between steps the vertical velocity holds the springs' push that
    // gravity takes back in the next step.
    const Vec3 v = car.body()->velocity;
    EXPECT_LT(std::fabs(v.x) + std::fabs(v.z), 0.01f);
    EXPECT_NEAR(v.y, 9.81f * 0.02f, 0.01f);
    const Vec3 before = car.transform().position();
    w.Seconds(1);
    EXPECT_LT(Vec3::Distance(car.transform().position(), before), 1e-3f);
}

TEST(VehicleController, AcceleratesToItsTopSpeedAndNoFurther) {
    for (float top : {10.0f, 20.0f, 30.0f}) {
        SCOPED_TRACE(top);
        DriveWorld w;
        VehicleController& car = w.Car("Car", {0, 1, 0});
        car.topSpeed = top;
        w.Seconds(1);
        w.input.SetAxis(kThrottleAxis, 1);
        float last = 0, fastest = 0;
        bool rising = true;
        const double needed = top / car.acceleration;
        for (int i = 0; i < static_cast<int>((needed + 2) * 60); ++i) {
            w.Frames(1);
            const float s = car.forwardSpeed();
            if (s + 0.01f < last) rising = false;  // the suspension's bounce may dip it by a hair
            fastest = std::max(fastest, s);
            last = s;
        }
        EXPECT_TRUE(rising);
        EXPECT_NEAR(car.forwardSpeed(), top, 0.01f);
        EXPECT_LE(fastest, top + 0.01f);
        EXPECT_NEAR(car.body()->velocity.Length(), top, 0.01f);
        // Half the way there takes half the time.
        DriveWorld w2;
        VehicleController& car2 = w2.Car("Car", {0, 1, 0});
        car2.topSpeed = top;
        w2.Seconds(1);
        w2.input.SetAxis(kThrottleAxis, 1);
        w2.Seconds(needed / 2);
        EXPECT_NEAR(car2.forwardSpeed(), top / 2, 0.05f * top);
    }
}

TEST(VehicleController, BrakesToAStopThenReversesAndCoastsDownWithoutInput) {
    DriveWorld w;
    VehicleController& car = w.Car("Car", {0, 1, 0});
    w.Seconds(1);
    w.input.SetAxis(kThrottleAxis, 1);
    w.Seconds(3);
    const float cruising = car.forwardSpeed();
    ASSERT_GT(cruising, 15);
    w.input.SetAxis(kThrottleAxis, 0);
    w.input.SetAxis(kBrakeAxis, 1);
    w.Seconds(cruising / car.brakeDeceleration + 0.1);
    EXPECT_LT(std::fabs(car.forwardSpeed()), 0.6f);
    w.Seconds(3);
    EXPECT_NEAR(car.forwardSpeed(), -car.reverseTopSpeed, 1e-3f);
    // A negative throttle brakes as well; with nothing pressed the car rolls to a stop.
    w.input.SetAxis(kBrakeAxis, 0);
    w.input.SetAxis(kThrottleAxis, 1);
    w.Seconds(4);
    w.input.SetAxis(kThrottleAxis, 0);
    const float before = car.forwardSpeed();
    w.Seconds(1);
    EXPECT_NEAR(car.forwardSpeed(), before - car.coastDeceleration, 0.05f);
    w.input.SetAxis(kThrottleAxis, -1);
    w.Seconds(1);
    EXPECT_LT(car.forwardSpeed(), before - car.coastDeceleration - 5);
}

struct SteerCase {
    const char* name;
    float steer;
    float turnSign;  // of the heading's change
};

TEST(VehicleController, SteersTheWayTheWheelsPointAndTurnsOnACircle) {
    const SteerCase cases[] = {{"right", 1, 1}, {"left", -1, -1}, {"half right", 0.5f, 1}, {"straight", 0, 0}};
    for (const SteerCase& c : cases) {
        SCOPED_TRACE(c.name);
        DriveWorld w;
        VehicleController& car = w.Car("Car", {0, 1, 0});
        car.topSpeed = 8;
        w.Seconds(1);
        w.input.SetAxis(kThrottleAxis, 1);
        w.Seconds(2);
        w.input.SetAxis(kSteerAxis, c.steer);
        const float before = hrtest::Heading(car.gameObject());
        w.Seconds(0.5);
        const float turned = std::remainder(hrtest::Heading(car.gameObject()) - before, 360.0f);
        if (c.turnSign == 0) {
            EXPECT_NEAR(turned, 0, 0.01f);
            continue;
        }
        EXPECT_GT(turned * c.turnSign, 5.0f);
        // Once turning steadily: yaw rate of a bicycle with the car's wheel base, at most maxYawRate.
        w.Seconds(1);
        const float rate = std::tan(std::fabs(c.steer) * car.maxSteerAngle * 3.14159265f / 180) * car.forwardSpeed() / 2.6f;
        const float expected = std::min(rate, car.maxYawRate) * 57.29578f;
        const float h0 = hrtest::Heading(car.gameObject());
        w.Seconds(0.5);
        const float perSecond = std::remainder(hrtest::Heading(car.gameObject()) - h0, 360.0f) / 0.5f;
        EXPECT_NEAR(perSecond * c.turnSign, expected, 0.05f * expected);
        // The grip keeps it on its wheels: little sideways sliding.
        const Vec3 right = car.transform().rotation() * Vec3{1, 0, 0};
        EXPECT_LT(std::fabs(car.body()->velocity.Dot(right)), 0.15f * car.forwardSpeed());
        EXPECT_GT((car.transform().rotation() * Vec3{0, 1, 0}).y, 0.999f);
    }
}

TEST(VehicleController, DroppedTiltedItLandsUprightAndStaysUprightAgainstAWall) {
    DriveWorld w;
    VehicleController& car = w.Car("Car", {0, 4, 0});
    car.transform().localRotation = Quat::Euler(25, 40, 35);
    w.Seconds(3);
    EXPECT_GT((car.transform().rotation() * Vec3{0, 1, 0}).y, 0.999f);
    EXPECT_EQ(car.groundedWheels(), 4);
    // Full throttle into a wall at an angle.
    w.Box("Wall", {0, 2, 25}, {40, 4, 1});
    car.transform().localRotation = Quat::Euler(0, 20, 0);
    w.input.SetAxis(kThrottleAxis, 1);
    w.Seconds(6);
    EXPECT_GT((car.transform().rotation() * Vec3{0, 1, 0}).y, 0.99f);
    EXPECT_LT(car.transform().position().z, 25);
}

TEST(VehicleController, TheGameSetsVelocityAndGravityAsARespawnDoes) {
    DriveWorld w;
    VehicleController& car = w.Car("Car", {0, 1, 0});
    Rigidbody& rb = *car.body();
    w.Seconds(1);
    w.input.SetAxis(kThrottleAxis, 1);
    w.Seconds(3);
    // Fell over an edge: up in the air, moving.
    car.transform().localPosition = {0, 30, car.transform().position().z};
    rb.velocity = {0, -5, 18};
    w.Frames(1);
    // Velocity divided by 6, gravity off: it drifts at the slower velocity without falling,
    // and neither drives nor turns on its own.
    const Vec3 slow = rb.velocity * (1.0f / 6);
    rb.velocity = slow;
    rb.useGravity = false;
    const Vec3 from = car.transform().position();
    w.Seconds(1, 0.02);
    EXPECT_NEAR(rb.velocity.x, slow.x, 1e-4f);
    EXPECT_NEAR(rb.velocity.y, slow.y, 1e-4f);
    EXPECT_NEAR(rb.velocity.z, slow.z, 1e-4f);
    EXPECT_NEAR(car.transform().position().y, from.y + slow.y, 1e-3f);
    // Gravity on, placed 3 above a respawn point with its rotation, at rest.
    rb.useGravity = true;
    car.transform().localPosition = {-40, 3.0f, 10};
    car.transform().localRotation = Quat::Euler(0, -90, 0);
    rb.velocity = {};
    rb.angularVelocity = {};
    w.input.SetAxis(kThrottleAxis, 0);
    w.Frames(1, 0.02);
    EXPECT_NEAR(rb.velocity.x, 0, 1e-3f);
    EXPECT_NEAR(rb.velocity.z, 0, 1e-3f);
    EXPECT_LT(rb.velocity.y, 0);  // falling from rest
    w.Seconds(3);
    EXPECT_NEAR(car.transform().position().x, -40, 0.05f);
    EXPECT_NEAR(car.transform().position().z, 10, 0.05f);
    EXPECT_NEAR(hrtest::Heading(car.gameObject()), -90, 0.1f);
    EXPECT_EQ(car.groundedWheels(), 4);
}

TEST(VehicleController, AnUnusableTuningValueIsLoggedOnceAndItsDefaultUsed) {
    ScopedLogCapture log;
    DriveWorld w;
    VehicleController& car = w.Car("Car", {0, 1, 0});
    car.topSpeed = std::nanf("");
    car.suspensionStiffness = -1;
    w.Seconds(1);
    w.input.SetAxis(kThrottleAxis, 1);
    w.Seconds(6);
    EXPECT_EQ(car.topSpeed, 20);
    EXPECT_NEAR(car.forwardSpeed(), 20, 0.01f);
    EXPECT_EQ(car.groundedWheels(), 4);
    EXPECT_EQ(log.Count("topSpeed"), 1);
    EXPECT_EQ(log.Count("suspensionStiffness"), 1);
}

TEST(VehicleController, WithoutVirtualInputItSaysSoOnceAndStands) {
    ScopedLogCapture log;
    World world;
    world.AddSystem<PhysicsSystem>(world);
    auto& ground = world.CreateObject("Ground");
    ground.transform().localPosition = {0, -0.5f, 0};
    ground.AddComponent<BoxCollider>()->size = {50, 1, 50};
    auto& o = world.CreateObject("Car");
    o.transform().localPosition = {0, 1, 0};
    o.AddComponent<BoxCollider>()->size = {1.8f, 0.6f, 4};
    o.AddComponent<Rigidbody>()->mass = 1200;
    auto* car = o.AddComponent<VehicleController>();
    for (int i = 0; i < 120; ++i) world.Tick(hrtest::kFrame);
    EXPECT_EQ(log.Count("no VirtualInput system"), 1);
    EXPECT_EQ(car->groundedWheels(), 4);
}

std::vector<Vec3> DriveProgramme() {
    DriveWorld w;
    VehicleController& car = w.Car("Car", {0, 1, 0});
    w.Box("Crate", {4, 0.5f, 30}, {2, 1, 2});
    std::vector<Vec3> trace;
    for (int frame = 0; frame < 900; ++frame) {
        const float t = static_cast<float>(frame) / 60;
        w.input.SetAxis(kThrottleAxis, frame < 600 ? 1.0f : 0.0f);
        w.input.SetAxis(kBrakeAxis, frame >= 700 ? 1.0f : 0.0f);
        w.input.SetAxis(kSteerAxis, std::sin(t * 0.9f));
        w.world.Tick(frame % 4 == 0 ? 1.0 / 30 : hrtest::kFrame);
        trace.push_back(car.transform().position());
    }
    return trace;
}

TEST(VehicleController, TheSameInputsGiveBitIdenticalRuns) {
    const std::vector<Vec3> a = DriveProgramme(), b = DriveProgramme();
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(hrtest::SameBits(a[i], b[i])) << "frame " << i;
    EXPECT_GT(Vec3::Distance(a.front(), a.back()), 50.0f);
}

}  // namespace
