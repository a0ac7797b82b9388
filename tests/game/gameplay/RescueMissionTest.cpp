// The rescue mission: the mission's start, the pick-up and drop contacts on the hero and the
// vehicle, the landing markers, and the falls into water with the nearest respawn point.
#include "game/gameplay/PikUpAndDropCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Rigidbody.h"
#include "platform/locomotion/ThirdPersonController.h"

#include "game/gameplay/DropCheckPoint.h"
#include "tests/game/gameplay/LevelScene.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Handle;
using engine::Vec3;
using hrtest::LevelOptions;
using hrtest::LevelScene;

// Each call creates a new object that carries only the given tag and has no collider. Tests
// therefore hand it straight to OnCollisionEnter instead of waiting for physics to report a
// contact.
GameObject& Tagged(LevelScene& s, const std::string& tag) {
    GameObject& o = s.world.CreateObject("touched");
    o.tag = tag;
    return o;
}

// Level numbers start at 1 while the scene's arrays start at 0, so level 8 is read at index 7. The
// later tests shift their indices the same way.
TEST(RescueMissionStart, ShowsThePickUpHidesTheDropAndEntersFlyingWithTheJetpackOpening) {
    LevelScene s;
    // Seeded with a non-zero count before Build, so the zero expected below can only come from a
    // reset at the mission's start.
    s.session().totalDropNo = 4;
    s.Build({.levelNumber = 8});
    s.Run(4.1);
    PikUpAndDropCheck& mission = s.mission();
    EXPECT_EQ(mission.pickObject.Get(), s.picks[7]);
    EXPECT_EQ(mission.dropObject.Get(), s.drops[7]);
    EXPECT_EQ(mission.cutScene.Get(), s.cutScenes[7]);
    EXPECT_EQ(s.session().totalDropNo, 0);
    EXPECT_TRUE(s.picks[7]->activeInHierarchy());
    EXPECT_FALSE(s.drops[7]->activeSelf());
    EXPECT_TRUE(s.locomotion().isFlying());
    EXPECT_TRUE(s.jetPack()._isjetpackStart);
}

// The lower-case "pikupchild" must not match, which pins the tag comparison as case-sensitive.
// Each case builds its own scene because a pick-up changes the mission for good.
TEST(RescueMissionPickUp, EitherPersonTagSwitchesToTheVehicleOnceOtherTagsNothing) {
    struct Case {
        const char* tag;
        bool picks;
    } cases[] = {{"PikUpChild", true}, {"AmbulancePickPoint", true}, {"Untagged", false}, {"Player", false}, {"pikupchild", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        LevelScene s;
        s.Build({.levelNumber = 5});
        s.ToPlay();
        s.mission().OnCollisionEnter(Tagged(s, c.tag));
        GameObject& vehicle = *s.controller->currentVehicle;
        EXPECT_EQ(vehicle.activeSelf(), c.picks);
        EXPECT_EQ(s.drops[4]->activeSelf(), c.picks);
        EXPECT_EQ(s.rccControls->activeSelf(), c.picks);
        // Destruction is deferred to the end of the frame, so one step has to pass before the
        // handle to the person can read as empty.
        s.clock.Step();
        EXPECT_EQ(static_cast<bool>(Handle<GameObject>(s.mission().pickObject)), !c.picks);  // destroyed at the frame's end
        // Cases that pick nothing stop here. The repeated contact below has a meaning only once
        // the vehicle has been switched in.
        if (!c.picks) continue;
        // A second contact of the person (another of its colliders) switches nothing again.
        vehicle.transform().SetPosition({300, 1, 300});
        // The vehicle was just moved to x = 300. If the switch ran again and placed it anew, x
        // would leave 300, so an unchanged position stands for "nothing happened".
        s.mission().OnCollisionEnter(Tagged(s, c.tag));
        EXPECT_NEAR(vehicle.transform().position().x, 300, 1e-3);
    }
}

// The pick-up contact has to come first. Both drop contacts arrive before any clock step, so the
// count must stay at 1 while the drop object still awaits its destruction. Each contact uses a new
// object, so the guard cannot depend on meeting the same collider twice.
TEST(RescueMissionDrop, TheHeroAtTheDropPointCountsTheDropAndStartsTheClosingCutScene) {
    LevelScene s;
    s.Build({.levelNumber = 9});
    s.ToPlay();
    s.mission().OnCollisionEnter(Tagged(s, "PikUpChild"));
    s.mission().OnCollisionEnter(Tagged(s, "DropPoint"));
    EXPECT_EQ(s.session().totalDropNo, 1);
    EXPECT_FALSE(s.drops[8]->activeSelf());
    EXPECT_TRUE(s.cutScenes[8]->lastCutScene->activeSelf());
    s.mission().OnCollisionEnter(Tagged(s, "DropPoint"));  // the same step, another collider
    EXPECT_EQ(s.session().totalDropNo, 1);
    // The handle is read only after this step, because the drop object goes away at the frame's
    // end.
    s.clock.Step();
    EXPECT_FALSE(s.mission().dropObject);
}

// The hero's mission and the vehicle's DropCheckPoint both react to a drop point and both feed the
// one session count. Contacts in the order vehicle, hero, vehicle must give 1, not 3, so the guard
// has to hold across the two components.
TEST(RescueMissionDrop, TheVehicleAtTheDropPointCountsOnceEvenWithTheHeroInTheSameStep) {
    LevelScene s;
    s.Build({.levelNumber = 4});
    s.ToPlay();
    s.mission().OnCollisionEnter(Tagged(s, "AmbulancePickPoint"));
    GameObject& vehicle = *s.controller->currentVehicle;
    ASSERT_FALSE(s.rig->activeSelf());  // the hero rides hidden
    GameObject& dropPoint = Tagged(s, "DropPoint");
    vehicle.GetComponent<DropCheckPoint>()->OnCollisionEnter(dropPoint);
    s.mission().OnCollisionEnter(dropPoint);
    vehicle.GetComponent<DropCheckPoint>()->OnCollisionEnter(dropPoint);
    EXPECT_EQ(s.session().totalDropNo, 1);
    EXPECT_TRUE(s.cutScenes[3]->lastCutSceneStarted());
    EXPECT_FALSE(s.rccControls->activeSelf());
    // The closing cut scene signals once; the level completes once.
    s.Run(4.1);
    // Read with a default of 0, so 4 shows that the completed level was really stored.
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PrefKey::PrevLevel, 0), 4);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PrefKey::TotalStars, 0), 500);
    // Two more seconds give a second completion the time to show itself. The stars must still be
    // 500 afterwards.
    s.Run(2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt(PrefKey::TotalStars, 0), 500);
    // Comparing the whole list checks two things at once: the interstitial was requested, and it
    // was requested a single time.
    EXPECT_EQ(RequestedInterstitials(), std::vector<std::string>{"Level_Complete"});
}

// Here the hero is really moved and physics runs, unlike the tests that call the contact handlers
// directly. Build without a level number is read at index 2, the third level.
TEST(RescueMissionDrop, TheDropPointCannotBeReachedBeforeThePickUp) {
    LevelScene s;
    s.Build();
    s.ToPlay();
    // An assertion that stops the test, since flying through the point proves nothing if the point
    // is already shown.
    ASSERT_FALSE(s.drops[2]->activeInHierarchy());
    // Hidden, its collider is out of the world: flying through where it stands touches nothing.
    s.hero().transform().SetPosition(s.drops[2]->transform().position() + Vec3{0, 1, 0});
    s.Run(0.5);
    EXPECT_EQ(s.session().totalDropNo, 0);
    EXPECT_FALSE(s.cutScenes[2]->lastCutSceneStarted());
}

// The expected value is an index into points, not a position. It is cast to an unsigned type, so
// it must be zero or more and below the number of points.
struct NearestCase {
    const char* name;
    std::vector<Vec3> points;
    Vec3 from;
    int expected;
};

// In the first case the distances from (8, 0, 0) are about 50.6, 2 and 58, so index 1 wins. In the
// third they are 30, 5 and 5, and the earlier of the two equal points is kept. In the last case
// index 0 at 2,000,000 is returned although index 1 at 1,500,000 is nearer, because neither lies
// within the search's starting distance.
TEST(RescueMissionRespawn, TakesTheNearestPointAndOfEqualDistancesTheOneListedFirst) {
    const NearestCase cases[] = {
        {"nearest", {{0, 0, 50}, {10, 0, 0}, {-50, 0, 0}}, {8, 0, 0}, 1},
        {"a tie keeps the first", {{10, 0, 0}, {-10, 0, 0}, {0, 0, 10}}, {0, 0, 0}, 0},
        {"a tie further down the list", {{30, 0, 0}, {0, 5, 0}, {0, -5, 0}}, {0, 0, 0}, 1},
        {"3-D distance, height included", {{3, 0, 0}, {0, 2, 0}}, {0, 0, 0}, 1},
        {"a single far point", {{900000, 0, 900000}}, {0, 0, 0}, 0},
        {"every point beyond the search's start: the first", {{2000000, 0, 0}, {0, 0, 1500000}}, {0, 0, 0}, 0},
    };
    for (const NearestCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World world;
        std::vector<Handle<GameObject>> points;
        for (Vec3 p : c.points) {
            GameObject& o = world.CreateObject("point");
            o.transform().localPosition = p;
            points.push_back(engine::HandleOf(&o));
        }
        EXPECT_EQ(NearestRespawnPoint(points, c.from), points[static_cast<std::size_t>(c.expected)].Get());
    }
    // An empty list gives a null pointer, so a caller has to check the result before using it.
    EXPECT_EQ(NearestRespawnPoint({}, {}), nullptr);
}

// The choice of point, the landing and the jetpack toggle are expected as soon as OnTriggerEnter
// returns. The move itself comes about a second later, hence the run of 1.05 seconds before the
// position is read.
TEST(RescueMissionRespawn, TheHeroInWaterIsSentToTheNearestPointLandsAndTogglesTheJetpack) {
    LevelScene s;
    s.Build({.respawns = {{0, 0, 50}, {60, 0, -100}, {-50, 0, 0}}});
    s.ToPlay();
    ASSERT_TRUE(s.locomotion().isFlying());
    ASSERT_TRUE(s.jetPack()._isjetpackStart);
    GameObject& water = s.world.CreateObject("water");
    water.layer = hrtest::kLiquidLayer;
    s.mission().OnTriggerEnter(water);
    EXPECT_EQ(s.mission().restartTransform.Get(), s.respawns[1]);
    EXPECT_EQ(s.mission().restartPositions.size(), 3u);
    EXPECT_FALSE(s.locomotion().isFlying());
    EXPECT_FALSE(s.jetPack()._isjetpackStart);
    s.Run(1.05);
    const Vec3 at = s.hero().transform().position();
    EXPECT_NEAR(at.x, 60, 0.05);
    EXPECT_NEAR(at.z, -100, 0.05);
}

// Three falls of the hero and one of the vehicle must leave one error line in total, so the report
// is shared by both components and not repeated for each fall.
TEST(RescueMissionRespawn, WithoutRespawnPointsTheLevelsStartPointsServeWithOneErrorLine) {
    LevelScene s;
    s.Build({.levelNumber = 6, .respawns = {}});
    s.ToPlay();
    for (int fall = 0; fall < 3; ++fall) {
        // Put far from the start point, so that standing at the start afterwards proves a move and
        // not that the hero never left.
        s.hero().transform().SetPosition({500, 5, 500});
        s.mission().GivePlayerChance();
        s.Run(1.05);
        const Vec3 at = s.hero().transform().position();
        EXPECT_NEAR(at.x, LevelScene::HeroStart(5).x, 0.05);
        EXPECT_NEAR(at.z, LevelScene::HeroStart(5).z, 0.05);
    }
    s.mission().OnCollisionEnter(Tagged(s, "PikUpChild"));
    s.Run(0.5);
    s.controller->currentVehicle->GetComponent<DropCheckPoint>()->GivePlayerChance();
    s.Run(1.05);
    const Vec3 car = s.controller->currentVehicle->transform().position();
    EXPECT_NEAR(car.z, LevelScene::VehicleStart(5).z, 0.05);
    EXPECT_EQ(s.ErrorsContaining("respwanPositions is empty"), 1);
}

// The pool spans x 15 to 25, y -1 to 2 and z -65 to -55, so the hero put at (20, 1, -60) is inside
// it and physics raises the trigger. From there the first respawn point is about 44.7 away and the
// second about 72.1.
TEST(RescueMissionRespawn, AFallThroughRealWaterRespawnsTheHeroAndEachFallAgainToo) {
    LevelScene s;
    s.Build({.respawns = {{40, 0, -100}, {-40, 0, -100}}});
    s.ToPlay();
    // A pool of water beside the hero's start: a trigger on the "Liquid" layer.
    GameObject& water = s.world.CreateObject("water");
    water.layer = hrtest::kLiquidLayer;
    water.transform().localPosition = {20, 0.5f, -60};
    auto* volume = water.AddComponent<engine::BoxCollider>();
    volume->size = {10, 3, 10};
    volume->isTrigger = true;
    for (int fall = 0; fall < 4; ++fall) {
        SCOPED_TRACE(fall);
        s.hero().transform().SetPosition({20, 1, -60});
        s.Run(0.1);
        EXPECT_EQ(s.mission().restartTransform.Get(), s.respawns[0]);
        s.Run(1.0);
        const Vec3 at = s.hero().transform().position();
        EXPECT_NEAR(at.x, 40, 0.3);
        EXPECT_NEAR(at.z, -100, 0.3);
        // Cleared so that the next round's check cannot pass on the handle left by this fall.
        s.mission().restartTransform.Reset();
    }
}

// From (50, -50) on the ground plane the point (60, -60) is about 14 away and (0, -100) about 71,
// so index 1 is right. The second object differs in its layer, and the handle is reset first so
// that staying empty shows the layer decides.
TEST(RescueMissionRespawn, TheVehicleInWaterGoesToThePointNearestTheVehicle) {
    LevelScene s;
    s.Build({.respawns = {{0, 0, -100}, {60, 0, -60}}});
    s.ToPlay();
    s.mission().OnCollisionEnter(Tagged(s, "PikUpChild"));
    GameObject& vehicle = *s.controller->currentVehicle;
    vehicle.transform().SetPosition({50, 1, -50});
    GameObject& water = s.world.CreateObject("water");
    water.layer = hrtest::kLiquidLayer;
    auto* check = vehicle.GetComponent<DropCheckPoint>();
    check->OnTriggerEnter(water);
    EXPECT_EQ(check->restartTransform.Get(), s.respawns[1]);
    GameObject& other = s.world.CreateObject("notWater");
    other.layer = hrtest::kGreenCPLayer;
    check->restartTransform.Reset();
    check->OnTriggerEnter(other);
    EXPECT_FALSE(check->restartTransform);
}

// Off the town's edge (the ground of this scene ends at x = +-500) nothing stops a fall: below
// the floor the player comes back at the respawn point nearest to where it fell, as from water,
// once per fall, and no deeper than the fall during the respawn's second.
TEST(RescueMissionFall, BelowTheFloorTheHeroOnFootOrFlyingAndTheVehicleComeBackAsFromWater) {
    struct Case {
        const char* what;
        bool driving;    // in the vehicle, after the pick-up
        bool flying;     // the hero stays flying (it enters the level flying)
        Vec3 from;       // where the player is put
        Vec3 velocity;
        Vec3 expected;   // the respawn point nearest to the fall
    };
    // The vehicle starts 6 units inside the edge at speed 15 and needs roughly 0.4 seconds to
    // leave the ground. The walking hero starts already past the edge, and the flying one starts
    // at height -30, below the floor of -12.
    const Case cases[] = {
        {"vehicle driven off the edge", true, false, {494, 0.8f, 2}, {15, 0, 0}, {50, 0, 0}},
        {"hero walking off the edge", false, false, {-501, 0.9f, 0}, {}, {-50, 0, 0}},
        {"hero flying down below the town", false, true, {2, -30, 520}, {}, {0, 0, 50}},
    };
    constexpr float kFloor = -12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LevelScene s;
        s.Build({.respawns = {{0, 0, 50}, {50, 0, 0}, {-50, 0, 0}}});
        s.ToPlay();
        if (c.driving) s.mission().OnCollisionEnter(Tagged(s, "PikUpChild"));
        // Play begins with the hero flying, so the walking case has to switch that off itself.
        if (!c.flying && !c.driving) s.locomotion().SetFlying(false);
        GameObject& player = c.driving ? *s.controller->currentVehicle : s.hero();
        s.mission().fallFloorHeight = kFloor;
        // The floor is set on every vehicle and on the ambulance, which is held apart from the
        // list, so it applies whichever one is the current vehicle.
        for (GameObject* v : s.vehicles) v->GetComponent<DropCheckPoint>()->fallFloorHeight = kFloor;
        s.ambulance->GetComponent<DropCheckPoint>()->fallFloorHeight = kFloor;

        // The second round shows that a respawn leaves the check ready for another fall. The
        // flying hero has landed by then and is not made to fly again, so its second fall starts
        // on foot.
        for (int fall = 0; fall < 2; ++fall) {
            SCOPED_TRACE(fall);
            player.transform().SetPosition(c.from);
            auto* body = player.GetComponent<engine::Rigidbody>();
            body->velocity = c.velocity;
            float lowest = c.from.y;
            bool respawned = false;
            // Advances one frame at a time, for at most 8 seconds, so that the lowest height is
            // sampled on each frame and the loop ends as soon as the player is back.
            for (int frame = 0; frame < 8 * 60 && !respawned; ++frame) {
                s.Run(1.0 / 60);
                const Vec3 at = player.transform().position();
                lowest = std::min(lowest, at.y);
                respawned = std::fabs(at.x - c.expected.x) < 0.5f && std::fabs(at.z - c.expected.z) < 0.5f;
            }
            EXPECT_TRUE(respawned) << player.transform().position().x << " " << player.transform().position().y;
            // The limit is -52, which leaves room for the flying case's start at -30 and for the
            // drop that continues until the delayed respawn.
            EXPECT_GT(lowest, kFloor - 40) << "the fall ends within the respawn's second";
            // The hero's mission and each vehicle keep their own chosen point, so the handle is
            // read from the component that handled this fall.
            GameObject* chosen = c.driving ? s.controller->currentVehicle->GetComponent<DropCheckPoint>()->restartTransform.Get()
                                           : s.mission().restartTransform.Get();
            ASSERT_NE(chosen, nullptr);
            EXPECT_NEAR(chosen->transform().position().x, c.expected.x, 0.01);
            if (!c.driving) {
                EXPECT_FALSE(s.locomotion().isFlying()) << "landed, as from water";
            }
            s.Run(0.5);
            EXPECT_GT(player.transform().position().y, kFloor) << "it stays in the town";
        }
        EXPECT_EQ(s.log.Count("ended with an exception"), 0);
    }
}

// The walking case matters because a plain toggle of flight would lift a walking hero into the
// air. The jetpack is compared with its state just before the contact, since ToggleFly may already
// have changed it.
TEST(RescueMissionMarker, AMarkerTogglesTheJetpackLandsAFlyingHeroAndGoesAway) {
    struct Case {
        bool flying;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flying ? "flying" : "walking");
        LevelScene s;
        s.Build();
        s.ToPlay();
        if (!c.flying) s.locomotion().ToggleFly();
        const bool packBefore = s.jetPack()._isjetpackStart;
        GameObject& marker = s.world.CreateObject("marker");
        marker.layer = hrtest::kGreenCPLayer;
        s.mission().OnTriggerEnter(marker);
        EXPECT_EQ(s.jetPack()._isjetpackStart, !packBefore);
        EXPECT_FALSE(s.locomotion().isFlying());
        EXPECT_FALSE(marker.activeSelf());
        EXPECT_FALSE(s.mission().restartTransform);  // not water
    }
}

}  // namespace
}  // namespace game
