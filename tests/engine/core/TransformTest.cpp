#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "tests/support/MathFixtures.h"

namespace engine {
namespace {

using hrtest::Near;

// The local values of one level of a hierarchy.
struct Level {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
};

// Builds root → … → leaf from `levels` and returns the leaf.
Transform& BuildChain(World& world, const std::vector<Level>& levels) {
    Transform* parent = nullptr;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        Transform& t = world.CreateObject("level" + std::to_string(i), parent).transform();
        t.localPosition = levels[i].position;
        t.localRotation = levels[i].rotation;
        t.localScale = levels[i].scale;
        parent = &t;
    }
    return *parent;
}

const Quat kY90 = Quat::AngleAxis(90, {0, 1, 0});
const Quat kZ90 = Quat::AngleAxis(90, {0, 0, 1});
const Quat kX90 = Quat::AngleAxis(90, {1, 0, 0});

// Expected values worked by hand: a point goes through the leaf's scale, rotation and position,
// then its parent's, up to the root. A +90° turn about Y takes +x to -z and +z to +x; about Z,
// +x to +y and +y to -x.
struct ChainCase {
    const char* what;
    std::vector<Level> levels;
    Vec3 local;
    Vec3 expectedPoint;     // leaf.TransformPoint(local)
    Vec3 expectedPosition;  // leaf.position()
};

const std::vector<ChainCase> kChains = {
    {"root only: scale, then rotation, then position",
     {{{1, 2, 3}, kY90, {2, 1, 1}}},
     {1, 0, 1},
     {2, 2, 1},
     {1, 2, 3}},
    {"translated parent",
     {{{10, 0, 0}}, {{0, 1, 0}}},
     {0, 0, 1},
     {10, 1, 1},
     {10, 1, 0}},
    {"rotated parent turns the child's offset",
     {{{10, 0, 0}, kY90}, {{1, 0, 0}}},
     {0, 0, 1},
     {11, 0, -1},
     {10, 0, -1}},
    {"rotated, uniformly scaled parent",
     {{{10, 0, 0}, kY90, {2, 2, 2}}, {{1, 0, 0}}},
     {1, 0, 0},
     {10, 0, -4},
     {10, 0, -2}},
    // The parent's scale acts along the parent's axes, after the child's rotation: a turned
    // child under a parent stretched along x is stretched along its own z.
    {"rotated child under a parent scaled along x",
     {{{}, {}, {2, 1, 1}}, {{}, kY90}},
     {0, 0, 1},
     {2, 0, 0},
     {0, 0, 0}},
    {"rotated child under a parent scaled along x, other axis",
     {{{}, {}, {2, 1, 1}}, {{}, kY90}},
     {1, 0, 0},
     {0, 0, -1},
     {0, 0, 0}},
    {"offset child of a turned parent under a stretched root",
     {{{}, {}, {2, 1, 1}}, {{}, kY90}, {{0, 0, 1}}},
     {1, 0, 0},
     {2, 0, -1},
     {2, 0, 0}},
    {"three levels: rotated root, stretched middle, offset leaf",
     {{{0, 5, 0}, kZ90}, {{1, 0, 0}, {}, {1, 3, 1}}, {{0, 1, 0}}},
     {1, 0, 0},
     {-3, 7, 0},
     {-3, 6, 0}},
    {"three levels with a turn under a stretch under a turn",
     {{{}, kX90}, {{}, {}, {1, 1, 4}}, {{0, 0, 1}, kY90}},
     {0, 0, 1},
     {1, -4, 0},
     {0, -4, 0}},
};

TEST(Transform, WorldPositionAndTransformPointFollowEveryParent) {
    for (const ChainCase& c : kChains) {
        SCOPED_TRACE(c.what);
        World world;
        Transform& leaf = BuildChain(world, c.levels);
        EXPECT_TRUE(Near(leaf.TransformPoint(c.local), c.expectedPoint));
        EXPECT_TRUE(Near(leaf.position(), c.expectedPosition));
        EXPECT_TRUE(Near(leaf.TransformPoint({}), leaf.position())) << "the local origin is the world position";
    }
}

TEST(Transform, SetPositionLandsOnTheWorldPointUnderAnyParents) {
    const Vec3 target{3, -2, 7};
    for (const ChainCase& c : kChains) {
        SCOPED_TRACE(c.what);
        World world;
        Transform& leaf = BuildChain(world, c.levels);
        const Quat rotationBefore = leaf.rotation();
        leaf.SetPosition(target);
        EXPECT_TRUE(Near(leaf.position(), target));
        EXPECT_EQ(leaf.rotation(), rotationBefore) << "only the position moves";
    }
}

TEST(Transform, SetPositionUnderAParentFlattenedToZeroKeepsTheOtherAxes) {
    World world;
    Transform& parent = world.CreateObject("flat").transform();
    parent.localScale = {1, 0, 1};
    Transform& child = world.CreateObject("child", &parent).transform();
    child.SetPosition({4, 9, 5});
    EXPECT_TRUE(Near(child.localPosition, {4, 0, 5})) << "no local y reaches world y = 9: it falls back to 0";
    EXPECT_TRUE(Near(child.position(), {4, 0, 5}));
}

TEST(Transform, RotationAndForwardComposeParentFirst) {
    World world;
    Transform& parent = world.CreateObject("parent").transform();
    parent.localRotation = kY90;
    parent.localScale = {5, 1, 1};  // scale does not turn anything
    Transform& child = world.CreateObject("child", &parent).transform();
    child.localRotation = kX90;
    // The child pitches its forward (+z) down to -y; the parent's turn about y leaves -y alone.
    EXPECT_TRUE(Near(child.forward(), {0, -1, 0}));
    // Its up (+y) pitches to +z, which the parent turns to +x.
    EXPECT_TRUE(Near(child.rotation() * Vec3{0, 1, 0}, {1, 0, 0}));
    EXPECT_TRUE(Near(parent.forward(), {1, 0, 0}));
}

TEST(Transform, ReparentingKeepsLocalValuesAndMovesTheWorldPosition) {
    World world;
    Transform& a = world.CreateObject("a").transform();
    a.localPosition = {10, 0, 0};
    Transform& b = world.CreateObject("b").transform();
    b.localPosition = {0, 0, 10};
    b.localRotation = kY90;
    Transform& child = world.CreateObject("child", &a).transform();
    child.localPosition = {0, 0, 1};
    EXPECT_TRUE(Near(child.position(), {10, 0, 1}));
    child.SetParent(&b);
    EXPECT_TRUE(Near(child.localPosition, {0, 0, 1}));
    EXPECT_TRUE(Near(child.position(), {1, 0, 10}));
    child.SetParent(nullptr);
    EXPECT_TRUE(Near(child.position(), {0, 0, 1}));
}

}  // namespace
}  // namespace engine
