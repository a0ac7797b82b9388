// The orbit camera: its place about the target, following, orbiting from the pad, pitch
// limits, a new target, and walls between it and the hero.
#include "platform/locomotion/OrbitCamera.h"

#include <gtest/gtest.h>

#include "tests/platform/locomotion/LocomotionFixtures.h"

namespace {

using namespace engine;
using namespace platform::locomotion;
using hrtest::HeroWorld;

void ExpectNear(Vec3 a, Vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Where the camera stands for a pivot, yaw, pitch and distance.
Vec3 Expected(Vec3 pivot, float yaw, float pitch, float distance) {
    return pivot + Quat::Euler(pitch, yaw, 0) * Vec3{0, 0, -distance};
}

struct Rig {
    HeroWorld w;
    OrbitCamera* cam;
    Rig() {
        auto& o = w.world.CreateObject("Camera");
        cam = o.AddComponent<OrbitCamera>();
        cam->SetTarget(*w.heroObject);
        w.hero->cameraTransform = HandleOf(&o);
    }
};

TEST(OrbitCamera, StandsBehindAndAboveItsTargetLookingAtThePivot) {
    Rig r;
    r.cam->yaw = 30;
    r.cam->pitch = 20;
    r.cam->distance = 6;
    r.w.Frames(1);
    const Vec3 pivot = r.w.position() + Vec3{0, r.cam->pivotHeight, 0};
    ExpectNear(r.cam->transform().position(), Expected(pivot, 30, 20, 6), 1e-3f);
    const Vec3 look = (pivot - r.cam->transform().position()).Normalized();
    ExpectNear(r.cam->transform().forward(), look, 1e-3f);
}

TEST(OrbitCamera, FollowsTheWalkingHeroAndCatchesUpWhenItStops) {
    Rig r;
    r.w.Seconds(0.2);
    r.w.input.SetAxis(kVerticalAxis, 1);
    r.w.Seconds(1);
    // Eased: a little behind the moving pivot, never ahead of it.
    const float lag = r.w.position().z - r.cam->pivot().z;
    EXPECT_GT(lag, 0.0f);
    EXPECT_LT(lag, 1.0f);
    r.w.input.SetAxis(kVerticalAxis, 0);
    r.w.Seconds(1.5);
    const Vec3 pivot = r.w.position() + Vec3{0, r.cam->pivotHeight, 0};
    ExpectNear(r.cam->pivot(), pivot, 1e-3f);
    ExpectNear(r.cam->transform().position(), Expected(pivot, r.cam->yaw, r.cam->pitch, r.cam->distance), 1e-3f);
}

TEST(OrbitCamera, ThePadOrbitsAtOrbitSpeedAndPitchStaysWithinItsLimits) {
    Rig r;
    r.cam->orbitSpeed = 90;
    r.w.input.SetAxis(kAnalogXAxis, 0.5f);
    r.w.Frames(60);
    EXPECT_NEAR(r.cam->yaw, 45, 0.01f);
    // The stick now follows the turned view: forward walks along the camera's heading.
    r.w.input.SetAxis(kAnalogXAxis, 0);
    r.w.input.SetAxis(kVerticalAxis, 1);
    r.w.Seconds(1);
    const Vec3 v = r.w.flatVelocity().Normalized();
    EXPECT_NEAR(v.x, 0.7071f, 0.02f);
    EXPECT_NEAR(v.z, 0.7071f, 0.02f);

    r.w.input.SetAxis(kAnalogYAxis, 1);
    r.w.Seconds(2);
    EXPECT_EQ(r.cam->pitch, r.cam->maxPitch);
    r.w.input.SetAxis(kAnalogYAxis, -1);
    r.w.Seconds(3);
    EXPECT_EQ(r.cam->pitch, r.cam->minPitch);
}

TEST(OrbitCamera, ANewTargetIsTakenAtOnce) {
    Rig r;
    r.w.Frames(2);
    auto& other = r.w.world.CreateObject("Car");
    other.transform().localPosition = {50, 0, -30};
    r.cam->SetTarget(other);
    r.w.Frames(1);
    EXPECT_EQ(r.cam->target(), &other);
    ExpectNear(r.cam->pivot(), Vec3{50, r.cam->pivotHeight, -30}, 1e-4f);
}

TEST(OrbitCamera, AWallBetweenTheHeroAndTheCameraPullsTheCameraInFrontOfIt) {
    Rig r;
    r.cam->pitch = 0;
    r.cam->distance = 6;
    r.w.Box("Wall", {0, 2, -3}, {10, 6, 1});  // its near face at z = -2.5
    r.w.Frames(2);
    const Vec3 p = r.cam->transform().position();
    EXPECT_NEAR(p.z, -2.5f + r.cam->clearance.radius, 0.01f);
    // With no wall the camera stands at its distance.
    Rig open;
    open.cam->pitch = 0;
    open.w.Frames(2);
    EXPECT_NEAR(open.cam->transform().position().z, -open.cam->distance, 1e-3f);
}

TEST(OrbitCamera, AWallEdgeBesideTheSightLineStillPullsTheCameraIn) {
    // The wall's edge runs 0.1 m beside the line from the pivot to the camera: a thin ray passes
    // it and the camera's near plane would stand inside the wall.
    Rig r;
    r.cam->pitch = 0;
    r.cam->distance = 6;
    r.w.Box("Wall", {5.1f, 2, -3}, {10, 6, 1});
    r.w.Frames(2);
    EXPECT_NEAR(r.cam->transform().position().z, -2.5f + r.cam->clearance.radius, 0.05f);
}

}  // namespace
