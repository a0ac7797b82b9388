// The vehicle camera: behind and above its target, easing after it, turning with it, and
// cutting to a new target.
#include "platform/vehicle/VehicleCamera.h"

#include <gtest/gtest.h>

#include "tests/platform/vehicle/VehicleFixtures.h"

namespace {

using namespace engine;
using namespace platform::vehicle;
using hrtest::DriveWorld;

void ExpectNear(Vec3 a, Vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

struct Chase {
    DriveWorld w;
    VehicleController& car = w.Car("Car", {0, 1, 0});
    VehicleCamera* cam = w.world.CreateObject("rccCamera").AddComponent<VehicleCamera>();
    Chase() { cam->SetTarget(car.gameObject()); }
};

TEST(VehicleCamera, StandsBehindAndAboveItsTargetLookingAtIt) {
    Chase c;
    c.w.Frames(1);
    const Vec3 car = c.car.transform().position();
    ExpectNear(c.cam->transform().position(), car + Vec3{0, c.cam->height, -c.cam->distance}, 1e-3f);
    const Vec3 look = (car + Vec3{0, c.cam->lookAtHeight, 0} - c.cam->transform().position()).Normalized();
    ExpectNear(c.cam->transform().forward(), look, 1e-3f);
}

TEST(VehicleCamera, EasesAfterTheDrivingCarAndTurnsWithItsHeading) {
    Chase c;
    c.w.Seconds(1);
    c.w.input.SetAxis(kThrottleAxis, 1);
    c.w.Seconds(3);
    // Behind the car and lagging: further back than its distance, never ahead.
    const float gap = c.car.transform().position().z - c.cam->transform().position().z;
    EXPECT_GT(gap, c.cam->distance);
    EXPECT_LT(gap, c.cam->distance + 6);
    // Turned round: in time the camera stands behind it on the other side.
    c.w.input.SetAxis(kThrottleAxis, 0);
    c.w.input.SetAxis(kBrakeAxis, 1);
    c.w.Seconds(3);
    c.w.input.SetAxis(kBrakeAxis, 0);
    c.car.transform().localRotation = Quat::Euler(0, 180, 0);
    c.car.body()->velocity = {};
    c.w.Seconds(0.2);
    const Vec3 early = c.cam->transform().position() - c.car.transform().position();
    EXPECT_LT(early.z, 0);  // still on the old side
    c.w.Seconds(4);
    ExpectNear(c.cam->transform().position(), c.cam->DesiredPosition(), 0.05f);
    EXPECT_NEAR(c.cam->transform().position().z - c.car.transform().position().z, c.cam->distance, 0.05f);
}

TEST(VehicleCamera, FollowsANewTargetFromTheFrameAfterSetTarget) {
    Chase c;
    c.w.Seconds(1);
    VehicleController& other = c.w.Car("Ambulance", {100, 1, -50}, 90);
    c.w.Seconds(1);
    c.cam->SetTarget(other.gameObject());
    c.w.Frames(1);
    EXPECT_EQ(c.cam->target(), &other.gameObject());
    const Vec3 p = other.transform().position();
    ExpectNear(c.cam->transform().position(), p + Vec3{-c.cam->distance, c.cam->height, 0}, 1e-2f);
    // And keeps following it, not the first car.
    c.w.input.SetAxis(kThrottleAxis, 1);
    c.w.Seconds(2);
    EXPECT_GT(c.cam->transform().position().x, 100);
    c.w.world.Destroy(other.gameObject());
    c.w.Frames(2);
    EXPECT_EQ(c.cam->target(), nullptr);
}

}  // namespace
