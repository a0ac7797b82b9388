// The one random number generator of a run. Seeded once (the game's --seed), so every value
// the game draws is reproducible: the same seed gives the same sequence of draws.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 5489u) : engine_(seed) {}
    // Restarts the sequence: the draws that follow are those of a generator made with `seed`.
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // Uniform real in [min, max], both ends included; with min > max, in [max, min].
    float Range(float min, float max) {
        // 24 bits, a float's precision, spread over [0, 1] with 0 and 1 themselves reachable.
        constexpr float kTop = static_cast<float>((1u << 24) - 1);
        const float unit = static_cast<float>(engine_() >> 40) / kTop;
        return std::lerp(min, max, unit);
    }
    // Uniform integer in [min, max): max itself is never drawn. Returns min when max <= min.
    int Range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(engine_);
    }
    std::mt19937_64& generator() { return engine_; }

private:
    std::mt19937_64 engine_;
};

}  // namespace engine
