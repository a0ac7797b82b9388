// What the town's ambient cars and people (AmbientTraffic.h, AmbientPedestrians.h) share: the
// player's hero and vehicle they give way to, the boxes they keep out of, and the hash their
// choices come from, so a seed gives the same town whatever order things are asked in.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/Math.h"

namespace game {

// Something of the player's the ambient life gives way to: the hero on foot, the vehicle.
struct AmbientObstacle {
    engine::Vec3 position{};
    float radius = 0.5f;  // m, seen from above
};

// An upright box, its sides along the world's axes: a zone no ambient car or person enters (a
// pick-up or a drop zone), a body of water.
struct AmbientBox {
    engine::Vec3 centre{};
    engine::Vec3 halfSize{};
    // Whether the point lies inside, `grow` metres added on every side.
    bool Contains(engine::Vec3 p, float grow = 0) const {
        return std::fabs(p.x - centre.x) <= halfSize.x + grow && std::fabs(p.y - centre.y) <= halfSize.y + grow &&
               std::fabs(p.z - centre.z) <= halfSize.z + grow;
    }
};

// A well-mixed 64-bit value of a seed and up to two indices (splitmix64).
inline std::uint64_t AmbientHash(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0) {
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull * (a + 1) + 0xBF58476D1CE4E5B9ull * (b + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// A value in [0, 1) from AmbientHash.
inline float AmbientUnit(std::uint64_t seed, std::uint64_t a, std::uint64_t b = 0) {
    return static_cast<float>(AmbientHash(seed, a, b) >> 40) / static_cast<float>(1ull << 24);
}

}  // namespace game
