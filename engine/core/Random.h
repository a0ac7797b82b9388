// The one random number generator of a run. Seeded once (the game's --seed), so every value
// the game draws is reproducible.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 5489u) : engine_(seed) {}
    void Seed(std::uint64_t seed) { engine_.seed(seed); }
    // Uniform real in [min, max].
    float Range(float min, float max) {
        return std::uniform_real_distribution<float>(min, max)(engine_);
    }
    // Uniform integer in [min, max) like the engine's integer range.
    int Range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(engine_);
    }
    std::mt19937_64& generator() { return engine_; }

private:
    std::mt19937_64 engine_;
};

}  // namespace engine
