// Test fixtures for positions and directions: comparing vectors with a tolerance or bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Math.h"

namespace hrtest {

inline ::testing::AssertionResult Near(engine::Vec3 actual, engine::Vec3 expected, float tolerance = 1e-4f) {
    if (engine::Vec3::Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Bit-for-bit equality of two positions.
inline bool SameBits(engine::Vec3 a, engine::Vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace hrtest
