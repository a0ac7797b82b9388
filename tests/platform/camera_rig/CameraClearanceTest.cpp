// The clearance of a following camera: what pulls it in before a wall, what is no wall, the
// nearest it comes, and the easing back out once the way is clear.
#include "platform/camera_rig/CameraClearance.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"

namespace {

using namespace engine;
using platform::camera_rig::CameraClearance;

// The pivot is at z = 0 and kBack is a unit vector along -z, so a distance can be read straight
// off a box's z: a near face at z = -3 is 3 away.
constexpr Vec3 kPivot{0, 1.5f, 0};
constexpr Vec3 kBack{0, 0, -1};
constexpr float kWanted = 6;
constexpr float kDt = 1.0f / 60;

// The world is declared first because members are initialised in that order and the two references
// below are made from it.
struct Scene {
    World world;
    PhysicsSystem& physics = world.AddSystem<PhysicsSystem>(world);
    GameObject& hero = world.CreateObject("Hero");

    Scene() {
        auto* capsule = hero.AddComponent<CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = 1.9f;
        // The capsule surrounds the pivot at height 1.5, so each query starts inside the hero's
        // own collider and must not be stopped by it.
        capsule->center = {0, 0.95f, 0};
        hero.AddComponent<Rigidbody>()->isKinematic = true;
    }
    // Returns the collider so that a case can turn it into a trigger or reach its object. The hero
    // stays at the origin, so a box parented to it has the same position in the world as one
    // without a parent.
    BoxCollider& Box(const char* name, Vec3 at, Vec3 size, Transform* parent = nullptr) {
        GameObject& o = world.CreateObject(name, parent);
        o.transform().localPosition = at;
        auto* box = o.AddComponent<BoxCollider>();
        box->size = size;
        return *box;
    }
};

TEST(CameraClearance, TheCameraIsPulledInBeforeAWallAndOnlyAWall) {
    // Expected reaches follow from the near face less the 0.25 radius. In the last case that face
    // is at 0.9 - 0.2 = 0.7, which would leave 0.45, so the minimum of 0.8 applies instead.
    struct Case {
        const char* what;
        std::function<void(Scene&, CameraClearance&)> setUp;
        float reach;
    } cases[] = {
        {"no wall: the whole distance", [](Scene&, CameraClearance&) {}, kWanted},
        {"a wall between: a radius in front of its near face (z = -3)",
         [](Scene& s, CameraClearance&) { s.Box("Wall", {0, 2, -3.5f}, {10, 6, 1}); }, 3 - 0.25f},
        {"a trigger between is no wall",
         [](Scene& s, CameraClearance&) { s.Box("Zone", {0, 2, -3.5f}, {10, 6, 1}).isTrigger = true; }, kWanted},
        {"the hero's own collider below it is no wall",
         [](Scene& s, CameraClearance&) { s.Box("Cape", {0, 1.5f, -1}, {1, 1, 0.3f}, &s.hero.transform()); }, kWanted},
        {"an ignored object (the person to rescue) is no wall",
         [](Scene& s, CameraClearance& c) {
             // The near face of this box is at 1.8, so if it counted as a wall the reach would be
             // about 1.55 and not 6.
             c.ignored.push_back(HandleOf(&s.Box("Person", {0, 1.5f, -2}, {0.6f, 1.7f, 0.4f}).gameObject()));
         },
         kWanted},
        {"a wall nearer than the minimum: the minimum distance",
         [](Scene& s, CameraClearance&) { s.Box("Wall", {0, 2, -0.9f}, {10, 6, 0.4f}); }, 0.8f},
    };
    for (const Case& c : cases) {
        Scene s;
        CameraClearance clearance;
        c.setUp(s, clearance);
        // This is the first call on a new clearance, so the result is the plain distance with no
        // easing mixed in.
        const float reach = clearance.Reach(&s.physics, kPivot, kBack, kWanted, &s.hero, kDt);
        EXPECT_NEAR(reach, c.reach, 0.03f) << c.what;
        // A camera held at the minimum distance counts as blocked too.
        EXPECT_EQ(clearance.blocked(), c.reach < kWanted) << c.what;
    }
}

TEST(CameraClearance, ItComesInAtOnceAndEasesBackOutWhenTheWayClears) {
    Scene s;
    CameraClearance clearance;
    EXPECT_NEAR(clearance.Reach(&s.physics, kPivot, kBack, kWanted, &s.hero, kDt), kWanted, 1e-4f);
    BoxCollider& wall = s.Box("Wall", {0, 2, -3.5f}, {10, 6, 1});
    // One call takes the reach from 6 to 3 - 0.25 = 2.75; easing inwards would leave the camera
    // behind the wall for some frames.
    EXPECT_NEAR(clearance.Reach(&s.physics, kPivot, kBack, kWanted, &s.hero, kDt), 2.75f, 0.03f) << "in within the frame";
    wall.gameObject().SetActive(false);
    float last = clearance.Reach(&s.physics, kPivot, kBack, kWanted, &s.hero, kDt);
    EXPECT_GT(last, 2.75f);
    EXPECT_LT(last, 3.0f) << "no pop back out in one frame";
    // 15 frames of 1/60 s are the quarter second named below; each must gain on the one before, so
    // the easing may not stall.
    for (int frame = 0; frame < 15; ++frame) {
        const float now = clearance.Reach(&s.physics, kPivot, kBack, kWanted, &s.hero, kDt);
        EXPECT_GT(now, last) << "steadily out, frame " << frame;
        last = now;
    }
    EXPECT_LT(last, kWanted - 0.5f) << "a quarter second is not all the way";
    // Three more seconds are enough to come within a centimetre of the full distance.
    for (int frame = 0; frame < 180; ++frame) last = clearance.Reach(&s.physics, kPivot, kBack, kWanted, &s.hero, kDt);
    EXPECT_NEAR(last, kWanted, 0.01f);
    // A new target starts at its full distance, with no easing from the old place.
    wall.gameObject().SetActive(true);
    // Pulls the camera in again so that there is an old place to ease from; without the Reset()
    // below, the next reach would stay under 3, as it did above.
    clearance.Reach(&s.physics, kPivot, kBack, kWanted, &s.hero, kDt);
    wall.gameObject().SetActive(false);
    clearance.Reset();
    EXPECT_NEAR(clearance.Reach(&s.physics, kPivot, kBack, kWanted, &s.hero, kDt), kWanted, 1e-4f);
}

}  // namespace
