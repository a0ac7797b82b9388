// Contact and trigger notices: once per new pair, to both sides, naming the other object;
// what happens when things leave the world; handlers that change the world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "engine/core/Log.h"
#include "tests/engine/physics/PhysicsFixtures.h"

namespace {

using namespace engine;
using hrtest::NoticeLog;
using hrtest::PhysicsProbe;
using hrtest::PhysicsWorldTest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The layer number that the pass-through test names "Liquid" and gives to its water, so that a
// handler can turn it back into a name.
constexpr int kLiquid = 8;

// A ground box, top face at y = 0, with a probe.
GameObject& Ground(PhysicsWorldTest& t, NoticeLog& log) {
    BoxCollider& g = t.StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    // The ground reports its own side of each contact, so tests using this helper must expect
    // "Ground:..." lines even when the other object has no probe.
    g.gameObject().AddComponent<PhysicsProbe>(log);
    return g.gameObject();
}

TEST(PhysicsNotices, AContactIsAnnouncedOnceToBothSidesWhileTheBodyRests) {
    PhysicsWorldTest t;
    NoticeLog log;
    Ground(t, log);
    Rigidbody& box = t.Body<BoxCollider>("Box", {0, 3, 0});
    box.gameObject().AddComponent<PhysicsProbe>(log);
    t.Step(200);  // falls, bounces a little, rests, sleeps
    // A line reads receiver, notice, other object. The order of the two sides is left open here;
    // what counts is that neither of them appears twice.
    EXPECT_THAT(log.Take(), UnorderedElementsAre("Box:CollisionEnter:Ground", "Ground:CollisionEnter:Box"));
}

// The movers carry no probe, so the ground's side is the whole log. A contact that was dropped and
// found again as the shape moves along would add a second line.
TEST(PhysicsNotices, RollingAndSlidingOnTheGroundIsOneContact) {
    const std::pair<const char*, std::function<Rigidbody&(PhysicsWorldTest&)>> cases[] = {
        {"ball rolling", [](PhysicsWorldTest& t) -> Rigidbody& { return t.Body<SphereCollider>("Mover", {0, 0.5f, 0}); }},
        {"box sliding", [](PhysicsWorldTest& t) -> Rigidbody& { return t.Body<BoxCollider>("Mover", {0, 0.5f, 0}); }},
        {"capsule walking",
         [](PhysicsWorldTest& t) -> Rigidbody& {
             Rigidbody& rb = t.Body<CapsuleCollider>("Mover", {0, 1, 0});
             // Without this the capsule would tip over instead of staying upright.
             rb.freezeRotation = true;
             return rb;
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        PhysicsWorldTest t;
        NoticeLog log;
        Ground(t, log);
        Rigidbody& mover = make(t);
        for (int i = 0; i < 150; ++i) {
            // The horizontal velocity is renewed before each step so that friction cannot stop the
            // mover, while y is kept so that gravity and the ground still act on it. 150 steps at
            // 3 units/s make 9 units, hence the check for more than 8.
            mover.velocity = {3, mover.velocity.y, 1};
            t.Step();
        }
        EXPECT_GT(mover.transform().position().x, 8);
        EXPECT_THAT(log.Take(), ElementsAre("Ground:CollisionEnter:Mover"));
    }
}

TEST(PhysicsNotices, AContactEndsWhenTheBodiesPartAndAnnouncesItselfAgainOnTheNextTouch) {
    PhysicsWorldTest t;
    NoticeLog log;
    Ground(t, log);
    Rigidbody& box = t.Body<BoxCollider>("Box", {0, 0.5f, 0});
    box.gameObject().AddComponent<PhysicsProbe>(log);
    t.Step(5);
    // Taking the lines also empties the log, so the check after the jump sees the second touch
    // alone.
    EXPECT_EQ(log.Take().size(), 2u);
    box.velocity = {0, 6, 0};  // up about 1.8 units and back down
    // The flight lasts 2 × 6 / 9.81 ≈ 1.22 s, about 61 steps, so 100 steps cover the landing as
    // well.
    t.Step(100);
    EXPECT_THAT(log.Take(), UnorderedElementsAre("Box:CollisionEnter:Ground", "Ground:CollisionEnter:Box"));
}

// Two wheels touch the ground, but the contact is counted per body: one notice for each side,
// carrying the name of the object with the Rigidbody and not that of a wheel.
TEST(PhysicsNotices, CollidersOfOneBodyAnnounceOneContactForTheBodysObject) {
    PhysicsWorldTest t;
    NoticeLog log;
    Ground(t, log);
    GameObject& car = t.Object("Car", {0, 3, 0});
    car.AddComponent<Rigidbody>();
    car.AddComponent<PhysicsProbe>(log);
    for (float x : {-1.0f, 1.0f}) t.Object("Wheel", {x, -1, 0}, &car.transform()).AddComponent<SphereCollider>();
    t.Step(200);
    EXPECT_THAT(log.Take(), UnorderedElementsAre("Car:CollisionEnter:Ground", "Ground:CollisionEnter:Car"));
}

struct TriggerCase {
    const char* name;
    bool kinematic;  // moved by its transform, or falling under gravity
};

// The water spans y = 4 to 6 and the hero starts at 10, clear above it. Moved by its transform,
// the hero sinks 150 × 0.1 = 15 units to y = -5; in free fall it goes much further. Both ways must
// give the same four notices.
TEST(PhysicsNotices, ABodyPassingThroughATriggerEntersAndExitsOnceEach) {
    const TriggerCase cases[] = {{"kinematic body moved by its transform", true}, {"dynamic body falling", false}};
    for (const TriggerCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorldTest t;
        NoticeLog log;
        t.physics.SetLayerName(kLiquid, "Liquid");
        BoxCollider& water = t.Trigger("Water", {0, 5, 0}, {4, 2, 4});
        water.gameObject().layer = kLiquid;
        water.gameObject().AddComponent<PhysicsProbe>(log);
        Rigidbody& hero = t.Body<CapsuleCollider>("Hero", {0, 10, 0});
        hero.gameObject().tag = "Player";
        hero.isKinematic = c.kinematic;
        auto* probe = hero.gameObject().AddComponent<PhysicsProbe>(log);
        std::vector<std::string> seen;  // what the hero saw of the other side
        // The handler looks at the other object while the notice is being delivered, which proves
        // that the right object is passed and that its tag and layer can be read at that moment.
        probe->onTriggerEnter = [&](GameObject& other) {
            seen.push_back(other.tag + "/" + t.physics.LayerToName(other.layer));
        };
        water.gameObject().GetComponent<PhysicsProbe>()->onTriggerEnter = [&](GameObject& other) { seen.push_back(other.tag); };
        for (int i = 0; i < 150; ++i) {
            if (c.kinematic) hero.transform().localPosition.y -= 0.1f;
            t.Step();
        }
        ASSERT_LT(hero.transform().position().y, 0);  // all the way through
        // The order is part of the check: for the enter and for the exit, the body's side hears
        // first and the trigger's side second.
        EXPECT_THAT(log.Take(), ElementsAre("Hero:TriggerEnter:Water", "Water:TriggerEnter:Hero", "Hero:TriggerExit:Water",
                                            "Water:TriggerExit:Hero"));
        // The water was given a layer but no tag, so its tag reads "Untagged".
        EXPECT_THAT(seen, ElementsAre("Untagged/Liquid", "Player"));
    }
}

TEST(PhysicsNotices, NoticesGoToEveryEnabledComponentOnly) {
    PhysicsWorldTest t;
    NoticeLog log, quiet;
    Ground(t, log);
    Rigidbody& box = t.Body<BoxCollider>("Box", {0, 1, 0});
    box.gameObject().AddComponent<PhysicsProbe>(log);
    box.gameObject().AddComponent<PhysicsProbe>(log);
    // The disabled probe writes to a log of its own, so a notice that reached it by mistake could
    // not be confused with those of the two enabled probes.
    box.gameObject().AddComponent<PhysicsProbe>(quiet)->SetEnabled(false);
    t.Step(60);
    // The box's line appears twice, once for each enabled probe, although there is just one
    // contact.
    EXPECT_THAT(log.Take(), UnorderedElementsAre("Box:CollisionEnter:Ground", "Box:CollisionEnter:Ground", "Ground:CollisionEnter:Box"));
    EXPECT_THAT(quiet.Take(), IsEmpty());
}

TEST(PhysicsNotices, AHandlerThatThrowsIsLoggedAndTheOtherHandlersAndStepsGoOn) {
    struct Case {
        const char* notice;
        std::function<void(PhysicsProbe&)> arm;
    };
    // Builds a handler that throws the given text. The inner lambda copies the pointer, which
    // stays valid because the callers pass string literals.
    const auto thrower = [](const char* what) { return [what](GameObject&) { throw std::runtime_error(what); }; };
    const Case cases[] = {
        {"OnCollisionEnter", [&](PhysicsProbe& p) { p.onCollisionEnter = thrower("hit"); }},
        {"OnTriggerEnter", [&](PhysicsProbe& p) { p.onTriggerEnter = thrower("in"); }},
        {"OnTriggerExit", [&](PhysicsProbe& p) { p.onTriggerExit = thrower("out"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notice);
        PhysicsWorldTest t;
        NoticeLog log;
        Ground(t, log);
        t.Trigger("Water", {0, 5, 0}, {4, 2, 4}).gameObject().AddComponent<PhysicsProbe>(log);
        // The box starts above the water, which spans y = 4 to 6, and ends on the ground well
        // below it. On the way it gets each of the three notices once, so each case fires its
        // armed handler exactly once.
        Rigidbody& box = t.Body<BoxCollider>("Box", {0, 8, 0});
        // The probe that throws is added first, so the plain one after it shows whether delivery
        // goes on past the exception.
        c.arm(*box.gameObject().AddComponent<PhysicsProbe>(log));
        box.gameObject().AddComponent<PhysicsProbe>(log);
        ScopedLogCapture capture;
        t.Step(150);  // through the water onto the ground
        const auto lines = log.Take();
        // Each count of 2 includes the probe that threw, and the notices after the exception must
        // arrive as well.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Box:TriggerEnter:Water"), 2);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Box:TriggerExit:Water"), 2);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Box:CollisionEnter:Ground"), 2);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Ground:CollisionEnter:Box"), 1);
        // One exception gives one line. The assertion stops the test before an empty capture could
        // be indexed below.
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
        // Searching backwards from position 0 can match just at the start, so this tests for a
        // prefix. The exception's own text follows it and is not compared.
        EXPECT_EQ(capture.lines()[0].text.rfind(std::string(c.notice) + " of PhysicsProbe on 'Box' ended with an exception: ", 0), 0u)
            << capture.lines()[0].text;
    }
}

// The puddle overlaps both the ground and the wall, so the shapes do intersect. The log stays
// empty because no Rigidbody is involved.
TEST(PhysicsNotices, StaticCollidersAndStaticTriggersNeverMeet) {
    PhysicsWorldTest t;
    NoticeLog log;
    Ground(t, log);
    t.Trigger("Puddle", {0, 0, 0}, {2, 2, 2}).gameObject().AddComponent<PhysicsProbe>(log);
    t.StaticBox("Wall", {0, 0.5f, 0}, {1, 1, 1}).gameObject().AddComponent<PhysicsProbe>(log);
    t.Step(20);
    EXPECT_THAT(log.Take(), IsEmpty());
}

TEST(PhysicsNotices, ATriggerBelowARigidbodyTellsBothObjects) {
    PhysicsWorldTest t;
    NoticeLog log;
    t.StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40});
    GameObject& car = t.Object("Car", {0, 0.5f, 0});
    car.AddComponent<BoxCollider>();
    // As a kinematic body the car gets no collision notice from the static ground it stands on, so
    // the log holds trigger notices alone.
    car.AddComponent<Rigidbody>()->isKinematic = true;
    car.AddComponent<PhysicsProbe>(log);
    // The sensor's centre is at y = 0.5 - 0.3 = 0.2, so its sphere dips below the ground's top
    // face at y = 0.
    GameObject& sensor = t.Object("Sensor", {0, -0.3f, 2}, &car.transform());
    auto* s = sensor.AddComponent<SphereCollider>();
    s->isTrigger = true;
    sensor.AddComponent<PhysicsProbe>(log);
    t.Step(3);
    // The object that holds the trigger hears first, then the object of the body it belongs to.
    EXPECT_THAT(log.Take(), ElementsAre("Sensor:TriggerEnter:Ground", "Car:TriggerEnter:Ground"));
}

TEST(PhysicsNotices, ATriggerBelowADynamicBodyTravelsWithIt) {
    PhysicsWorldTest t;
    NoticeLog log;
    // A sign above the road, out of the car's reach but in its sensor's.
    t.StaticBox("Sign", {5, 3, 0}, {1, 1, 4});
    GameObject& car = t.Object("Car", {0, 0, 0});
    car.AddComponent<SphereCollider>();
    Rigidbody* rb = car.AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->velocity = {5, 0, 0};
    // The sensor rides at the height of the sign. With half a unit on each side, the two overlap
    // while the car's x is between 4 and 6, roughly steps 40 to 60.
    GameObject& sensor = t.Object("Sensor", {0, 3, 0}, &car.transform());
    sensor.AddComponent<BoxCollider>()->isTrigger = true;
    sensor.AddComponent<PhysicsProbe>(log);
    t.Step(50);  // 5 units a second for a second: under the sign and out the other side
    // The car has kept its full speed although its sensor is inside the sign by now, so the
    // trigger does not block the body.
    EXPECT_NEAR(car.transform().position().x, 5, 1e-3f);
    t.Step(50);
    EXPECT_THAT(log.Take(), ElementsAre("Sensor:TriggerEnter:Sign", "Sensor:TriggerExit:Sign"));
}

TEST(PhysicsNotices, LeavingTheWorldEndsOverlapsWithoutAnExitAndComingBackEntersAgain) {
    enum class How { DeactivateBody, DisableCollider, DeactivateTrigger, DisableRigidbody };
    const std::pair<const char*, How> cases[] = {{"body's object deactivated", How::DeactivateBody},
                                                 {"body's collider disabled", How::DisableCollider},
                                                 {"trigger's object deactivated", How::DeactivateTrigger},
                                                 {"rigidbody disabled", How::DisableRigidbody}};
    for (auto [name, how] : cases) {
        SCOPED_TRACE(name);
        PhysicsWorldTest t;
        NoticeLog log;
        BoxCollider& water = t.Trigger("Water", {0, 0, 0}, {4, 4, 4});
        Rigidbody& hero = t.Body<SphereCollider>("Hero", {0, 0, 0});
        hero.isKinematic = true;
        hero.gameObject().AddComponent<PhysicsProbe>(log);
        t.Step(3);
        EXPECT_THAT(log.Take(), ElementsAre("Hero:TriggerEnter:Water"));
        // Switches off or on the one thing the case is about, so that all cases share the same
        // sequence of steps and checks.
        auto toggle = [&](bool on) {
            switch (how) {
                case How::DeactivateBody: hero.gameObject().SetActive(on); break;
                case How::DisableCollider: hero.GetComponent<SphereCollider>()->SetEnabled(on); break;
                case How::DeactivateTrigger: water.gameObject().SetActive(on); break;
                // The collider stays in the world here and still overlaps the water, but without
                // its body it is static, and static colliders do not meet static triggers.
                case How::DisableRigidbody: hero.SetEnabled(on); break;
            }
        };
        toggle(false);
        t.Step(3);
        // The overlap must be dropped silently: an exit notice would show up here.
        EXPECT_THAT(log.Take(), IsEmpty());
        toggle(true);
        t.Step(3);
        // A second enter proves that the old pair was forgotten; had it been kept, the return
        // would not count as new.
        EXPECT_THAT(log.Take(), ElementsAre("Hero:TriggerEnter:Water"));
    }
}

TEST(PhysicsNotices, DeactivatingTheGroundRemovesItAndTheBodyFalls) {
    PhysicsWorldTest t;
    NoticeLog log;
    GameObject& ground = Ground(t, log);
    Rigidbody& box = t.Body<BoxCollider>("Box", {0, 0.5f, 0});
    t.Step(50);
    EXPECT_EQ(t.physics.staticColliderCount(), 1);
    ground.SetActive(false);
    // Checked before the next step, because the collider has to be gone as soon as the object is
    // deactivated.
    EXPECT_EQ(t.physics.staticColliderCount(), 0);
    t.Step(30);
    // In 30 steps the box falls about 1.8 units, from 0.5 to roughly -1.3. It had been resting on
    // the ground, so it must not stay still once its support is gone.
    EXPECT_LT(box.transform().position().y, -0.5f);
}

// What a handler does to the world in the middle of the notices of a step.
struct HandlerCase {
    const char* name;
    std::function<void(PhysicsWorldTest&, GameObject& self, GameObject& other)> act;
    std::vector<std::string> expected;  // the notices of the first touch
};

// The full sequence is the box's first probe, its second probe, then the pickup. Destroying is put
// off, so all three still arrive. Deactivating or disabling works at once and cuts off everything
// after the first line, the box's second probe included.
TEST(PhysicsNotices, HandlersMayDestroyDeactivateDisableOrAddWithoutHarm) {
    const HandlerCase cases[] = {
        {"destroys the other object (at the end of the frame)",
         [](PhysicsWorldTest& t, GameObject&, GameObject& other) { t.world.Destroy(other); },
         {"Box:CollisionEnter:Pickup", "Box:CollisionEnter:Pickup", "Pickup:CollisionEnter:Box"}},
        {"destroys its own object", [](PhysicsWorldTest& t, GameObject& self, GameObject&) { t.world.Destroy(self); },
         {"Box:CollisionEnter:Pickup", "Box:CollisionEnter:Pickup", "Pickup:CollisionEnter:Box"}},
        {"deactivates the other object: its side hears nothing",
         [](PhysicsWorldTest&, GameObject&, GameObject& other) { other.SetActive(false); },
         {"Box:CollisionEnter:Pickup"}},
        {"disables the other's collider: its side hears nothing",
         [](PhysicsWorldTest&, GameObject&, GameObject& other) { other.GetComponent<BoxCollider>()->SetEnabled(false); },
         {"Box:CollisionEnter:Pickup"}},
        {"deactivates itself: its second probe and the other side hear nothing",
         [](PhysicsWorldTest&, GameObject& self, GameObject&) { self.SetActive(false); },
         {"Box:CollisionEnter:Pickup"}},
        {"adds a collider and casts a ray",
         [](PhysicsWorldTest& t, GameObject& self, GameObject&) {
             // The new sphere belongs to the same body, so touching the pickup with it adds no
             // further notice.
             self.AddComponent<SphereCollider>();
             // The result does not matter; the point is that a query can run while notices are
             // being delivered.
             t.physics.Raycast({0, 10, 0}, {0, -1, 0});
         },
         {"Box:CollisionEnter:Pickup", "Box:CollisionEnter:Pickup", "Pickup:CollisionEnter:Box"}},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorldTest t;
        NoticeLog log;
        GameObject& pickup = t.StaticBox("Pickup", {0, -0.5f, 0}, {4, 1, 4}).gameObject();
        pickup.AddComponent<PhysicsProbe>(log);
        Rigidbody& box = t.Body<BoxCollider>("Box", {0, 1, 0});
        auto* first = box.gameObject().AddComponent<PhysicsProbe>(log);
        box.gameObject().AddComponent<PhysicsProbe>(log);
        // Makes the handler act on the first touch alone, so a later contact could not change the
        // world again.
        bool acted = false;
        first->onCollisionEnter = [&](GameObject& other) {
            if (acted) return;
            acted = true;
            c.act(t, box.gameObject(), other);
        };
        t.Step(40);
        // Without this check, a case whose handler did not run could be mistaken for one that did
        // no harm.
        EXPECT_TRUE(acted);
        // Comparing whole vectors checks the order of delivery as well as the lines.
        EXPECT_EQ(log.Take(), c.expected);
    }
}

TEST(PhysicsNotices, IgnoredLayerPairsPassThroughEachOtherSilently) {
    PhysicsWorldTest t;
    NoticeLog log;
    Ground(t, log);
    t.physics.SetLayerName(9, "Ghost");
    t.physics.IgnoreLayerCollision(9, 0);
    // Asked with the layers swapped, because ignoring a pair has to work in both directions.
    EXPECT_TRUE(t.physics.GetIgnoreLayerCollision(0, 9));
    Rigidbody& ghost = t.Body<BoxCollider>("Ghost", {0, 2, 0});
    ghost.gameObject().layer = 9;
    t.Step(60);
    // The ground reaches down to y = -1, so below that the ghost's centre has passed right through
    // it.
    EXPECT_LT(ghost.transform().position().y, -1);
    EXPECT_THAT(log.Take(), IsEmpty());
}

// Notices of several pairs in one step.
std::vector<std::string> RunCrowd() {
    PhysicsWorldTest t;
    NoticeLog log;
    Ground(t, log);
    for (int i = 0; i < 6; ++i) {
        // The balls stand 2 units apart with a radius of 0.5, so they touch the ground but not
        // each other.
        Rigidbody& b = t.Body<SphereCollider>("Ball" + std::to_string(i), {2.0f * i, 1, 0});
        b.gameObject().AddComponent<PhysicsProbe>(log);
    }
    // The zone covers x from -5 to 15 and y from -2 to 2. The balls start inside it and come to
    // rest inside it, so each enters once and does not leave.
    t.Trigger("Zone", {5, 0, 0}, {20, 4, 4}).gameObject().AddComponent<PhysicsProbe>(log);
    t.Step(80);
    return log.Take();
}

TEST(PhysicsNotices, NoticesComeInTheSameOrderOnEveryRun) {
    const auto first = RunCrowd();
    EXPECT_EQ(first.size(), 6u * 4);  // each ball: contact and zone, both sides
    // The second run builds its own world and log, and comparing the vectors demands the same
    // lines in the same order.
    EXPECT_EQ(first, RunCrowd());
}

}  // namespace
