// The vehicle camera: behind and above its target, easing after it, turning with it, cutting to
// a new target, and looking ahead and widening its view with speed.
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

// A target without a body, moved by the test each frame along its heading at a steady speed.
struct Glide {
    World world;
    GameObject& target = world.CreateObject("Car");
    VehicleCamera* cam = world.CreateObject("rccCamera").AddComponent<VehicleCamera>();
    Glide(float heading) {
        target.transform().localRotation = Quat::Euler(0, heading, 0);
        cam->lookAhead = 4;
        cam->fastLookAhead = 10;
        cam->verticalFovDegrees = 58;
        cam->fastVerticalFovDegrees = 70;
        cam->fastSpeed = 20;
        cam->speedSharpness = 4;
        cam->SetTarget(target);
    }
    void Seconds(double seconds, float speed) {
        const Vec3 along = target.transform().rotation() * Vec3{0, 0, speed};
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            target.transform().localPosition = target.transform().localPosition + along * static_cast<float>(1.0 / 60);
            world.Tick(1.0 / 60);
        }
    }
};

TEST(VehicleCamera, LooksFurtherAheadAndWidensWithSpeedUpToFastSpeed) {
    struct Case {
        float heading, speed;
        float ahead, fov;  // how far in front of the target it looks, and its field of view
    };
    for (const Case& c : {Case{0, 0, 4, 58}, Case{90, 10, 7, 64}, Case{180, 20, 10, 70}, Case{-45, 35, 10, 70}}) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << ", speed " << c.speed);
        Glide g(c.heading);
        g.Seconds(5, c.speed);
        const Vec3 front = Quat::Euler(0, c.heading, 0) * Vec3{0, 0, 1};
        ExpectNear(g.cam->lookAtPoint(), g.target.transform().position() + Vec3{0, g.cam->lookAtHeight, 0} + front * c.ahead, 0.02f);
        EXPECT_NEAR(g.cam->fieldOfView(), c.fov, 0.02f);
        // Looking at that point from behind the target.
        ExpectNear(g.cam->transform().forward(), (g.cam->lookAtPoint() - g.cam->transform().position()).Normalized(), 1e-3f);
    }
}

TEST(VehicleCamera, LooksIntoABendBeforeItHasSwungRound) {
    Glide g(0);
    g.Seconds(3, 10);
    g.target.transform().localRotation = Quat::Euler(0, 90, 0);
    g.Seconds(0.1, 10);
    // The looked-at point is already ahead along the new heading (+X) while the camera still
    // stands mostly behind the old one (-Z of the target).
    const Vec3 target = g.target.transform().position();
    EXPECT_GT(g.cam->lookAtPoint().x - target.x, 5.0f);
    EXPECT_LT(g.cam->transform().position().z - target.z, -g.cam->distance * 0.5f);
    EXPECT_LT(g.cam->transform().position().x - target.x, 0.0f);
}

TEST(VehicleCamera, ANewTargetStartsAtRestWithTheNarrowView) {
    Glide g(0);
    g.Seconds(4, 20);
    ASSERT_GT(g.cam->fieldOfView(), 69.0f);
    GameObject& other = g.world.CreateObject("Ambulance");
    other.transform().localPosition = {40, 0, 0};
    g.cam->SetTarget(other);
    g.world.Tick(1.0 / 60);
    EXPECT_NEAR(g.cam->fieldOfView(), g.cam->verticalFovDegrees, 1e-3f);
}

}  // namespace
