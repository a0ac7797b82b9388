#include "engine/core/Math.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/MathFixtures.h"

namespace engine {
namespace {

using hrtest::Near;

const Vec3 kRight{1, 0, 0}, kUp{0, 1, 0}, kForward{0, 0, 1};

// Positive angles turn counter-clockwise seen from the tip of the axis, the numbers a
// game engine's AngleAxis gives: +90° about Y takes forward to right.
TEST(Quat, AngleAxisTurnsTheBasisVectors) {
    struct Case {
        float degrees;
        Vec3 axis, v, expected;
    };
    const std::vector<Case> cases = {
        {90, kUp, kForward, kRight},      {90, kUp, kRight, -kForward},  {90, kRight, kForward, -kUp},
        {90, kRight, kUp, kForward},      {90, kForward, kRight, kUp},   {90, kForward, kUp, -kRight},
        {-90, kUp, kForward, -kRight},    {180, kUp, kForward, -kForward}, {360, kRight, kUp, kUp},
        {90, {0, 5, 0}, kForward, kRight},  // the axis need not be unit length
        {120, {1, 1, 1}, kRight, kUp},      // a third of a turn about the diagonal cycles the axes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << "° about (" << c.axis.x << ", " << c.axis.y << ", " << c.axis.z << ")");
        EXPECT_TRUE(Near(Quat::AngleAxis(c.degrees, c.axis) * c.v, c.expected));
    }
}

TEST(Quat, ProductAppliesTheRightHandRotationFirst) {
    const Quat yaw = Quat::AngleAxis(90, kUp), pitch = Quat::AngleAxis(90, kRight);
    // Pitch first: forward goes down, and the yaw leaves down alone.
    EXPECT_TRUE(Near((yaw * pitch) * kForward, -kUp));
    // Yaw first: forward goes right, and the pitch leaves right alone.
    EXPECT_TRUE(Near((pitch * yaw) * kForward, kRight));
}

TEST(Quat, InverseUndoesTheRotation) {
    const Quat q = Quat::AngleAxis(37, Vec3{1, 2, -3}) * Quat::AngleAxis(-110, kUp);
    const Vec3 v{0.5f, -4, 2};
    EXPECT_TRUE(Near(q.Inverse() * (q * v), v));
    EXPECT_TRUE(Near((q * q.Inverse()) * v, v));
}

// Euler(x, y, z) turns by z about Z first, then by x about X, then by y about Y. Each case is
// a pair of turns whose result tells the order of that pair.
TEST(Quat, EulerTurnsAboutZThenXThenY) {
    struct Case {
        const char* what;
        float x, y, z;
        Vec3 v, expected;
    };
    const std::vector<Case> cases = {
        {"single X", 90, 0, 0, kForward, -kUp},
        {"single Y", 0, 90, 0, kForward, kRight},
        {"single Z", 0, 0, 90, kRight, kUp},
        // X then Y: forward pitches down, the yaw leaves it (Y then X would give right).
        {"X before Y", 90, 90, 0, kForward, -kUp},
        // X then Y: right is left by the pitch, then yawed back (Y then X would give up).
        {"X before Y, other vector", 90, 90, 0, kRight, -kForward},
        // Z then Y: right rolls up, the yaw leaves it (Y then Z would give back).
        {"Z before Y", 0, 90, 90, kRight, kUp},
        // Z then X: right rolls up, the pitch takes up to forward (X then Z would give up).
        {"Z before X", 90, 0, 90, kRight, kForward},
        // All three: up rolls to left, the pitch leaves it, the yaw takes left to forward.
        {"Z, X, Y", 90, 90, 90, kUp, kForward},
        {"negative angles", -90, 0, -90, kRight, kForward},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Near(Quat::Euler(c.x, c.y, c.z) * c.v, c.expected));
    }
}

TEST(Vec3, NormalizedHasUnitLengthAndTheZeroVectorStaysZero) {
    EXPECT_FLOAT_EQ(Vec3(3, 0, 4).Normalized().Length(), 1.0f);
    EXPECT_TRUE(Near(Vec3(0, -2, 0).Normalized(), -kUp));
    EXPECT_EQ(Vec3{}.Normalized(), Vec3{});
    EXPECT_TRUE(Near(kRight.Cross(kUp), kForward));
    EXPECT_FLOAT_EQ(Vec3::Distance({1, 1, 1}, {4, 5, 1}), 5.0f);
}

}  // namespace
}  // namespace engine
