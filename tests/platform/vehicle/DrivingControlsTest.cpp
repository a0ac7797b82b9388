// The on-screen driving controls: registration while enabled, latching taps, held pedals, the
// buttons' names, and a tap driving the car.
#include "platform/vehicle/DrivingControls.h"

#include <gtest/gtest.h>

#include "tests/platform/vehicle/VehicleFixtures.h"

namespace {

using namespace engine;
using namespace platform::vehicle;
using hrtest::DriveWorld;

struct Controls {
    // False leaves the driving axes unregistered, so any axis a test finds comes from the controls
    // added below. The members after w are created in its world, so w must stay first.
    DriveWorld w{false};
    UISystem& ui = w.world.AddSystem<UISystem>(w.world);
    GameObject& canvas = w.world.CreateObject("Canvas");
    GameObject& root = w.world.CreateObject("rccControls", &canvas.transform());
    DrivingControls* controls = nullptr;
    Controls() {
        canvas.AddComponent<Canvas>();
        controls = &AddDrivingControls(root);
        w.Frames(1);  // started: the buttons' listeners are in place
    }
    // Taps the middle of the button on screen, so the press takes the same path as a player's
    // touch. The count is checked again after the expectation because EXPECT does not stop the
    // function, and indexing an empty result would be invalid.
    bool Tap(const char* name) {
        const auto found = w.world.FindAllByName(name);
        EXPECT_EQ(found.size(), 1u) << name;
        if (found.size() != 1) return false;
        return ui.Tap(ScreenCenter(*found[0])).clicked;
    }
    float Axis(const char* name) const { return w.input.GetAxis(name); }
};

TEST(DrivingControls, RegistersTheDrivingAxesWhileEnabledOnly) {
    Controls c;
    for (const char* a : {kThrottleAxis, kBrakeAxis, kSteerAxis}) EXPECT_TRUE(c.w.input.AxisExists(a)) << a;
    ASSERT_TRUE(c.Tap("gasPedal"));
    // Deactivating takes away the axes and also drops the gas pedal latched by the tap above.
    c.root.SetActive(false);
    for (const char* a : {kThrottleAxis, kBrakeAxis, kSteerAxis}) EXPECT_FALSE(c.w.input.AxisExists(a)) << a;
    c.root.SetActive(true);
    EXPECT_EQ(c.Axis(kThrottleAxis), 0);  // nothing stays pressed across hiding
    EXPECT_FALSE(c.controls->pressed(Pedal::Gas));
}

struct TapCase {
    const char* name;
    std::vector<const char*> taps;
    float throttle, brake, steer;
};

TEST(DrivingControls, TapsLatchPedalsAndOnePedalOfAPairLetsGoOfTheOther) {
    const TapCase cases[] = {
        {"gas", {"gasPedal"}, 1, 0, 0},
        {"gas twice: let go", {"gasPedal", "gasPedal"}, 0, 0, 0},
        {"brake after gas", {"gasPedal", "brakePedal"}, 0, 1, 0},
        {"left", {"steerLeft"}, 0, 0, -1},
        {"right after left", {"steerLeft", "steerRight"}, 0, 0, 1},
        {"gas and left together", {"gasPedal", "steerLeft"}, 1, 0, -1},
        {"right twice: straight", {"steerRight", "steerRight"}, 0, 0, 0},
    };
    for (const TapCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        // Each case builds its own world, so a pedal latched in one cannot leak into the next.
        Controls c;
        for (const char* t : tc.taps) ASSERT_TRUE(c.Tap(t));
        EXPECT_EQ(c.Axis(kThrottleAxis), tc.throttle);
        EXPECT_EQ(c.Axis(kBrakeAxis), tc.brake);
        EXPECT_EQ(c.Axis(kSteerAxis), tc.steer);
    }
}

TEST(DrivingControls, PressAndReleaseHoldAPedalForTheFrontEnd) {
    Controls c;
    c.controls->Press(Pedal::Brake);
    EXPECT_EQ(c.Axis(kBrakeAxis), 1);
    // Steering and the gas and brake pair are independent: pressing right leaves the brake held,
    // and releasing the brake leaves right held.
    c.controls->Press(Pedal::Right);
    EXPECT_EQ(c.Axis(kSteerAxis), 1);
    c.controls->Release(Pedal::Brake);
    EXPECT_EQ(c.Axis(kBrakeAxis), 0);
    EXPECT_EQ(c.Axis(kSteerAxis), 1);
    c.controls->ReleaseAll();
    EXPECT_EQ(c.Axis(kSteerAxis), 0);
}

TEST(DrivingControls, ATapOnTheGasPedalDrivesTheCar) {
    Controls c;
    VehicleController& car = c.w.Car("Car", {0, 1, 0});
    // Gives the car, placed at height 1, time to settle before it is driven.
    c.w.Seconds(1);
    ASSERT_TRUE(c.Tap("gasPedal"));
    c.w.Seconds(2);
    // From rest under constant acceleration, speed after two seconds is twice the acceleration, as
    // long as the car stays below its top speed.
    EXPECT_NEAR(car.forwardSpeed(), 2 * car.acceleration, 0.5f);
    ASSERT_TRUE(c.Tap("steerRight"));
    const float h = hrtest::Heading(car.gameObject());
    c.w.Seconds(0.5);
    // The remainder folds the difference into -180 to 180 degrees, so a turn from 350 to 10 counts
    // as 20 and not as -340.
    EXPECT_GT(std::remainder(hrtest::Heading(car.gameObject()) - h, 360.0f), 5);
}

}  // namespace
