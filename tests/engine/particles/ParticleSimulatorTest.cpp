// The simulation: the same seed gives the same particles, a pool never holds more than its
// emitter's max count (times the quality share), particles go at the end of their lifetime,
// and a drawn particle takes its size and colour from its keys.
#include "engine/particles/ParticleSimulator.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine::particles {
namespace {

EmitterDesc Emitter(float rate, int burst, Range lifetime, int maxCount) {
    EmitterDesc d = BuiltInEmitter("test");
    d.rate = rate;
    d.burst = burst;
    d.lifetime = lifetime;
    d.maxCount = maxCount;
    d.speed = {1, 3};
    d.spreadDegrees = 40;
    d.gravity = -9.8f;
    d.drag = 0.5f;
    return d;
}

TEST(ParticleSimulator, TheSameSeedGivesTheSameParticles) {
    auto run = [](std::uint64_t seed) {
        ParticleSimulator sim({Emitter(50, 10, {0.5f, 1.5f}, 200)}, seed);
        float carry = 0;
        sim.Burst(0, {1, 2, 3}, Quat::Euler(0, 30, 0));
        for (int i = 0; i < 30; ++i) {
            sim.Emit(0, {1, 2, 3}, Quat::Identity(), 1.0f / 60, carry);
            sim.Step(1.0f / 60);
        }
        return sim.Particles(0);
    };
    const auto a = run(7), b = run(7), other = run(8);
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].lifetime, b[i].lifetime) << i;
    }
    EXPECT_NE(a.front().position, other.front().position);
}

TEST(ParticleSimulator, APoolNeverHoldsMoreThanItsMaxCount) {
    struct Case {
        float rate;
        int burst;
        int maxCount;
        float share;
        int capacity;
    };
    const Case cases[] = {
        {500, 0, 40, 1, 40},    // a steady rate far above what the pool keeps
        {0, 500, 25, 1, 25},    // one burst larger than the pool
        {500, 500, 100, 0.5f, 50},  // the low quality level's share
        {10, 0, 3, 0.05f, 1},   // a share that would round to nothing keeps one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.rate << " burst " << c.burst << " share " << c.share);
        ParticleSimulator sim({Emitter(c.rate, c.burst, {5, 5}, c.maxCount)});
        sim.SetShare(c.share);
        EXPECT_EQ(sim.Capacity(0), c.capacity);
        float carry = 0;
        int most = 0;
        for (int frame = 0; frame < 120; ++frame) {
            if (frame % 10 == 0) sim.Burst(0, {}, Quat::Identity());
            sim.Emit(0, {}, Quat::Identity(), 1.0f / 30, carry);
            sim.Step(1.0f / 30);
            ASSERT_LE(sim.Count(0), c.capacity) << "frame " << frame;
            most = std::max(most, sim.Count(0));
        }
        EXPECT_EQ(most, c.capacity);
    }
}

TEST(ParticleSimulator, ParticlesGoAtTheEndOfTheirLifetime) {
    ParticleSimulator sim({Emitter(0, 12, {0.5f, 0.5f}, 50), Emitter(0, 40, {0.2f, 1.0f}, 50)});
    sim.Burst(0, {}, Quat::Identity());
    sim.Burst(1, {}, Quat::Identity());
    EXPECT_EQ(sim.Count(0), 12);
    EXPECT_EQ(sim.Count(1), 40);
    for (int i = 0; i < 4; ++i) sim.Step(0.1f);
    EXPECT_EQ(sim.Count(0), 12);  // 0.4 s of 0.5
    sim.Step(0.1f);
    EXPECT_EQ(sim.Count(0), 0);
    for (int i = 0; i < 6; ++i) {
        for (const Particle& p : sim.Particles(1)) ASSERT_LT(p.age, p.lifetime);
        sim.Step(0.1f);
    }
    EXPECT_EQ(sim.Count(1), 0);  // none lives past 1 s
    // A long stall counts as a quarter of a second, not as time that kills everything at once.
    sim.Burst(0, {}, Quat::Identity());
    sim.Step(30);
    EXPECT_EQ(sim.Count(0), 12);
}

TEST(ParticleSimulator, WhileTheGameIsPausedOnlyTheRealClocksParticlesMove) {
    EmitterDesc game = Emitter(0, 5, {0.5f, 0.5f}, 10), real = game;
    real.realTime = true;
    ParticleSimulator sim({game, real});
    sim.Burst(0, {}, Quat::Identity());
    sim.Burst(1, {}, Quat::Identity());
    for (int i = 0; i < 10; ++i) sim.Step(0, 0.1f);  // a second of real time, none of the game's
    EXPECT_EQ(sim.Count(0), 5);
    EXPECT_EQ(sim.Particles(0)[0].age, 0);
    EXPECT_EQ(sim.Count(1), 0);
}

TEST(ParticleSimulator, TheRateSpreadsOverFramesAndFollowsTheShare) {
    for (float share : {1.0f, 0.5f}) {
        ParticleSimulator sim({Emitter(90, 0, {10, 10}, 1000)});
        sim.SetShare(share);
        float carry = 0;
        for (int frame = 0; frame < 60; ++frame) sim.Emit(0, {}, Quat::Identity(), 1.0f / 60, carry);
        EXPECT_NEAR(sim.Count(0), 90 * share, 1) << share;
    }
}

TEST(ParticleSimulator, ADrawnParticleTakesItsKeysAndFallsWithGravity) {
    EmitterDesc d = Emitter(0, 1, {1, 1}, 4);
    d.speed = {0, 0};
    d.radius = 0;
    d.drag = 0;
    d.sizes = {1, 3};
    d.colors = {{1, 0, 0, 1}, {0, 0, 1, 0}};
    d.tints = {{0.5f, 0.5f, 0.5f, 1}};
    d.blend = Blend::Additive;
    ParticleSimulator sim({d});
    sim.Burst(0, {0, 10, 0}, Quat::Identity());
    sim.Step(0.25f);
    sim.Step(0.25f);
    std::vector<Billboard> alpha, additive;
    std::vector<Billboard> overlay;
    sim.Collect(Blend::Alpha, false, alpha);
    sim.Collect(Blend::Additive, true, overlay);
    sim.Collect(Blend::Additive, false, additive);
    EXPECT_TRUE(alpha.empty());
    EXPECT_TRUE(overlay.empty());
    ASSERT_EQ(additive.size(), 1u);
    const Billboard& b = additive[0];
    const float scale = sim.Particles(0)[0].sizeScale;
    EXPECT_NEAR(b.size, 2 * scale, 1e-4f);  // half-way from 1 to 3
    EXPECT_NEAR(b.color.r, 0.25f, 1e-4f);  // half-way from 1 to 0, tinted by half
    EXPECT_NEAR(b.color.b, 0.25f, 1e-4f);
    EXPECT_NEAR(b.color.a, 0.5f, 1e-4f);
    EXPECT_LT(b.position.y, 10 - 0.5f * 9.8f * 0.25f * 0.9f);  // fell from rest
}

}  // namespace
}  // namespace engine::particles
