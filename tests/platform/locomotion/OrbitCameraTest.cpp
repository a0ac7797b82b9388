// The orbit camera: its place about the target, following, orbiting from the pad, pitch
// limits, a new target, walls between it and the hero, the flying framing and the lead.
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

TEST(OrbitCamera, FramesAFlyingHeroWithTheFlyingValuesAndEasesBack) {
    Rig r;
    r.cam->flyingDistance = 9;
    r.cam->flyingPivotHeight = 1;
    r.cam->flyingVerticalFovDegrees = 70;
    r.w.Frames(2);
    EXPECT_NEAR((r.cam->transform().position() - r.cam->pivot()).Length(), r.cam->distance, 1e-3f);
    EXPECT_NEAR(r.cam->fieldOfView(), r.cam->verticalFovDegrees, 1e-3f);
    r.w.hero->SetFlying(true);
    r.w.Frames(3);
    // Eased, not cut: on its way out.
    const float early = (r.cam->transform().position() - r.cam->pivot()).Length();
    EXPECT_GT(early, r.cam->distance);
    EXPECT_LT(early, 8.0f);
    r.w.Seconds(4);
    EXPECT_NEAR((r.cam->transform().position() - r.cam->pivot()).Length(), 9, 0.01f);
    EXPECT_NEAR(r.cam->pivot().y - r.w.position().y, 1, 0.01f);
    EXPECT_NEAR(r.cam->fieldOfView(), 70, 0.01f);
    ExpectNear(r.cam->transform().forward(), Quat::Euler(r.cam->pitch, r.cam->yaw, 0) * Vec3{0, 0, 1}, 1e-4f);
    r.w.hero->SetFlying(false);
    r.w.Seconds(5);
    EXPECT_NEAR((r.cam->transform().position() - r.cam->pivot()).Length(), r.cam->distance, 0.01f);
    EXPECT_NEAR(r.cam->fieldOfView(), r.cam->verticalFovDegrees, 0.01f);
}

TEST(OrbitCamera, LeadsItsTargetAcrossTheViewWithoutTurningAndStopsShortOfAWall) {
    struct Case {
        const char* what;
        Vec3 velocity;
        float wallFace;  // x of a wall's near face beside the pivot; 0: none
        Vec3 lead;       // where the pivot settles from the point above the target
    };
    // The camera looks along +Z (yaw 0, pitch 0); a lead of 0.5 s, at most 1.5 m.
    const Case cases[] = {
        {"sideways, slowly", {2, 0, 0}, 0, {1, 0, 0}},
        {"sideways and up, fast: only sideways, held to its longest", {6, 8, 0}, 0, {1.5f, 0, 0}},
        {"to the left", {-2, 0, 0}, 0, {-1, 0, 0}},
        {"away from the camera: along the view, no lead", {0, 0, 6}, 0, {0, 0, 0}},
        {"sideways towards a wall 1 m away", {6, 0, 0}, 1, {1 - 0.25f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeroWorld w;
        // A kinematic target stays where it is while its body reports the velocity.
        GameObject& target = w.world.CreateObject("Target");
        target.transform().localPosition = {0, 1, -50};
        auto* body = target.AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->velocity = c.velocity;
        auto* cam = w.world.CreateObject("Camera").AddComponent<OrbitCamera>();
        cam->pitch = 0;
        cam->lookAheadTime = 0.5f;
        cam->maxLookAhead = 1.5f;
        cam->lookAheadSharpness = 4;
        cam->SetTarget(target);
        if (c.wallFace > 0) w.Box("Wall", {c.wallFace + 0.5f, 2, -50}, {1, 6, 2});
        w.Seconds(3);
        ExpectNear(cam->pivot() - (target.transform().position() + Vec3{0, cam->pivotHeight, 0}), c.lead, 0.02f);
        ExpectNear(cam->transform().forward(), Vec3{0, 0, 1}, 1e-4f);
        // In the open it stands its distance behind the pivot (the wall's touch pulls it in).
        if (c.wallFace == 0) ExpectNear(cam->transform().position(), cam->pivot() - Vec3{0, 0, cam->distance}, 1e-3f);
    }
}

}  // namespace
