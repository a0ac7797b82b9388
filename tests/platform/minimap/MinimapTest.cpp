#include "platform/minimap/Minimap.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"

using engine::Quat;
using engine::Vec3;
using platform::minimap::Minimap;

namespace {

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(MinimapTest, FollowsItsTargetFromAboveLookingDownAndSwitchesTargets) {
    engine::World world;
    auto& hero = world.CreateObject("hero");
    auto& car = world.CreateObject("car");
    hero.transform().localPosition = {5, 1, 5};
    car.transform().localPosition = {-20, 0, 40};
    car.transform().localRotation = Quat::Euler(0, 90, 0);
    auto* map = world.CreateObject("miniMap").AddComponent<Minimap>();
    map->height = 50;

    world.Tick(0.02);  // no target yet: it stays
    ExpectNear(map->transform().position(), {0, 0, 0});

    map->SetTarget(hero);
    world.Tick(0.02);
    // The height is added to the target's own: 1 + 50 = 51.
    ExpectNear(map->transform().position(), {5, 51, 5});
    ExpectNear(map->transform().rotation() * Vec3{0, 0, 1}, {0, -1, 0});
    ExpectNear(map->transform().rotation() * Vec3{0, 1, 0}, {0, 0, 1});  // north up

    map->SetTarget(car);
    map->rotateWithTarget = true;
    car.transform().localPosition = {-20, 0, 41};
    world.Tick(0.02);
    // The yaw of 90 degrees turns the car's forward from +z to +x, so the map's up axis must
    // become {1, 0, 0}.
    ExpectNear(map->transform().position(), {-20, 50, 41});
    ExpectNear(map->transform().rotation() * Vec3{0, 1, 0}, {1, 0, 0});  // the car's heading up

    world.Destroy(car);
    world.Tick(0.02);
    world.Tick(0.02);
    // A destroyed target reads as null, and the map keeps its last position instead of jumping to
    // the origin.
    EXPECT_EQ(map->target(), nullptr);
    ExpectNear(map->transform().position(), {-20, 50, 41});
}

}  // namespace

namespace {

// Drawings over the picture put a point where the top-down camera sees it: view().Offset is
// the point in the camera's right and up, north up or turned with the target.
TEST(MinimapTest, ViewOffsetsMatchWhatTheCameraSees) {
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "turned with the target" : "north up");
        engine::World world;
        auto& car = world.CreateObject("car");
        car.transform().localPosition = {10, 0, -4};
        car.transform().localRotation = Quat::Euler(0, 30, 0);
        auto* map = world.CreateObject("miniMap").AddComponent<Minimap>();
        map->rotateWithTarget = turned;
        map->SetTarget(car);
        world.Tick(0.02);
        const auto view = map->view();
        EXPECT_NEAR(view.yawDegrees, turned ? 30 : 0, 1e-3f);
        for (const Vec3 p : {Vec3{10, 0, 20}, Vec3{-30, 2, -4}, Vec3{45, 0, 17}}) {
            const Vec3 local = map->transform().rotation().Inverse() * (p - map->transform().position());
            const engine::Vec2 offset = view.Offset(p);
            EXPECT_NEAR(offset.x, local.x, 1e-3f);
            EXPECT_NEAR(offset.y, local.y, 1e-3f);
        }
        // The car's heading points up the picture when the map turns with it.
        const engine::Vec2 ahead = view.Direction(car.transform().rotation() * Vec3{0, 0, 1});
        if (turned) {
            EXPECT_NEAR(ahead.x, 0, 1e-4f);
            EXPECT_NEAR(ahead.y, 1, 1e-4f);
        }
    }
}

}  // namespace
