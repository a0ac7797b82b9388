// The vehicle's autopilot: 100 units across flat ground through the driving axes, within a
// bounded game time, without a jump in place, and the same way on every run.
#include "platform/vehicle/VehicleAutopilot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TouchRecorder.h"
#include "tests/platform/vehicle/VehicleFixtures.h"

namespace {

using namespace engine;
using namespace platform::vehicle;
using hrtest::DriveWorld;

// What one drive leaves for the checks. largestStep is the longest distance covered in one frame,
// and lowestUp is the smallest y of the car's up axis, where 1 means upright.
struct Drive {
    bool arrived = false;
    double seconds = 0;
    Vec3 end{};
    float largestStep = 0;
    float lowestUp = 1;
};

struct DriveCase {
    const char* name;
    float startYaw;
    Vec3 target;  // 100 units from the start on the ground
};

// Builds a new world for every call, so two drives share no state. It checks the stopping place
// and speed itself and leaves the rest to the caller.
Drive DriveTo(const DriveCase& c) {
    DriveWorld w;
    VehicleController& car = w.Car("Car", {0, 1, 0}, c.startYaw);
    auto* pilot = car.gameObject().AddComponent<VehicleAutopilot>();
    // The car settles on the ground first, so its drop from height 1 counts neither as a step nor
    // as a tilt.
    w.Seconds(1);
    pilot->SetTarget(c.target);
    Drive d;
    Vec3 last = car.transform().position();
    // The cap of 3600 frames ends the test even if the pilot never arrives.
    for (int frame = 0; frame < 60 * 60 && !pilot->arrived(); ++frame) {
        w.Frames(1);
        const Vec3 p = car.transform().position();
        d.largestStep = std::max(d.largestStep, Vec3::Distance(p, last));
        d.lowestUp = std::min(d.lowestUp, (car.transform().rotation() * Vec3{0, 1, 0}).y);
        last = p;
        d.seconds = (frame + 1) * hrtest::kFrame;
    }
    d.arrived = pilot->arrived();
    d.end = car.transform().position();
    // Height is left out because the targets lie at y = 0, while the car's origin need not.
    const Vec3 miss{d.end.x - c.target.x, 0, d.end.z - c.target.z};
    EXPECT_LE(miss.Length(), pilot->arrivalRadius + 2.0f);
    EXPECT_LT(car.body()->velocity.Length(), 0.5f);  // stopped there
    return d;
}

TEST(VehicleAutopilot, DrivesOneHundredUnitsAcrossFlatGroundThroughTheDrivingAxes) {
    const DriveCase cases[] = {
        {"straight ahead", 0, {0, 0, 100}},
        {"off to the right", 0, {60, 0, 80}},
        {"behind it: turns round", 0, {0, 0, -100}},
        {"facing across", 90, {-80, 0, 60}},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Drive d = DriveTo(c);
        EXPECT_TRUE(d.arrived);
        EXPECT_LT(d.seconds, 25.0);
        EXPECT_LE(d.largestStep, 20.0f * 2 * hrtest::kFrame);  // driven at most at top speed, not placed
        // An up axis with y at 0.98 is a lean of about 11 degrees, so the car may tilt a little
        // but not tip over.
        EXPECT_GT(d.lowestUp, 0.98f);
    }
}

TEST(VehicleAutopilot, TwoDrivesEndBitIdentically) {
    const DriveCase c{"", 30, {60, 0, 80}};
    const Drive a = DriveTo(c), b = DriveTo(c);
    EXPECT_TRUE(a.arrived);
    // Exact equality is intended here: a tolerance would hide small differences between two runs
    // of the same drive.
    EXPECT_EQ(a.seconds, b.seconds);
    EXPECT_TRUE(hrtest::SameBits(a.end, b.end));
}

using hrtest::Touches;

TEST(VehicleAutopilot, DrivingToADropPointOrWaterEndsInItsContactOrTrigger) {
    struct Case {
        const char* name;
        bool trigger;
        Vec3 position, size;
    };
    const Case cases[] = {
        {"a drop point ahead and aside", false, {-40, 1.5f, 90}, {3, 3, 3}},
        {"water behind the car", true, {30, 0.5f, -70}, {10, 1, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriveWorld w;
        GameObject& goal = w.Box(c.trigger ? "Water" : "DropPoint", c.position, c.size);
        // The flag decides what the car meets: a solid box that gives a contact, or a volume it
        // can enter that gives a trigger.
        goal.GetComponent<BoxCollider>()->isTrigger = c.trigger;
        VehicleController& car = w.Car("Car", {0, 1, 0});
        auto* touches = car.gameObject().AddComponent<Touches>();
        auto* pilot = car.gameObject().AddComponent<VehicleAutopilot>();
        w.Seconds(1);
        pilot->SetTarget(c.position);
        const std::string wanted = std::string(c.trigger ? "trigger " : "contact ") + goal.name();
        // The loop waits for the touch and not for arrival, because a solid goal can stop the car
        // before it reaches the target at the box's centre.
        for (int frame = 0; frame < 60 * 60 && !touches->Has(wanted); ++frame) w.Frames(1);
        EXPECT_TRUE(touches->Has(wanted));
    }
}

TEST(VehicleAutopilot, WithoutTheDrivingControlsOnScreenItSaysSoOnceAndTheCarStays) {
    ScopedLogCapture log;
    DriveWorld w(false);
    VehicleController& car = w.Car("Car", {0, 1, 0});
    auto* pilot = car.gameObject().AddComponent<VehicleAutopilot>();
    w.Seconds(1);
    const Vec3 start = car.transform().position();
    pilot->SetTarget({0, 0, 50});
    w.Seconds(3);
    // The target stays set for three seconds of frames, so a count of one shows that the message
    // is not repeated in each of them.
    EXPECT_EQ(log.Count("driving axes are not registered"), 1);
    EXPECT_LT(Vec3::Distance(car.transform().position(), start), 0.05f);
}

}  // namespace
