/*
 * Tests virtual cameras that follow and frame a target, the brain that moves the real camera to
 * the chosen one, and the rotation maths behind them. The fixture sets up three speakers with one
 * virtual camera each. Tests then change priorities, enabled states or headings, tick the world
 * and read the brain's transform. A virtual camera's own State can be read without a tick, whereas
 * the choice of live camera and the blend are checked after ticking.
 */
#include "platform/camera_rig/CameraRig.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"

using engine::GameObject;
using engine::Handle;
using engine::Quat;
using engine::Vec3;
using namespace platform::camera_rig;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A conversation's set-up: speakers, one virtual camera each at priority 0 framing the
// speaker's face from in front, and a brain blending over 1 s.
class CameraRigTest : public ::testing::Test {
protected:
    CameraRigTest() {
        GameObject& cam = world.CreateObject("camera");
        brain = cam.AddComponent<CameraBrain>();
        brain->defaultBlend = 1.0f;
        const Vec3 places[] = {{0, 0, 0}, {10, 0, 0}, {0, 0, 10}};
        for (int i = 0; i < 3; ++i) {
            GameObject& who = world.CreateObject("speaker" + std::to_string(i));
            who.transform().localPosition = places[i];
            speakers.push_back(&who);
            // The creation order matters: with equal priorities the camera enabled last wins,
            // which makes VC2 the first live one.
            GameObject& vcObject = world.CreateObject("VC" + std::to_string(i));
            auto* vc = vcObject.AddComponent<VirtualCamera>();
            vc->follow = Handle<GameObject>(&who);
            vc->lookAt = Handle<GameObject>(&who);
            vc->body = VirtualCamera::Body::FixedOffset;
            // The offset puts the camera 1.25 above and 1.25 in front of the speaker. The aim
            // point is raised by the same 1.25, so the view is level.
            vc->followOffset = {0, 1.25f, 1.25f};
            vc->aim = VirtualCamera::Aim::Composer;
            vc->trackedObjectOffset = {0, 1.25f, 0};
            vc->priority = 0;
            cams.push_back(vc);
        }
    }
    Vec3 CameraAt() const { return brain->transform().position(); }
    Vec3 CameraForward() const { return brain->transform().rotation() * Vec3{0, 0, 1}; }

    // Declared ahead of the raw pointers below, which refer to objects created in it and are valid
    // only while it lives.
    engine::World world;
    CameraBrain* brain = nullptr;
    std::vector<GameObject*> speakers;
    std::vector<VirtualCamera*> cams;
};

TEST_F(CameraRigTest, FixedOffsetTurnsWithTheTargetsHeadingAndTheComposerLooksAtTheRaisedPoint) {
    CameraState s = cams[0]->State();
    ExpectNear(s.position, {0, 1.25f, 1.25f});
    ExpectNear(s.rotation * Vec3{0, 0, 1}, {0, 0, -1});

    // A yaw of 90 degrees turns +Z to +X, so the offset (0, 1.25, 1.25) becomes (1.25, 1.25, 0)
    // and the camera looks back along -X.
    speakers[0]->transform().localRotation = Quat::Euler(0, 90, 0);  // now facing +X
    s = cams[0]->State();
    ExpectNear(s.position, {1.25f, 1.25f, 0});
    ExpectNear(s.rotation * Vec3{0, 0, 1}, {-1, 0, 0});
    ExpectNear(s.rotation * Vec3{1, 0, 0}, {0, 0, 1});  // upright: its right stays level
}

TEST_F(CameraRigTest, TheFirstLiveCameraIsCutToAndAHigherPriorityBlendsInRealTime) {
    world.Tick(0.02);
    // All at priority 0: the one enabled last is live.
    EXPECT_EQ(brain->live(), cams[2]);
    EXPECT_FALSE(brain->IsBlending());
    // Speaker 2 stands at z = 10 and the offset adds 1.25. There was no earlier camera to blend
    // from, so the position is reached in one tick.
    ExpectNear(CameraAt(), {0, 1.25f, 11.25f});

    world.time().timeScale = 0;  // conversations and cut scenes blend while the game is frozen
    cams[0]->priority = 1;
    // This tick already counts 0.25 s, so the next one reaches 0.5 s, where z is midway between
    // 11.25 and 1.25, at 6.25.
    world.Tick(0.25);  // the frame that sees the change is the blend's first
    EXPECT_EQ(brain->live(), cams[0]);
    EXPECT_TRUE(brain->IsBlending());
    world.Tick(0.25);
    // Half-way through the 1 s blend: the smooth step is at 0.5 too.
    ExpectNear(CameraAt(), engine::Lerp({0, 1.25f, 11.25f}, {0, 1.25f, 1.25f}, 0.5f));
    world.Tick(0.25);
    EXPECT_TRUE(brain->IsBlending());
    world.Tick(0.25);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(CameraAt(), {0, 1.25f, 1.25f});
    ExpectNear(CameraForward(), {0, 0, -1});

    cams[1]->priority = 2;
    world.Tick(0.5);
    EXPECT_EQ(brain->live(), cams[1]);
    // 0.5 s and 1.0 s exceed the 1 s blend, and the camera must stop at its target instead of
    // overshooting.
    world.Tick(1.0);
    ExpectNear(CameraAt(), {10, 1.25f, 1.25f});
}

TEST_F(CameraRigTest, DisabledOrHiddenCamerasAreNeverLiveAndNoneLeavesTheCameraWhereItIs) {
    // Two separate ways out of the choice: a disabled component here, an inactive object on the
    // next line.
    cams[2]->SetEnabled(false);
    cams[1]->gameObject().SetActive(false);
    world.Tick(0.02);
    EXPECT_EQ(brain->live(), cams[0]);

    cams[0]->gameObject().SetActive(false);
    world.Tick(0.02);
    EXPECT_EQ(brain->live(), nullptr);
    // This is VC0's position from the tick before, held although no camera is live.
    ExpectNear(CameraAt(), {0, 1.25f, 1.25f});
}

TEST(QuatLookTest, LookRotationTurnsForwardOntoTheDirectionAndSlerpFindsTheMiddle) {
    // Includes vectors that are not of unit length, the exact reverse of forward, and straight up
    // and down, where the world's up axis cannot settle the roll.
    const Vec3 directions[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-3, 0, 4}, {1, 2, 3}, {0, 1, 0}, {0, -5, 0}};
    for (Vec3 d : directions) {
        SCOPED_TRACE(testing::Message() << d.x << "," << d.y << "," << d.z);
        const Quat q = Quat::LookRotation(d);
        ExpectNear(q * Vec3{0, 0, 1}, d.Normalized());
        EXPECT_NEAR(q.Dot(q), 1.0f, 1e-5f);
        // A level right-hand axis is required only away from the vertical.
        if (std::fabs(d.Normalized().y) < 0.99f) {
            EXPECT_NEAR((q * Vec3{1, 0, 0}).y, 0, 1e-5f);
        }
    }
    // A zero vector has no direction, so the result must be the identity and not a division by
    // zero length.
    EXPECT_EQ(Quat::LookRotation({0, 0, 0}), Quat::Identity());

    const Quat a = Quat::Euler(0, 0, 0), b = Quat::Euler(0, 90, 0);
    // Compares turned vectors instead of quaternions, because q and -q describe the same rotation.
    ExpectNear(Quat::Slerp(a, b, 0.5f) * Vec3{0, 0, 1}, Quat::Euler(0, 45, 0) * Vec3{0, 0, 1});
    ExpectNear(Quat::Slerp(a, b, 1.0f) * Vec3{0, 0, 1}, {1, 0, 0});
}

}  // namespace
