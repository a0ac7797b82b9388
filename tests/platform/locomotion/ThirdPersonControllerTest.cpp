// The hero on foot: walking relative to the camera, stopping, jumping, the fly toggle, flying
// speeds and reproducible runs.
#include "platform/locomotion/ThirdPersonController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "tests/platform/locomotion/LocomotionFixtures.h"

namespace {

using namespace engine;
using namespace platform::locomotion;
using hrtest::HeroWorld;
using hrtest::kStandingHeight;

// Compares component by component, so a failure names the axis that is off. The tolerance holds
// for each axis on its own, not for the distance between the points.
void ExpectNear(Vec3 a, Vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// One stick position under one camera heading. The yaw is in degrees, h and v are the values
// written to the horizontal and vertical axes, and direction is a unit vector because it is
// compared with normalized motion and with the hero's forward.
struct WalkCase {
    const char* name;
    float cameraYaw;
    float h, v;
    Vec3 direction;  // expected, on the ground
};

TEST(ThirdPersonController, WalksWhereTheStickPointsRelativeToTheCameraFacesItsMotionAndStops) {
    // One over the square root of two: the stick at (1, 1) has length 1.414, and its normalized
    // direction is (d, 0, d).
    const float d = 0.70710678f;
    const WalkCase cases[] = {
        {"forward, camera along +Z", 0, 0, 1, {0, 0, 1}},
        {"right, camera along +Z", 0, 1, 0, {1, 0, 0}},
        {"forward, camera turned to +X", 90, 0, 1, {1, 0, 0}},
        {"right, camera turned to +X", 90, 1, 0, {0, 0, -1}},
        {"back, camera turned round", 180, 0, -1, {0, 0, 1}},
        {"diagonal stick: no faster than straight", 0, 1, 1, {d, 0, d}},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeroWorld w;
        w.Camera(20, c.cameraYaw);  // pitched down: walking stays on the ground
        // The hero has to settle first. The start position is taken from a hero at rest on the
        // ground, so the displacement below comes from the stick alone.
        w.Seconds(0.5);
        ASSERT_TRUE(w.hero->isGrounded());
        const Vec3 start = w.position();
        w.input.SetAxis(kHorizontalAxis, c.h);
        w.input.SetAxis(kVerticalAxis, c.v);
        w.Seconds(2);
        // The net displacement covers the whole two seconds, including the start from rest, so a
        // curved or sideways start would show in the direction. Example: at yaw 90 the view's
        // forward (0, 0, 1) becomes (1, 0, 0) and its right (1, 0, 0) becomes (0, 0, -1), as the
        // table expects.
        const Vec3 moved = w.position() - start;
        const Vec3 flat{moved.x, 0, moved.z};
        ExpectNear(flat.Normalized(), c.direction, 0.01f);
        // Full stick: walkSpeed, less the ground's friction while it slides.
        EXPECT_NEAR(w.flatVelocity().Length(), w.hero->walkSpeed, 0.05f * w.hero->walkSpeed);
        EXPECT_NEAR(w.position().y, kStandingHeight, 0.02f);
        ExpectNear(w.heroObject->transform().forward(), c.direction, 0.02f);

        w.input.SetAxis(kHorizontalAxis, 0);
        w.input.SetAxis(kVerticalAxis, 0);
        // Half a second is allowed for braking. The position is sampled only after that, and the
        // further second shows that the hero does not creep.
        w.Seconds(0.5);
        const Vec3 stopped = w.position();
        w.Seconds(1);
        EXPECT_LT(Vec3::Distance(w.position(), stopped), 0.01f);
        EXPECT_LT(w.flatVelocity().Length(), 0.01f);
        ExpectNear(w.heroObject->transform().forward(), c.direction, 0.02f);  // keeps facing its last motion
    }
}

TEST(ThirdPersonController, WithoutACameraTheStickFollowsTheWorldAxes) {
    HeroWorld w;
    w.Seconds(0.3);
    w.input.SetAxis(kVerticalAxis, 0.5f);
    w.Seconds(1);
    // Half stick has to give half of walkSpeed, so the axis value scales the speed and is not just
    // a direction. The tolerance is 5% of the full walkSpeed, which is 10% of the value expected
    // here.
    EXPECT_NEAR(w.body->velocity.z, 0.5f * w.hero->walkSpeed, 0.05f * w.hero->walkSpeed);
    EXPECT_NEAR(w.body->velocity.x, 0, 1e-3f);
}

TEST(ThirdPersonController, AJumpLeavesTheGroundToItsHeightOnceAndLands) {
    HeroWorld w;
    w.Seconds(0.5);
    ASSERT_TRUE(w.hero->isGrounded());
    // Pressed and released before any tick, so the jump has to come from the recorded press; by
    // the time the controller runs, the button is no longer held.
    w.input.PressButton(kJumpButton);
    w.input.ReleaseButton(kJumpButton);
    float highest = 0;
    bool left = false, pressedInAir = false;
    for (int i = 0; i < 180; ++i) {
        w.Frames(1);
        // The peak also guards the second press: a jump taken in the air would lift the hero above
        // the single jump height checked after the loop. The 180 frames are three seconds, enough
        // to come down again.
        highest = std::max(highest, w.position().y);
        if (!w.hero->isGrounded()) left = true;
        if (i == 20 && !pressedInAir) {  // a second press in the air does nothing
            w.input.PressButton(kJumpButton);
            w.input.ReleaseButton(kJumpButton);
            pressedInAir = true;
        }
    }
    EXPECT_TRUE(left);
    EXPECT_NEAR(highest, kStandingHeight + w.hero->jumpHeight, 0.1f);
    EXPECT_TRUE(w.hero->isGrounded());
    EXPECT_NEAR(w.position().y, kStandingHeight, 0.02f);
}

TEST(ThirdPersonController, FlyToggleSwitchesGravityAndHoldsTheHeroInTheAir) {
    HeroWorld w;
    w.Seconds(0.3);
    // Up a little first, so that staying up shows.
    w.hero->jumpHeight = 2;
    w.input.PressButton(kJumpButton);
    w.input.ReleaseButton(kJumpButton);
    w.Seconds(0.3);
    ASSERT_FALSE(w.hero->isGrounded());

    // Takes effect in the call itself: the flags and the vertical speed are checked before any
    // tick. The speed is compared exactly because the upward motion of the jump has to be
    // cancelled, not left to fade.
    w.hero->ToggleFly();
    EXPECT_TRUE(w.hero->isFlying());
    EXPECT_FALSE(w.body->useGravity);
    EXPECT_EQ(w.body->velocity.y, 0);
    const float height = w.position().y;
    w.Seconds(2);
    EXPECT_NEAR(w.position().y, height, 0.01f);
    EXPECT_FALSE(w.hero->isGrounded());

    // A "Fly" press toggles once, even in a frame of two physics steps.
    w.input.PressButton(kFlyButton);
    w.input.ReleaseButton(kFlyButton);
    // If each physics step acted on the press, flying would go off in the first step and on again
    // in the second, and the next check would fail.
    w.Frames(1, 0.04);
    EXPECT_FALSE(w.hero->isFlying());
    EXPECT_TRUE(w.body->useGravity);
    w.Seconds(2);
    EXPECT_TRUE(w.hero->isGrounded());
    EXPECT_NEAR(w.position().y, kStandingHeight, 0.02f);

    w.input.PressButton(kFlyButton);
    w.input.ReleaseButton(kFlyButton);
    // The second frame shows that the press is used up: a toggle left over from the first would
    // switch flying off again.
    w.Frames(2, 0.04);
    EXPECT_TRUE(w.hero->isFlying());
    w.hero->SetFlying(true);  // already flying: no change
    EXPECT_TRUE(w.hero->isFlying());
}

TEST(ThirdPersonController, FliesAtItsFlyingSpeedAlongTheCameraViewAndRisesAndSinks) {
    for (float speed : {4.0f, 6.0f, 8.0f, 10.0f}) {
        SCOPED_TRACE(speed);
        HeroWorld w;
        w.Camera(0, 0);
        w.hero->flyingSpeed = speed;
        w.Seconds(0.3);
        w.hero->ToggleFly();
        // The climb comes before the sinking below because it provides the height for it. From the
        // ground the hero would be stopped before it could hold a downward speed.
        w.input.PressButton(kJumpButton);  // held: rises
        w.Seconds(1);
        EXPECT_NEAR(w.body->velocity.y, speed, 1e-3f);
        w.input.ReleaseButton(kJumpButton);
        w.input.SetAxis(kVerticalAxis, 1);
        // One second is enough for the climb to die out and the forward speed to build up. With
        // pitch and yaw at zero the view is level, so all the speed has to be along z.
        w.Seconds(1);
        EXPECT_NEAR(w.body->velocity.z, speed, 1e-3f);
        EXPECT_NEAR(w.body->velocity.y, 0, 1e-3f);
        w.input.PressButton(kDescendButton);
        w.input.SetAxis(kVerticalAxis, 0);
        w.Seconds(1);
        EXPECT_NEAR(w.body->velocity.z, 0, 1e-3f);
        EXPECT_NEAR(w.body->velocity.y, -speed, 1e-3f);
        w.input.ReleaseButton(kDescendButton);
    }
    // With the camera looking 30 degrees down, full stick flies down along the view.
    HeroWorld w;
    w.Camera(30, 0);
    w.hero->flyingSpeed = 8;
    w.hero->ToggleFly();
    // At 8 units a second, 30 degrees down, the hero loses at most 4 units of height in the second
    // flown, so from 20 it never meets the ground. The expected parts are 8 times cos 30, about
    // 6.93 forward, and 8 times sin 30, 4 down.
    w.heroObject->transform().localPosition = {0, 20, 0};
    w.input.SetAxis(kVerticalAxis, 1);
    w.Seconds(1);
    EXPECT_NEAR(w.body->velocity.z, 8 * 0.8660254f, 1e-3f);
    EXPECT_NEAR(w.body->velocity.y, -8 * 0.5f, 1e-3f);
}

TEST(ThirdPersonController, AnUnusableFlyingSpeedIsLoggedOnceAndTheDefaultFlown) {
    // Three different ways to be unusable. A check for speed <= 0 alone would let NaN and infinity
    // through, since both compare false.
    for (float bad : {-4.0f, std::nanf(""), INFINITY}) {
        SCOPED_TRACE(bad);
        ScopedLogCapture log;
        HeroWorld w;
        w.hero->flyingSpeed = bad;
        w.hero->ToggleFly();
        w.input.SetAxis(kVerticalAxis, 1);
        w.Seconds(1);
        EXPECT_NEAR(w.body->velocity.z, ThirdPersonController::kDefaultFlyingSpeed, 1e-3f);
        EXPECT_EQ(w.hero->flyingSpeedInUse(), ThirdPersonController::kDefaultFlyingSpeed);
        // The speed is needed throughout the 60 frames flown, yet the message may appear only
        // once.
        EXPECT_EQ(log.Count("flyingSpeed"), 1);
    }
}

TEST(ThirdPersonController, WithoutVirtualInputItSaysSoOnceAndStands) {
    ScopedLogCapture log;
    // Built by hand because HeroWorld always adds a VirtualInput system. The log capture is
    // declared before the world, so messages from setting it up are counted too.
    World world;
    world.AddSystem<PhysicsSystem>(world);
    auto& o = world.CreateObject("Hero");
    o.AddComponent<CapsuleCollider>();
    o.AddComponent<Rigidbody>();
    o.AddComponent<ThirdPersonController>();
    for (int i = 0; i < 30; ++i) world.Tick(hrtest::kFrame);
    EXPECT_EQ(log.Count("no VirtualInput system"), 1);
}

// A fixed programme of stick moves, jumps and flights.
std::vector<Vec3> RunProgramme() {
    // Each call builds its own world, so nothing carries over from one run to the next except what
    // the process itself shares.
    HeroWorld w;
    w.Camera(15, 30);
    w.Box("Crate", {3, 0.5f, 6}, {2, 1, 2});
    std::vector<Vec3> trace;
    for (int frame = 0; frame < 900; ++frame) {
        // Derived from the frame number, not from the time ticked, so the inputs are the same in
        // each run whatever the frame lengths are.
        const float t = static_cast<float>(frame) / 60;
        w.input.SetAxis(kHorizontalAxis, std::sin(t * 1.3f));
        w.input.SetAxis(kVerticalAxis, std::cos(t * 0.7f));
        if (frame % 97 == 0) {
            w.input.PressButton(kJumpButton);
            w.input.ReleaseButton(kJumpButton);
        }
        // Flying goes on at frame 300 and off at 600, so the trace covers walking, flight and the
        // fall back. The jump button pressed at 320 falls inside the flight and makes the hero
        // rise.
        if (frame == 300 || frame == 600) {
            w.input.PressButton(kFlyButton);
            w.input.ReleaseButton(kFlyButton);
        }
        if (frame == 320) w.input.PressButton(kJumpButton);
        if (frame == 400) w.input.ReleaseButton(kJumpButton);
        w.world.Tick(frame % 3 == 0 ? 1.0 / 30 : hrtest::kFrame);  // uneven frames, as a real clock gives
        trace.push_back(w.position());
    }
    return trace;
}

TEST(ThirdPersonController, TheSameInputsGiveBitIdenticalRuns) {
    const std::vector<Vec3> a = RunProgramme(), b = RunProgramme();
    ASSERT_EQ(a.size(), b.size());
    // Stops at the first frame that differs, since later differences would only follow from it.
    for (size_t i = 0; i < a.size(); ++i) ASSERT_TRUE(hrtest::SameBits(a[i], b[i])) << "frame " << i;
    EXPECT_GT(Vec3::Distance(a.front(), a.back()), 5.0f);  // it did go somewhere
}

}  // namespace
