// Raycasts and layer names.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixtures.h"

namespace {

using namespace engine;
using hrtest::PhysicsWorldTest;

// Builds small physics worlds and fires rays and swept spheres into them, checking which collider
// is reported, where, and under which layer, trigger and filter settings. Worlds are built afresh
// for a test, or for a single case, so objects and layer names never leak between checks. Many
// queries run straight after the colliders are added, with no step between, and so also show that
// a new collider can be found at once. Moving a collider through its transforms is different: the
// move is looked for only after a step. Expected distances come from box faces, which lie at
// centre plus or minus half the size.
TEST(PhysicsQueries, ARayReportsTheNearestColliderWithPointNormalAndDistance) {
    PhysicsWorldTest t;
    t.StaticBox("Low", {0, 0, 0}, {2, 2, 2});
    BoxCollider& high = t.StaticBox("High", {0, 5, 0}, {2, 2, 2});
    RaycastHit hit;
    // High's top face is at 5 + 1 = 6, so the ray from y 10 travels 4 units. The direction has
    // length 2, so a distance counted in multiples of it would read 2 and fail below.
    ASSERT_TRUE(t.physics.Raycast({0.5f, 10, 0.5f}, {0, -2, 0}, hit));  // the direction need not be unit length
    EXPECT_EQ(hit.collider.Get(), &high);
    EXPECT_EQ(hit.gameObject(), &high.gameObject());
    EXPECT_FALSE(hit.rigidbody);
    EXPECT_NEAR(hit.distance, 4, 1e-4f);
    EXPECT_NEAR(hit.point.y, 6, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    // The last argument is the greatest distance: 3.5 units down from y 10 ends at y 6.5, half a
    // unit above High.
    EXPECT_FALSE(t.physics.Raycast({0.5f, 10, 0.5f}, {0, -1, 0}, 3.5f));  // too short
    EXPECT_FALSE(t.physics.Raycast({0.5f, 10, 0.5f}, {0, 1, 0}));         // away from both
    EXPECT_FALSE(t.physics.Raycast({0.5f, 10, 0.5f}, {0, 0, 0}));         // no direction
}

TEST(PhysicsQueries, ARayFindsTheTopOfAWideGroundExactlyFromAnyHeight) {
    // A town's ground: 600 units wide, its top at 0.
    PhysicsWorldTest t;
    t.StaticBox("Ground", {0, -0.5f, 0}, {600, 1, 600});
    // The tolerance stays at 1e-4 for every height, so precision may not fall off near the surface
    // or far above it, even on a box 600 units wide.
    for (float height : {0.1f, 0.7f, 3.0f, 50.0f}) {
        RaycastHit hit;
        ASSERT_TRUE(t.physics.Raycast({12, height, -30}, {0, -1, 0}, hit)) << height;
        EXPECT_NEAR(hit.point.y, 0, 1e-4f) << "from " << height;
        EXPECT_NEAR(hit.distance, height, 1e-4f) << "from " << height;
    }
}

TEST(PhysicsQueries, LayersAndTriggersFilterWhatARaySees) {
    PhysicsWorldTest t;
    t.physics.SetLayerName(8, "Liquid");
    BoxCollider& ground = t.StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    // From y 10 downwards a ray meets Glass at about 5, then Water, which spans 1 to 3, then
    // Ground at 0. Each case below takes away some of these layers, and the expected collider is
    // the first one left.
    BoxCollider& water = t.Trigger("Water", {0, 2, 0}, {10, 2, 10});
    // The layers are set after the colliders were added and no step follows, so the queries must
    // honour the layer an object has by the time of the ray.
    water.gameObject().layer = 8;
    BoxCollider& glass = t.StaticBox("Glass", {0, 5, 0}, {10, 0.1f, 10});
    glass.gameObject().layer = kIgnoreRaycastLayer;
    struct Case {
        const char* name;
        LayerMask layers;
        QueryTriggerInteraction triggers;
        Collider* expected;
    } cases[] = {
        {"default: ignore-raycast layer and triggers skipped", kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, &ground},
        {"every layer", kAllLayers, QueryTriggerInteraction::Ignore, &glass},
        {"triggers asked for", kDefaultRaycastLayers, QueryTriggerInteraction::Collide, &water},
        {"only Liquid, without triggers", t.physics.GetMask({"Liquid"}), QueryTriggerInteraction::Ignore, nullptr},
        {"only Default", t.physics.GetMask({"Default", "NoSuchLayer"}), QueryTriggerInteraction::Collide, &ground},
    };
    // In the last case Water is skipped by its layer although triggers are asked for, and the
    // unknown layer name adds nothing to the mask. In the Liquid case the mask allows Water but
    // the trigger setting refuses it, which leaves nothing to hit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh hit for each case, so a miss is compared with an empty collider and not with one
        // left from the case before.
        RaycastHit hit;
        const bool any = t.physics.Raycast({1, 10, 1}, {0, -1, 0}, hit, 100, c.layers, c.triggers);
        EXPECT_EQ(any, c.expected != nullptr);
        EXPECT_EQ(hit.collider.Get(), c.expected);
    }
}

TEST(PhysicsQueries, AGroundCheckFromInsideABodyFindsTheGroundNotTheBody) {
    PhysicsWorldTest t;
    BoxCollider& ground = t.StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    // The bodies stand 3 units apart so that none lies under another's ray.
    Rigidbody* bodies[] = {&t.Body<CapsuleCollider>("Hero", {0, 1, 0}), &t.Body<BoxCollider>("Crate", {3, 0.5f, 0}),
                           &t.Body<SphereCollider>("Ball", {-3, 0.5f, 0})};
    t.Step(2);
    for (Rigidbody* rb : bodies) {
        SCOPED_TRACE(rb->gameObject().name());
        RaycastHit hit;
        // The ray starts at the body's own centre, inside its collider. That collider must not be
        // reported, or a ground check would always find the body itself.
        ASSERT_TRUE(t.physics.Raycast(rb->transform().position(), {0, -1, 0}, hit, 5));
        EXPECT_EQ(hit.collider.Get(), &ground);
        // The ground's top is at 0, so the distance equals the height of the centre. It is read
        // after the steps because a dynamic body may have moved from where it was placed.
        EXPECT_NEAR(hit.distance, rb->transform().position().y, 1e-3f);
    }
}

TEST(PhysicsQueries, ARayNamesTheChildColliderOfACompoundAndItsBody) {
    PhysicsWorldTest t;
    GameObject& car = t.Object("Car", {0, 0, 0});
    auto* rb = car.AddComponent<Rigidbody>();
    rb->isKinematic = true;
    auto* front = t.Object("Front", {0, 0, 2}, &car.transform()).AddComponent<BoxCollider>();
    auto* back = t.Object("Back", {0, 0, -2}, &car.transform()).AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(t.physics.Raycast({0, 10, -2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), back);
    // The collider sits on the child and the Rigidbody on the parent, so one hit names components
    // of two different objects.
    EXPECT_EQ(hit.rigidbody.Get(), rb);
    ASSERT_TRUE(t.physics.Raycast({0, 10, 2}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), front);
    // Halfway between the children, at the body's origin, there is no shape, so a body made of
    // parts is not hit in the gaps between them.
    EXPECT_FALSE(t.physics.Raycast({0, 10, 0}, {0, -1, 0}));
}

// A ray straight down through a body of two boxes above the ground: a refused part of a
// compound leaves the ray to the body's other part, not past the whole body.
TEST(PhysicsQueries, ARayPassesOverTheCollidersItsFilterRefuses) {
    PhysicsWorldTest t;
    BoxCollider& ground = t.StaticBox("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& car = t.Object("Car", {0, 0, 0});
    car.AddComponent<Rigidbody>()->isKinematic = true;
    auto* upper = t.Object("Upper", {0, 4, 0}, &car.transform()).AddComponent<BoxCollider>();
    auto* lower = t.Object("Lower", {0, 2, 0}, &car.transform()).AddComponent<BoxCollider>();
    // Builds a filter that returns true for colliders to pass over. The list is captured by value
    // because the filter is used long after this call has returned.
    const auto refuse = [](std::vector<const Collider*> refused) -> PhysicsSystem::ColliderFilter {
        return [refused](const Collider& c) { return std::find(refused.begin(), refused.end(), &c) != refused.end(); };
    };
    struct Case {
        const char* what;
        PhysicsSystem::ColliderFilter skip;
        const Collider* expected;
        float distance;
    } cases[] = {
        {"nothing refused", {}, upper, 5.5f},
        {"the nearer part refused", refuse({upper}), lower, 7.5f},
        {"both parts refused", refuse({upper, lower}), &ground, 10},
        {"the colliders on the body's own object: it has none", PhysicsSystem::CollidersOn(car), upper, 5.5f},
        {"the colliders on the upper part's object", PhysicsSystem::CollidersOn(upper->gameObject()), lower, 7.5f},
    };
    // From y 10 the tops are at 4.5, 2.5 and 0, giving distances 5.5, 7.5 and 10. CollidersOn(car)
    // refuses only colliders on that very object, not those on its children, so the upper part is
    // still hit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        ASSERT_TRUE(t.physics.Raycast({0, 10, 0}, {0, -1, 0}, hit, 20, kDefaultRaycastLayers, QueryTriggerInteraction::Ignore, c.skip));
        EXPECT_EQ(hit.collider.Get(), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    }
}

TEST(PhysicsQueries, ARaySeesCollidersAsSoonAsTheyAreEnabledAndNotAfterTheyLeave) {
    PhysicsWorldTest t;
    BoxCollider& box = t.StaticBox("Box", {0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(t.physics.Raycast({0, 10, 0}, {0, -1, 0}));
    box.SetEnabled(false);
    EXPECT_FALSE(t.physics.Raycast({0, 10, 0}, {0, -1, 0}));
    // Enabled again first, so that the miss below can only come from the inactive object.
    box.SetEnabled(true);
    box.gameObject().SetActive(false);
    EXPECT_FALSE(t.physics.Raycast({0, 10, 0}, {0, -1, 0}));
}

TEST(PhysicsQueries, AStaticColliderMovedByTheGameIsFoundWhereItIsAfterTheNextStep) {
    // A collider at the bottom of a chain of `depth` objects, placed at `bottomAt` below its
    // parent; the object `moved` levels up from it is changed.
    struct Case {
        const char* name;
        int depth, moved;
        Vec3 bottomAt;
        std::function<void(Transform&)> change;
        Vec3 before, after;  // where the collider is, in the world
    } cases[] = {
        {"its own object moved", 1, 0, {}, [](Transform& t) { t.localPosition = {5, 0, 0}; }, {0, 0, 0}, {5, 0, 0}},
        {"its parent moved", 2, 1, {}, [](Transform& t) { t.localPosition = {5, 0, 0}; }, {0, 0, 0}, {5, 0, 0}},
        {"its grandparent turned", 3, 2, {0, 0, 5}, [](Transform& t) { t.localRotation = Quat::AngleAxis(90, {0, 1, 0}); },
         {0, 0, 5}, {5, 0, 0}},
        {"its parent scaled", 2, 1, {1, 0, 0}, [](Transform& t) { t.localScale = {5, 1, 1}; }, {1, 0, 0}, {5, 0, 0}},
        {"the root of a deep chain moved", 6, 5, {}, [](Transform& t) { t.localPosition = {5, 0, 0}; }, {0, 0, 0}, {5, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorldTest t;
        std::vector<Transform*> chain;
        Transform* parent = nullptr;
        // Builds the chain from the root down, each object the parent of the next. Only the last
        // one is offset by bottomAt; the others sit at their parent's origin.
        for (int i = 0; i < c.depth; ++i) {
            parent = &t.Object("Level" + std::to_string(i), i == c.depth - 1 ? c.bottomAt : Vec3{}, parent).transform();
            chain.push_back(parent);
        }
        chain.back()->gameObject().AddComponent<BoxCollider>();
        const Vec3 up{0, 10, 0}, down{0, -1, 0};
        // Lets the collider settle into the world at its first place, so the change below is a
        // real move and not part of its set-up.
        t.Step(2);
        ASSERT_TRUE(t.physics.Raycast(c.before + up, down));
        // The chain is stored root first, so the index counts back from the bottom: with depth 3
        // and moved 2 it is 3 - 1 - 2 = 0, the root. Turning that root 90 degrees about y carries
        // the collider from (0, 0, 5) to (5, 0, 0).
        c.change(*chain[static_cast<size_t>(c.depth - 1 - c.moved)]);
        t.Step();
        EXPECT_TRUE(t.physics.Raycast(c.after + up, down));
        // The old place must be empty too. The scaled case still passes this: its box grows to 5
        // units wide and covers x 2.5 to 7.5, clear of the ray at x 1.
        EXPECT_FALSE(t.physics.Raycast(c.before + up, down));
    }
}

TEST(PhysicsQueries, ColliderValuesChangedAfterJoiningTakeEffectOnRebuild) {
    PhysicsWorldTest t;
    BoxCollider& box = t.StaticBox("Box", {0, 0, 0}, {1, 1, 1});
    t.Step();
    // Writing the field alone leaves the shape in the world as it was: the ray still finds the top
    // at 0.5, half the old size. After Rebuild it is at 3, half of 6.
    box.size = {1, 6, 1};
    RaycastHit hit;
    ASSERT_TRUE(t.physics.Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    box.Rebuild();
    ASSERT_TRUE(t.physics.Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 3, 1e-4f);
}

TEST(PhysicsQueries, LayerNamesMapBothWays) {
    PhysicsWorldTest t;
    EXPECT_EQ(t.physics.NameToLayer("Default"), 0);
    EXPECT_EQ(t.physics.NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(t.physics.NameToLayer("GreenCP"), -1);
    EXPECT_EQ(t.physics.NameToLayer(""), -1);
    t.physics.SetLayerName(9, "GreenCP");
    EXPECT_EQ(t.physics.NameToLayer("GreenCP"), 9);
    EXPECT_EQ(t.physics.LayerToName(9), "GreenCP");
    EXPECT_EQ(t.physics.LayerToName(12), "");
    EXPECT_EQ(t.physics.LayerToName(40), "");
    // Bit n of a mask stands for layer n, so layers 0 and 9 give 1 + 512 = 513.
    EXPECT_EQ(t.physics.GetMask({"Default", "GreenCP"}), (LayerMask{1} | LayerMask{1} << 9));
    ScopedLogCapture log;
    // Layers run from 0 to 31, so 32 is the first number too high and -1 the first too low. Each
    // call logs one line and changes nothing.
    t.physics.SetLayerName(32, "Nope");
    t.physics.IgnoreLayerCollision(-1, 3);
    EXPECT_EQ(log.Count("out of range"), 2);
    EXPECT_EQ(t.physics.NameToLayer("Nope"), -1);
}

TEST(PhysicsQueries, WithoutAPhysicsSystemCollidersAreLeftOutAndTheHostAddsOne) {
    // A bare World, because PhysicsWorldTest adds the physics system by itself.
    World world;
    world.CreateObject("Box").AddComponent<BoxCollider>();
    world.Tick(0.02);
    EXPECT_EQ(world.GetSystem<PhysicsSystem>(), nullptr);  // nothing is added behind the host's back
    EXPECT_EQ(PhysicsSystem::Of(world), nullptr);

    auto& physics = world.AddSystem<PhysicsSystem>(world);
    EXPECT_EQ(PhysicsSystem::Of(world), &physics);
    world.CreateObject("Ground").AddComponent<BoxCollider>();
    EXPECT_TRUE(physics.Raycast({0, 10, 0}, {0, -1, 0}));
}

}  // namespace

namespace {

using namespace engine;
using hrtest::PhysicsWorldTest;

// A sphere swept along -z towards a wall whose near face is at z = -4: where its centre stops,
// and what a trigger, a refused collider, a thin post beside the line and the starting overlap do.
TEST(PhysicsQueries, ASphereCastStopsItsCentreARadiusShortOfWhatItMeets) {
    PhysicsWorldTest t;
    BoxCollider& wall = t.StaticBox("Wall", {0, 0, -4.5f}, {10, 10, 1});
    t.Trigger("Zone", {0, 0, -2}, {10, 10, 0.5f});
    // Its near face is at z = -0.9, so the 0.5 sphere does not overlap it at the start and meets
    // it after 0.4 units.
    BoxCollider& own = t.StaticBox("Own", {0, 0, -1}, {1, 1, 0.2f});
    t.StaticBox("Post", {0.9f, 0, -3}, {0.2f, 10, 0.2f});  // 0.8 m beside the line: a 0.5 sphere misses it
    const PhysicsSystem::ColliderFilter skipOwn = [&](const Collider& c) { return &c == &own; };
    struct Case {
        const char* what;
        float radius;
        QueryTriggerInteraction triggers;
        bool skip;
        const Collider* expected;
        float distance;
    } cases[] = {
        {"the own collider is met first", 0.5f, QueryTriggerInteraction::Ignore, false, &own, 1 - 0.1f - 0.5f},
        {"refused: the wall, a radius short", 0.5f, QueryTriggerInteraction::Ignore, true, &wall, 4 - 0.5f},
        {"a thinner sphere nearer", 0.2f, QueryTriggerInteraction::Ignore, true, &wall, 4 - 0.2f},
        {"triggers when asked", 0.5f, QueryTriggerInteraction::Collide, true, nullptr, 2 - 0.25f - 0.5f},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(t.physics.SphereCast({0, 0, 0}, c.radius, {0, 0, -1}, hit, 20, kDefaultRaycastLayers, c.triggers,
                                         c.skip ? skipOwn : PhysicsSystem::ColliderFilter{}))
            << c.what;
        // A null here does not mean a miss: the trigger case hits Zone, and its distance of 1.25
        // tells it from the wall at 3.5.
        if (c.expected) {
            EXPECT_EQ(hit.collider.Get(), c.expected) << c.what;
        }
        EXPECT_NEAR(hit.distance, c.distance, 0.02f) << c.what;
        // The point is the sphere's centre where it stops, not the place of contact: for the wall
        // and radius 0.5 that is z = -3.5, while the face is at -4.
        EXPECT_NEAR(hit.point.z, -c.distance, 0.02f) << c.what;
    }
    RaycastHit hit;
    // The centre would have to travel 3.5 units to touch the wall. Own is refused here, since
    // otherwise it would be hit after 0.4.
    EXPECT_FALSE(t.physics.SphereCast({0, 0, 0}, 0.5f, {0, 0, -1}, hit, 2.5f, kDefaultRaycastLayers,
                                      QueryTriggerInteraction::Ignore, skipOwn))
        << "too short to reach the wall";
    EXPECT_FALSE(t.physics.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 20)) << "away from everything";
    // A zero radius is a miss and does not turn into a plain ray, which would have hit Own
    // straight ahead.
    EXPECT_FALSE(t.physics.SphereCast({0, 0, 0}, 0, {0, 0, -1}, hit, 20)) << "no radius";
}

}  // namespace
