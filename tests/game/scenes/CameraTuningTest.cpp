// The cameras' framing from the game scene's content: values given are applied, values left out
// keep the cameras' own, and a bad value or group is one error line naming where it sits.
#include "game/scenes/CameraTuning.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace game {
namespace {

using platform::locomotion::OrbitCamera;
using platform::vehicle::VehicleCamera;

// Each row gets its own log capture, world, reader and pair of cameras, so neither an applied
// value nor an error line can carry over from one row to the next.
TEST(CameraTuning, AppliesWhatIsGivenAndKeepsTheCamerasOwnForWhatIsBadOrLeftOut) {
    struct Case {
        const char* what;
        const char* cameras;
        float onFootDistance, flyingDistance, vehicleHeight;
        std::string error;  // part of the one error line, or empty for none
    };
    // Untouched cameras supply the expected values for whatever a row leaves out or gets wrong, so
    // the table still holds if the cameras' own framing changes.
    const OrbitCamera orbitDefaults;
    const VehicleCamera vehicleDefaults;
    // Several rows pair a bad part with a good one to show that reading goes on past an error:
    // distance 0 is below the minimum of 1 and is refused, yet height 4.5 in the same content is
    // applied.
    const Case cases[] = {
        {"given", R"({"onFoot": {"distance": 6}, "flying": {"distance": 9}, "vehicle": {"height": 4.5}})", 6, 9, 4.5f, ""},
        {"left out", R"({"vehicle": {}})", orbitDefaults.distance, orbitDefaults.flyingDistance, vehicleDefaults.height, ""},
        {"out of range", R"({"onFoot": {"distance": 0}, "vehicle": {"height": 4.5}})", orbitDefaults.distance,
         orbitDefaults.flyingDistance, 4.5f, "GamePlay.json: cameras.onFoot.distance: expected a number from 1 to 50, got 0"},
        {"not a number", R"({"flying": {"distance": "far"}})", orbitDefaults.distance, orbitDefaults.flyingDistance,
         vehicleDefaults.height, "GamePlay.json: cameras.flying.distance: expected a number"},
        {"a group that is no object", R"({"vehicle": [4.5], "flying": {"distance": 9}})", orbitDefaults.distance, 9,
         vehicleDefaults.height, "GamePlay.json: cameras.vehicle: expected an object"},
        {"not an object", "7", orbitDefaults.distance, orbitDefaults.flyingDistance, vehicleDefaults.height,
         "GamePlay.json: cameras: expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::ScopedLogCapture log;
        engine::World world;
        // The name given here is the prefix of the expected error lines, as in "GamePlay.json:
        // cameras.vehicle".
        UiBuilder reader(world, "GamePlay.json");
        auto* orbit = world.CreateObject("orbitCamera").AddComponent<OrbitCamera>();
        auto* vehicle = world.CreateObject("rccCamera").AddComponent<VehicleCamera>();
        ApplyCameraTuning(reader, nlohmann::json::parse(c.cameras), *orbit, *vehicle);
        EXPECT_EQ(orbit->distance, c.onFootDistance);
        EXPECT_EQ(orbit->flyingDistance, c.flyingDistance);
        EXPECT_EQ(vehicle->height, c.vehicleHeight);
        // The count is exact, so a bad group such as [4.5] has to give one line for the whole
        // group and none for the values inside it.
        EXPECT_EQ(reader.errorCount(), c.error.empty() ? 0 : 1);
        if (!c.error.empty()) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
        }
    }
}

}  // namespace
}  // namespace game
