// The hero's autopilot: over a wall to a point through the hero's own controls, within a
// bounded game time, without a jump in place, and the same way on every run.
#include "platform/locomotion/HeroAutopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "tests/support/TouchRecorder.h"
#include "platform/locomotion/OrbitCamera.h"
#include "tests/platform/locomotion/LocomotionFixtures.h"

namespace {

using namespace engine;
using namespace platform::locomotion;
using hrtest::HeroWorld;

struct Flight {
    bool arrived = false;
    double seconds = 0;
    Vec3 end{};
    float highest = 0;
    float largestStep = 0;      // per frame
    bool throughWall = false;   // inside the wall's volume at some frame
};

struct FlightCase {
    const char* name;
    float flyingSpeed;
    float cameraYaw;
};

// The hero walks at the origin; a wall 20 high, 40 wide and 2 thick stands across its way at
// z = 30; the point lies at z = 60 on the ground's other side, 60 units away.
Flight FlyOverTheWall(const FlightCase& c) {
    HeroWorld w;
    w.Box("Wall", {0, 10, 30}, {40, 20, 2});
    auto& camObject = w.world.CreateObject("Camera");
    auto* cam = camObject.AddComponent<OrbitCamera>();
    cam->SetTarget(*w.heroObject);
    cam->yaw = c.cameraYaw;
    cam->pitch = 15;
    w.hero->cameraTransform = HandleOf(&camObject);
    w.hero->flyingSpeed = c.flyingSpeed;
    auto* pilot = w.heroObject->AddComponent<HeroAutopilot>();
    w.Seconds(0.2);
    const Vec3 target{0, hrtest::kStandingHeight, 60};
    pilot->SetTarget(target);
    Flight f;
    Vec3 last = w.position();
    const int limit = 60 * 60;  // one game minute
    for (int frame = 0; frame < limit && !pilot->arrived(); ++frame) {
        w.Frames(1);
        const Vec3 p = w.position();
        f.largestStep = std::max(f.largestStep, Vec3::Distance(p, last));
        f.highest = std::max(f.highest, p.y);
        if (p.z > 29 - 0.4f && p.z < 31 + 0.4f && p.y < 20 && std::fabs(p.x) < 20) f.throughWall = true;
        last = p;
        f.seconds = (frame + 1) * hrtest::kFrame;
    }
    f.arrived = pilot->arrived();
    f.end = w.position();
    EXPECT_LE(Vec3::Distance(f.end, target), pilot->arrivalRadius + 0.2f);
    EXPECT_FALSE(pilot->active());
    return f;
}

TEST(HeroAutopilot, FliesOverATwentyUnitWallToThePointThroughTheHerosControls) {
    const FlightCase cases[] = {
        {"slowest hero, camera along the way", 4, 0},
        {"fastest hero, camera turned aside", 10, 70},
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Flight f = FlyOverTheWall(c);
        EXPECT_TRUE(f.arrived);
        // 60 units along and 20 up and down again, at flying speed, with slack.
        EXPECT_LT(f.seconds, 2.0 * (60 + 40) / c.flyingSpeed);
        EXPECT_GT(f.highest, 20.0f);
        EXPECT_FALSE(f.throughWall);
        // Flown, not placed: no frame moves it further than its speed allows.
        EXPECT_LE(f.largestStep, c.flyingSpeed * 2 * hrtest::kFrame + 1e-3f);
    }
}

TEST(HeroAutopilot, TwoFlightsEndBitIdentically) {
    const FlightCase c{"", 8, 20};
    const Flight a = FlyOverTheWall(c), b = FlyOverTheWall(c);
    EXPECT_TRUE(a.arrived);
    EXPECT_EQ(a.seconds, b.seconds);
    EXPECT_TRUE(hrtest::SameBits(a.end, b.end));
}

using hrtest::Touches;

TEST(HeroAutopilot, FlyingToABodyOrAVolumeEndsInItsContactOrTrigger) {
    // With its origin at its feet, the hero flies 1 above the person's centre: its body spans
    // 1.1 to 2.9, so a deck 0.2 thick at 2.2 meets its head and slips between rays cast only
    // from its feet, centre and head.
    struct Case {
        const char* name;
        bool trigger;
        Vec3 position, size;
        Vec3 obstaclePosition, obstacleSize;
        bool originAtFeet;  // the capsule's centre above the object's origin, as in the game
    };
    const Case cases[] = {
        {"a person standing beyond a wall", false, {10, 1, 45}, {1, 2, 1}, {0, 6, 25}, {60, 12, 2}, false},
        {"a water volume beyond a wall", true, {-5, 0.5f, 50}, {8, 1, 8}, {0, 6, 25}, {60, 12, 2}, false},
        {"a person beyond a thin deck at head height", false, {0, 1, 45}, {1, 2, 1}, {0, 2.3f, 25}, {60, 0.2f, 8}, true},
        {"a low box on the ground, the hero's origin at its feet", false, {0, 0.4f, 30}, {1, 0.8f, 1},
         {0, 6, -30}, {4, 12, 2}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeroWorld w;
        if (c.originAtFeet) {
            w.heroObject->GetComponent<CapsuleCollider>()->center = {0, hrtest::kStandingHeight, 0};
            w.heroObject->transform().localPosition = {0, 0, 0};
        }
        GameObject& obstacle = w.Box("Obstacle", c.obstaclePosition, c.obstacleSize);
        GameObject& goal = w.Box(c.trigger ? "Water" : "Person", c.position, c.size);
        goal.GetComponent<BoxCollider>()->isTrigger = c.trigger;
        auto* touches = w.heroObject->AddComponent<Touches>();
        auto* pilot = w.heroObject->AddComponent<HeroAutopilot>();
        w.Seconds(0.2);
        pilot->SetTarget(c.position);
        const std::string wanted = std::string(c.trigger ? "trigger " : "contact ") + goal.name();
        for (int frame = 0; frame < 60 * 60 && !touches->Has(wanted); ++frame) w.Frames(1);
        EXPECT_TRUE(touches->Has(wanted));
        EXPECT_FALSE(touches->Has("contact " + obstacle.name()));
    }
}

TEST(HeroAutopilot, WithoutTheHerosControlsOnScreenItSaysSoOnceAndTheHeroStays) {
    ScopedLogCapture log;
    HeroWorld w(false);
    auto* pilot = w.heroObject->AddComponent<HeroAutopilot>();
    pilot->SetTarget({0, 5, 20});
    w.Seconds(2);
    EXPECT_EQ(log.Count("stick axes are not registered"), 1);
    EXPECT_FALSE(w.hero->isFlying());  // the "Fly" button is not there to press
    EXPECT_LT(Vec3::Distance(w.position(), {0, hrtest::kStandingHeight, 0}), 0.02f);
    EXPECT_FALSE(pilot->arrived());
}

TEST(HeroAutopilot, StopLetsGoOfTheControls) {
    HeroWorld w;
    auto* pilot = w.heroObject->AddComponent<HeroAutopilot>();
    pilot->SetTarget({0, 10, 40});
    w.Seconds(2);
    EXPECT_TRUE(w.hero->isFlying());
    EXPECT_NE(w.input.GetAxis(kVerticalAxis), 0);
    pilot->Stop();
    EXPECT_EQ(w.input.GetAxis(kVerticalAxis), 0);
    EXPECT_EQ(w.input.GetAxis(kHorizontalAxis), 0);
    w.Frames(2);  // a press from the last step shows as down for one frame
    EXPECT_FALSE(w.input.GetButton(kJumpButton));
    EXPECT_FALSE(w.input.GetButton(kDescendButton));
}

}  // namespace
