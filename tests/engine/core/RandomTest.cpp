/*
 * Checks the random generator's repeatability and the limits of its two kinds of range. The same
 * seed must give the same sequence, also after reseeding and for the generator a world carries.
 * Integer ranges leave out their maximum, while float ranges include both ends and accept them in
 * either order. The seeds are fixed, so each run sees the same draws and the statistical checks do
 * not flicker.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "engine/core/World.h"

namespace engine {
namespace {

// A mixed run of draws, as a game makes them.
std::vector<double> Draws(Random& random, int count = 200) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        // The argument types choose the overload: whole numbers here, floats on the next line.
        // Mixing them shows that both kinds draw from one repeatable sequence.
        out.push_back(random.Range(0, 1000));
        out.push_back(random.Range(-1.0f, 1.0f));
    }
    return out;
}

TEST(Random, SameSeedGivesTheSameSequence) {
    Random a(42), b(42), other(43);
    const std::vector<double> first = Draws(a);
    EXPECT_EQ(first, Draws(b));
    EXPECT_NE(first, Draws(other));
    // Seeding again restarts the sequence, whatever was drawn before.
    a.Seed(42);
    EXPECT_EQ(Draws(a), first);
    other.Seed(42);
    EXPECT_EQ(Draws(other), first);
}

TEST(Random, TheWorldsGeneratorIsTheOneTheHostSeeds) {
    World world;
    world.random().Seed(7);
    Random reference(7);
    EXPECT_EQ(Draws(world.random()), Draws(reference));
}

TEST(Random, IntegerRangeLeavesOutItsMaximum) {
    struct Case {
        int min, max;
        std::set<int> expected;  // every value drawn, and nothing else
    };
    const std::vector<Case> cases = {
        {0, 2, {0, 1}},
        {-2, 1, {-2, -1, 0}},
        {7, 8, {7}},
        {5, 5, {5}},  // empty range: min
        {5, 3, {5}},  // reversed: min
        {INT_MAX - 1, INT_MAX, {INT_MAX - 1}},
        {INT_MIN, INT_MIN + 2, {INT_MIN, INT_MIN + 1}},
    };
    Random random(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        std::set<int> seen;
        // 500 draws from at most three values make missing one of them practically impossible, so
        // the set can be compared exactly.
        for (int i = 0; i < 500; ++i) seen.insert(random.Range(c.min, c.max));
        EXPECT_EQ(seen, c.expected);
    }
}

TEST(Random, IntegerRangeOverTheWholeIntStaysInsideIt) {
    Random random(2);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // The width, 4,294,967,295, does not fit an int, so computing max - min in int would
        // overflow.
        const int v = random.Range(INT_MIN, INT_MAX);
        EXPECT_NE(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(Random, FloatRangeIncludesBothEnds) {
    // Between two neighbouring floats there is nothing else: both must come out, and only they.
    struct Case {
        float min, max;
    };
    // The smallest float above 1, so the range holds just its two ends.
    const float one = 1.0f, next = std::nextafter(1.0f, 2.0f);
    const std::vector<Case> cases = {{one, next}, {next, one}, {-next, -one}};
    Random random(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        std::map<float, int> seen;
        for (int i = 0; i < 200; ++i) ++seen[random.Range(c.min, c.max)];
        // The size must be checked first, because looking up a missing key with [] below would add
        // it.
        EXPECT_EQ(seen.size(), 2u);
        EXPECT_GT(seen[c.min], 0);
        EXPECT_GT(seen[c.max], 0);
    }
    EXPECT_EQ(random.Range(2.5f, 2.5f), 2.5f);
}

TEST(Random, FloatRangeIsUniformAndInsideInEitherOrder) {
    struct Case {
        float a, b, low, high;
    };
    // The last case is coarse: floats near a million lie 1/16 apart, so a width of 10 holds only
    // 161 values, and rounding could easily step past an end.
    const std::vector<Case> cases = {{0, 10, 0, 10}, {10, 0, 0, 10}, {-3, 5, -3, 5}, {-1e6f, -999990, -1e6f, -999990}};
    Random random(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.a << ", " << c.b << ")");
        constexpr int kDraws = 100000, kBuckets = 10;
        std::vector<int> buckets(kBuckets);
        for (int i = 0; i < kDraws; ++i) {
            const float v = random.Range(c.a, c.b);
            ASSERT_GE(v, c.low);
            ASSERT_LE(v, c.high);
            // Scales the draw to a bucket number: 3.7 between 0 and 10 lands in bucket 3. A draw
            // equal to the upper end gives 10, one past the last bucket, so the next line puts it
            // into bucket 9.
            const int bucket = static_cast<int>((v - c.low) / (c.high - c.low) * kBuckets);
            ++buckets[bucket < kBuckets ? bucket : kBuckets - 1];
        }
        // 10,000 expected a bucket; the standard deviation is about 95.
        for (int n : buckets) EXPECT_NEAR(n, kDraws / kBuckets, 500);
    }
}

}  // namespace
}  // namespace engine
