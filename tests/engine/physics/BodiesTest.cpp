// Rigid bodies: landing, gravity, kinematic bodies, teleports, forces, compounds, sleep and
// reproducible results.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixtures.h"

namespace {

using namespace engine;
using hrtest::kStep;
using hrtest::PhysicsWorldTest;

// A 40 × 1 × 40 ground whose top face lies at y = 0.
BoxCollider& Ground(PhysicsWorldTest& t) { return t.StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}); }

// One shape to drop and the height at which it should settle. The callback gets the object before
// its Rigidbody is added, so it can set the transform's scale as well as add a collider.
struct LandingCase {
    const char* name;
    std::function<void(GameObject&)> addShape;
    float restingHeight;  // of the object's origin
};

// The expected height is the distance from the object's origin down to the lowest point of its
// shape, since the ground's top is at y = 0. For the raised box the bottom lies at origin + 1 -
// 0.5, so the origin itself ends up below the ground's top, at -0.5.
TEST(PhysicsBodies, BodiesComeToRestOnAStaticBoxAtTheHeightOfTheirShape) {
    const LandingCase cases[] = {
        {"unit box", [](GameObject& o) { o.AddComponent<BoxCollider>(); }, 0.5f},
        {"tall box", [](GameObject& o) { o.AddComponent<BoxCollider>()->size = {1, 3, 1}; }, 1.5f},
        {"box scaled by its object",
         [](GameObject& o) {
             // The scale multiplies the unit collider: the box becomes 2 high, and half of that is
             // the expected 1.0.
             o.transform().localScale = {2, 2, 2};
             o.AddComponent<BoxCollider>();
         },
         1.0f},
        {"box with a raised centre", [](GameObject& o) { o.AddComponent<BoxCollider>()->center = {0, 1, 0}; }, -0.5f},
        {"sphere", [](GameObject& o) { o.AddComponent<SphereCollider>()->radius = 0.75f; }, 0.75f},
        {"upright capsule", [](GameObject& o) { o.AddComponent<CapsuleCollider>(); }, 1.0f},
        {"capsule lying along x",
         [](GameObject& o) {
             auto* c = o.AddComponent<CapsuleCollider>();
             // Once the capsule lies down, its radius alone decides how far the origin stays above
             // the ground.
             c->direction = CapsuleCollider::Direction::X;
             c->radius = 0.4f;
         },
         0.4f},
    };
    for (const LandingCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorldTest t;
        Ground(t);
        GameObject& o = t.Object("Body", {0, 4, 0});
        c.addShape(o);
        auto* rb = o.AddComponent<Rigidbody>();
        rb->freezeRotation = true;  // a capsule on its side would roll
        // 200 steps of 0.02 s are 4 s. The fall from y = 4 takes less than one, and the rest is
        // time to settle.
        t.Step(200);
        EXPECT_NEAR(o.transform().position().y, c.restingHeight, 0.02f);
        EXPECT_NEAR(rb->velocity.y, 0, 0.05f);
    }
}

// More resting contacts than the world's contact pool holds (512): the ones past it come from
// the heap and behave the same.
TEST(PhysicsBodies, MoreContactsThanThePoolHoldsAllComeToRest) {
    PhysicsWorldTest t;
    t.StaticBox("Ground", {0, -0.5f, 0}, {80, 1, 80});
    std::vector<Rigidbody*> bodies;
    for (int x = 0; x < 25; ++x)
        for (int z = 0; z < 25; ++z) {
            // 25 × 25 = 625 boxes give more touching pairs than the pool's 512. A spacing of 3
            // keeps the unit boxes apart, and x and z run from -36 to 36, inside the ground's ±40.
            // The drop is just 0.1, so 60 steps are enough.
            GameObject& o = t.Object("Box", {-36.0f + 3 * x, 0.6f, -36.0f + 3 * z});
            o.AddComponent<BoxCollider>();
            bodies.push_back(o.AddComponent<Rigidbody>());
        }
    t.Step(60);
    for (Rigidbody* rb : bodies) {
        EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f);
        EXPECT_NEAR(rb->velocity.y, 0, 0.05f);
    }
}

TEST(PhysicsBodies, FreeFallFollowsGravityStepByStep) {
    PhysicsWorldTest t;
    Rigidbody& rb = t.Body<SphereCollider>("Ball", {0, 100, 0});
    const int steps = 50;
    t.Step(steps);
    // Velocity first, then position, each step: y drops by g·dt²·(1 + 2 + … + n).
    const double g = 9.81, dt = kStep;
    // For n = 50 the drop is 9.81 × 0.0004 × 1275 ≈ 5.003. The continuous formula g·t²/2 would
    // give 4.905, which the tolerance rejects, so the test pins down the order of integration as
    // well as the strength of gravity.
    const double expected = 100 - g * dt * dt * steps * (steps + 1) / 2;
    EXPECT_NEAR(rb.transform().position().y, expected, 1e-3);
    EXPECT_NEAR(rb.velocity.y, -g * dt * steps, 1e-3);
}

TEST(PhysicsBodies, GravitySwitchStopsAndRestartsTheFall) {
    PhysicsWorldTest t;
    Rigidbody& rb = t.Body<SphereCollider>("Ball", {0, 10, 0});
    rb.useGravity = false;
    rb.velocity = {1, 0, 0};
    t.Step(50);
    // Without gravity nothing changes y, so it is compared almost exactly, while x is the sum of
    // 50 small moves and gets a tolerance.
    EXPECT_FLOAT_EQ(rb.transform().position().y, 10);
    EXPECT_NEAR(rb.transform().position().x, 1.0f, 1e-4f);  // 50 steps × 0.02 s × 1 unit/s
    rb.useGravity = true;
    t.Step(10);
    EXPECT_LT(rb.transform().position().y, 10);
    EXPECT_LT(rb.velocity.y, 0);
}

TEST(PhysicsBodies, WorldGravityCanChange) {
    PhysicsWorldTest t;
    Rigidbody& rb = t.Body<SphereCollider>("Ball", {0, 0, 0});
    // Gravity points up here, so a ball still under the default would sink and fail the check. Ten
    // steps lift it by 5 × 0.0004 × 55 = 0.11.
    t.physics.SetGravity({0, 5, 0});
    t.Step(10);
    EXPECT_GT(rb.transform().position().y, 0);
}

TEST(PhysicsBodies, KinematicBodyFollowsItsTransformAndIgnoresGravity) {
    PhysicsWorldTest t;
    Rigidbody& lift = t.Body<BoxCollider>("Lift", {0, 5, 0});
    lift.isKinematic = true;
    t.Step(20);
    EXPECT_EQ(lift.transform().position(), (Vec3{0, 5, 0}));

    lift.transform().localPosition = {3, 2, 0};
    // The step lets the world take over the new transform before the rays are cast.
    t.Step();
    RaycastHit hit;
    ASSERT_TRUE(t.physics.Raycast({3, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), lift.GetComponent<BoxCollider>());
    // The unit box is centred at y = 2, so its top face is at 2.5.
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);
    // The lift is alone in this world, so a hit here would mean that its collider was left behind
    // at the old place.
    EXPECT_FALSE(t.physics.Raycast({0, 10, 0}, {0, -1, 0}));
}

TEST(PhysicsBodies, KinematicBodyPushesADynamicOne) {
    PhysicsWorldTest t;
    Ground(t);
    Rigidbody& box = t.Body<BoxCollider>("Box", {0, 0.5f, 0});
    Rigidbody& pusher = t.Body<BoxCollider>("Pusher", {-2, 0.5f, 0});
    pusher.isKinematic = true;
    t.Step(20);
    for (int i = 0; i < 50; ++i) {
        // 50 moves of 0.04 carry the pusher from x = -2 to 0. The faces start 1 unit apart, so it
        // reaches the box after about 25 steps. Each target builds on the position the last step
        // produced, so moves that fall short would add up and show in the check below.
        pusher.MovePosition(pusher.transform().position() + Vec3{0.04f, 0, 0});
        t.Step();
    }
    EXPECT_NEAR(pusher.transform().position().x, 0.0f, 1e-4f);  // MovePosition lands exactly
    // The pusher's right face ends at x = 0.5, which puts the centre of a box fully out of its way
    // at 1.0 or beyond. The limit of 0.9 allows for a slight overlap.
    EXPECT_GT(box.transform().position().x, 0.9f);              // pushed out of its way
}

TEST(PhysicsBodies, MovingADynamicBodysTransformTeleportsItKeepingItsVelocity) {
    PhysicsWorldTest t;
    Ground(t);
    Rigidbody& rb = t.Body<BoxCollider>("Box", {0, 0.5f, 0});
    t.Step(50);
    // The next step must start from the new place and the new velocity: z advances by 2 × 0.02 =
    // 0.04, and y loses about 0.004 to gravity, which explains the narrow window between 19.9 and
    // 20.
    rb.transform().localPosition = {10, 20, 5};
    rb.velocity = {0, 0, 2};
    t.Step();
    const Vec3 p = rb.transform().position();
    EXPECT_NEAR(p.x, 10, 1e-4f);
    EXPECT_NEAR(p.z, 5 + 2 * kStep, 1e-4f);
    EXPECT_LT(p.y, 20);
    EXPECT_GT(p.y, 19.9f);
}

TEST(PhysicsBodies, ADynamicChildWritesBackThroughItsParent) {
    PhysicsWorldTest t;
    Ground(t);
    GameObject& parent = t.Object("Parent", {5, 0, 0});
    // The quarter turn makes the parent's axes differ from the world's, so writing a world
    // position back has to undo the parent's rotation as well as its offset.
    parent.transform().localRotation = Quat::AngleAxis(90, {0, 1, 0});
    GameObject& child = t.Object("Child", {0, 3, 0}, &parent.transform());
    child.AddComponent<BoxCollider>();
    child.AddComponent<Rigidbody>();
    t.Step(150);
    EXPECT_NEAR(child.transform().position().x, 5, 1e-3f);
    EXPECT_NEAR(child.transform().position().y, 0.5f, 0.02f);
    // The parent stands at y = 0 and is turned about y alone, so local and world heights agree.
    EXPECT_NEAR(child.transform().localPosition.y, 0.5f, 0.02f);
}

struct ForceCase {
    const char* name;
    ForceMode mode;
    Vec3 amount;
    float expectedVelocityX;  // after one step, for a body of mass 2
};

TEST(PhysicsBodies, ForcesAndImpulsesChangeVelocityByTheirMode) {
    const ForceCase cases[] = {
        {"force: 100 N for 0.02 s on 2 kg", ForceMode::Force, {100, 0, 0}, 1.0f},
        {"acceleration: 50 u/s² for 0.02 s", ForceMode::Acceleration, {50, 0, 0}, 1.0f},
        {"impulse: 4 N·s on 2 kg", ForceMode::Impulse, {4, 0, 0}, 2.0f},
        {"velocity change: 3 u/s", ForceMode::VelocityChange, {3, 0, 0}, 3.0f},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorldTest t;
        Rigidbody& rb = t.Body<SphereCollider>("Ball", {0, 0, 0});
        // A mass other than 1 tells the modes apart. Force and Impulse are divided by it (100 ×
        // 0.02 / 2 = 1 and 4 / 2 = 2), Acceleration and VelocityChange are not (50 × 0.02 = 1 and
        // 3).
        rb.mass = 2;
        rb.useGravity = false;
        t.Step();
        rb.AddForce(c.amount, c.mode);
        t.Step();
        EXPECT_NEAR(rb.velocity.x, c.expectedVelocityX, 1e-4f);
        t.Step();  // a force lasts one step; an impulse is given once
        EXPECT_NEAR(rb.velocity.x, c.expectedVelocityX, 1e-4f);
    }
}

TEST(PhysicsBodies, AngularVelocityTurnsTheBodyUnlessRotationIsFrozen) {
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        PhysicsWorldTest t;
        Rigidbody& rb = t.Body<BoxCollider>("Box", {0, 0, 0});
        rb.useGravity = false;
        // Angular drag would slow the spin, and the turn would fall short of the quarter expected
        // below.
        rb.angularDrag = 0;
        rb.freezeRotation = frozen;
        rb.angularVelocity = {0, 3.14159265f, 0};
        t.Step(25);  // half a second at half a turn a second: a quarter turn
        const Vec3 forward = rb.transform().forward();
        if (frozen) {
            EXPECT_NEAR(forward.z, 1, 1e-5f);
        } else {
            // A quarter turn about y carries forward from +z to +x.
            EXPECT_NEAR(forward.x, 1, 2e-3f);
            EXPECT_NEAR(forward.z, 0, 2e-3f);
        }
    }
}

TEST(PhysicsBodies, CollidersBelowOneRigidbodyMakeOneCompoundBody) {
    PhysicsWorldTest t;
    Ground(t);
    GameObject& car = t.Object("Car", {0, 3, 0});
    auto* rb = car.AddComponent<Rigidbody>();
    for (float x : {-1.0f, 1.0f}) {
        // A wheel's centre is 1 below the car's origin and its radius is 0.5, so the car should
        // rest with its origin at 1.5.
        GameObject& wheel = t.Object(x < 0 ? "Left" : "Right", {x, -1, 0}, &car.transform());
        wheel.AddComponent<SphereCollider>()->radius = 0.5f;
    }
    t.Step(200);
    // Both wheels belong to the car's single body, which leaves the ground as the one static
    // collider.
    EXPECT_EQ(t.physics.bodyCount(), 1);
    EXPECT_EQ(t.physics.staticColliderCount(), 1);
    EXPECT_NEAR(car.transform().position().y, 1.5f, 0.02f);  // resting on its wheels
    EXPECT_NEAR(car.transform().rotation().w, 1, 1e-3f);     // level: the wheels are balanced
    EXPECT_EQ(car.GetComponentInChildren<SphereCollider>()->attachedRigidbody(), rb);
}

TEST(PhysicsBodies, ARigidbodyThatLeavesTurnsItsCollidersStatic) {
    PhysicsWorldTest t;
    Rigidbody& rb = t.Body<BoxCollider>("Crate", {0, 5, 0});
    t.Step(10);
    const float y = rb.transform().position().y;
    // Disabling removes the body but leaves the collider in the world, where rays still hit it.
    // Nothing moves the object any more, so its height must stay exactly the same.
    rb.SetEnabled(false);
    t.Step(10);
    EXPECT_EQ(t.physics.bodyCount(), 0);
    EXPECT_EQ(t.physics.staticColliderCount(), 1);
    EXPECT_EQ(rb.transform().position().y, y);
    EXPECT_TRUE(t.physics.Raycast({0, 10, 0}, {0, -1, 0}));
    EXPECT_EQ(rb.GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    rb.SetEnabled(true);
    t.Step(10);
    EXPECT_EQ(t.physics.bodyCount(), 1);
    EXPECT_LT(rb.transform().position().y, y);
}

TEST(PhysicsBodies, SwitchingKinematicHandsTheBodyBackToTheWorld) {
    PhysicsWorldTest t;
    Rigidbody& rb = t.Body<BoxCollider>("Crate", {0, 5, 0});
    rb.isKinematic = true;
    t.Step(10);
    EXPECT_EQ(rb.transform().position().y, 5);
    rb.isKinematic = false;
    t.Step(10);
    EXPECT_LT(rb.transform().position().y, 5);
}

TEST(PhysicsBodies, ABodyAtRestSleepsAndWakesWhenGivenAVelocity) {
    PhysicsWorldTest t;
    Ground(t);
    Rigidbody& rb = t.Body<BoxCollider>("Crate", {0, 0.5f, 0});
    t.Step(300);
    // The wake-up below proves nothing unless the body really slept, so the test stops here if it
    // did not.
    ASSERT_TRUE(rb.IsSleeping());
    rb.velocity = {0, 5, 0};
    t.Step();
    EXPECT_FALSE(rb.IsSleeping());
    // One step lifts the box by (5 - 0.196) × 0.02 ≈ 0.096, to about 0.596.
    EXPECT_GT(rb.transform().position().y, 0.55f);
}

TEST(PhysicsBodies, ASizeOfZeroIsLoggedOnceAndClamped) {
    ScopedLogCapture log;
    PhysicsWorldTest t;
    BoxCollider& box = t.StaticBox("Flat", {0, 0, 0}, {0, 0, 0});
    // Several steps, because a message repeated on each of them would be counted three times.
    t.Step(3);
    EXPECT_EQ(log.Count("has a size of zero or less"), 1);
    EXPECT_EQ(t.physics.staticColliderCount(), 1);
    (void)box;
}

// A small scene that exercises contacts, stacking, rolling and a kinematic sweep.
std::vector<Vec3> RunScene() {
    PhysicsWorldTest t;
    Ground(t);
    // A spacing of 1.01 leaves gaps of 0.01 between the unit boxes, so the stack has to settle
    // instead of starting at rest.
    for (int i = 0; i < 5; ++i) t.Body<BoxCollider>("Stack" + std::to_string(i), {0, 0.5f + 1.01f * i, 0});
    for (int i = 0; i < 4; ++i) {
        Rigidbody& ball = t.Body<SphereCollider>("Ball" + std::to_string(i), {-6.0f + i, 2, 0.1f * i});
        ball.velocity = {4, 0, 0};
    }
    Rigidbody& sweeper = t.Body<CapsuleCollider>("Sweeper", {5, 1, -3});
    sweeper.isKinematic = true;
    std::vector<Vec3> out;
    for (int step = 0; step < 300; ++step) {
        // The sweeper travels 0.03 × 300 = 9 units in -x and 6 in +z. It crosses z = 0 after 150
        // steps at x = 0.5, right where the stack was built.
        sweeper.MovePosition(sweeper.transform().position() + Vec3{-0.03f, 0, 0.02f});
        t.Step();
    }
    // Each object adds two entries, its position and then the x, y and z of its rotation. The
    // check in the test below relies on this layout and on the order of the objects.
    for (const auto& o : t.world.objects()) {
        out.push_back(o->transform().position());
        const Quat r = o->transform().rotation();
        out.push_back({r.x, r.y, r.z});
    }
    return out;
}

TEST(PhysicsBodies, TwoIdenticalRunsGiveBitIdenticalResults) {
    const std::vector<Vec3> first = RunScene();
    const std::vector<Vec3> second = RunScene();
    ASSERT_EQ(first.size(), second.size());
    // Comparing bytes is stricter than comparing floats: even 0 and -0 would count as different.
    // The sizes must be checked first, or the comparison could read past the end of the shorter
    // result.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(Vec3)), 0);
    // The scene did something: the balls hit the stack.
    bool moved = false;
    // Entries 0 and 1 belong to the ground, so the even indices from 2 to 10 are the positions of
    // the five stacked boxes, which all started at x = 0.
    for (size_t i = 2; i < 12; i += 2) moved |= std::fabs(first[i].x) > 0.05f;
    EXPECT_TRUE(moved);
}

}  // namespace
