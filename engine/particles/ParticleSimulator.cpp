/*
 * Holds the live particles in one pool per emitter, with pools_ and emitters_ sharing their
 * indexes. Emit and Burst work out a count and pass it to Spawn, which fits it to the pool's free
 * room; Step moves particles and removes the expired ones, and Collect turns the survivors into
 * billboards. One random generator serves all emitters, so the order of calls affects what each
 * particle looks like.
 */
#include "engine/particles/ParticleSimulator.h"

#include <algorithm>
#include <cmath>

namespace engine::particles {
namespace {

constexpr float kRadians = 3.14159265f / 180.0f;

// Where a key list stands at t: the key below and the share of the way to the next.
template <class T>
T Lerp(const T& a, const T& b, float s);
template <>
float Lerp(const float& a, const float& b, float s) {
    return a + (b - a) * s;
}
template <>
Rgba Lerp(const Rgba& a, const Rgba& b, float s) {
    return {a.r + (b.r - a.r) * s, a.g + (b.g - a.g) * s, a.b + (b.b - a.b) * s, a.a + (b.a - a.a) * s};
}

template <class T>
T Sample(const std::vector<T>& keys, float t, T none) {
    if (keys.empty()) return none;
    if (keys.size() == 1) return keys.front();
    // With keys 0.6, 1.2, 0.3 and t = 0.75, `at` is 1.5: halfway from the second key to the third,
    // which gives 0.75.
    const float at = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(keys.size() - 1);
    // At t = 1 `at` is the last index, which has no next key. Holding `i` one lower makes the
    // share 1 and yields the last key.
    const std::size_t i = std::min(static_cast<std::size_t>(at), keys.size() - 2);
    return Lerp(keys[i], keys[i + 1], at - static_cast<float>(i));
}

// Any unit vector perpendicular to `v`.
Vec3 Perpendicular(Vec3 v) {
    // The helper axis changes when `v` is close to vertical, because a cross product of
    // near-parallel vectors is almost zero and can't be normalised well.
    const Vec3 other = std::fabs(v.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    return v.Cross(other).Normalized();
}

}  // namespace

float SampleKeys(const std::vector<float>& keys, float t) { return Sample(keys, t, 1.0f); }
Rgba SampleKeys(const std::vector<Rgba>& keys, float t) { return Sample(keys, t, Rgba{}); }

ParticleSimulator::ParticleSimulator(std::vector<EmitterDesc> emitters, std::uint64_t seed)
    : emitters_(std::move(emitters)), pools_(emitters_.size()), random_(seed) {
    // A pool never outgrows maxCount, so reserving that much up front spares reallocation while
    // spawning.
    for (std::size_t i = 0; i < emitters_.size(); ++i) pools_[i].reserve(static_cast<std::size_t>(emitters_[i].maxCount));
}

void ParticleSimulator::SetShare(float share) {
    // Clamp would let a NaN through, so a share that isn't finite counts as full.
    share_ = std::clamp(std::isfinite(share) ? share : 1.0f, 0.05f, 1.0f);
    for (std::size_t i = 0; i < pools_.size(); ++i) {
        const auto cap = static_cast<std::size_t>(Capacity(static_cast<int>(i)));
        // New particles are added at the back and removal keeps the order, so this cut drops the
        // youngest.
        if (pools_[i].size() > cap) pools_[i].resize(cap);
    }
}

int ParticleSimulator::Capacity(int emitter) const {
    if (!Valid(emitter)) return 0;
    const int most = emitters_[static_cast<std::size_t>(emitter)].maxCount;
    // A small emitter keeps at least one particle: 10 at a share of 0.05 would truncate to 0. A
    // max count of 0 stays 0.
    return most <= 0 ? 0 : std::max(1, static_cast<int>(static_cast<float>(most) * share_));
}

void ParticleSimulator::Emit(int emitter, Vec3 origin, Quat rotation, float dt, float& carry) {
    if (!Valid(emitter) || !(dt > 0)) return;
    // At rate 40 and full share, a 0.016 s frame adds 0.64: the first frame spawns nothing, the
    // second reaches 1.28, spawns one and carries 0.28. The cap on dt keeps a long stall from
    // releasing a flood.
    carry += emitters_[static_cast<std::size_t>(emitter)].rate * share_ * std::min(dt, 0.25f);
    const int whole = static_cast<int>(carry);
    carry -= static_cast<float>(whole);
    Spawn(emitter, origin, rotation, whole);
}

void ParticleSimulator::Burst(int emitter, Vec3 origin, Quat rotation, int count) {
    if (!Valid(emitter)) return;
    const EmitterDesc& d = emitters_[static_cast<std::size_t>(emitter)];
    // A burst of 3 at share 0.1 rounds to 0 and is raised to 1, so low quality doesn't lose the
    // effect. A count given by the caller is not scaled, only limited by the pool's room.
    if (count < 0) count = std::max(d.burst > 0 ? 1 : 0, static_cast<int>(std::lround(static_cast<float>(d.burst) * share_)));
    Spawn(emitter, origin, rotation, count);
}

void ParticleSimulator::Spawn(int emitter, Vec3 origin, Quat rotation, int count) {
    const EmitterDesc& d = emitters_[static_cast<std::size_t>(emitter)];
    std::vector<Particle>& pool = pools_[static_cast<std::size_t>(emitter)];
    const int room = Capacity(emitter) - static_cast<int>(pool.size());
    count = std::min(count, room);
    // axis, side and up are perpendicular unit vectors, the frame in which the cone's directions
    // are built.
    const Vec3 axis = (rotation * d.direction).Normalized();
    const Vec3 side = Perpendicular(axis);
    const Vec3 up = axis.Cross(side);
    const float cosSpread = std::cos(d.spreadDegrees * kRadians);
    for (int i = 0; i < count; ++i) {
        // The draws below follow a fixed order; moving, adding or removing one changes the
        // particles a given seed produces.
        Particle p;
        // A direction uniform over the cone's cap, a start uniform in the sphere.
        const float cosA = random_.Range(cosSpread, 1.0f);
        // Rounding could push 1 - cosA² just below zero, and its root would be NaN.
        const float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
        const float turn = random_.Range(0.0f, 6.2831853f);
        const Vec3 way = axis * cosA + side * (sinA * std::cos(turn)) + up * (sinA * std::sin(turn));
        const Vec3 jitter{random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f), random_.Range(-1.0f, 1.0f)};
        // A point of the cube outside the unit sphere is pulled back to its surface, so no start
        // lies farther than `radius` from the origin.
        p.position = origin + (jitter.Length() > 1 ? jitter.Normalized() : jitter) * d.radius;
        p.velocity = way * random_.Range(d.speed.min, d.speed.max);
        p.lifetime = random_.Range(d.lifetime.min, d.lifetime.max);
        p.sizeScale = random_.Range(0.75f, 1.25f);
        p.angle = random_.Range(0.0f, 360.0f);
        p.spin = random_.Range(-d.spin, d.spin);
        if (!d.tints.empty()) p.tint = d.tints[static_cast<std::size_t>(random_.Range(0, static_cast<int>(d.tints.size())))];
        pool.push_back(p);
    }
}

void ParticleSimulator::Step(float gameDt, float realDt) {
    if (realDt < 0) realDt = gameDt;
    for (std::size_t e = 0; e < pools_.size(); ++e) {
        const EmitterDesc& d = emitters_[e];
        // Long frames count as a quarter second at most, so after a stall particles lag rather
        // than leap.
        const float dt = std::min(d.realTime ? realDt : gameDt, 0.25f);
        if (!(dt > 0)) continue;
        // Drag 10 over 0.25 s would give -1.5 and throw particles backwards; the floor stops them
        // instead.
        const float keep = std::max(0.0f, 1 - d.drag * dt);
        std::vector<Particle>& pool = pools_[e];
        for (Particle& p : pool) {
            p.age += dt;
            // Drag comes first, then gravity, and the position moves by the updated velocity.
            p.velocity = p.velocity * keep;
            p.velocity.y += d.gravity * dt;
            p.position = p.position + p.velocity * dt;
            p.angle += p.spin * dt;
        }
        std::erase_if(pool, [](const Particle& p) { return p.age >= p.lifetime; });
    }
}

// The random sequence runs on and is not reseeded, so effects after a clear differ from those of a
// new simulator.
void ParticleSimulator::Clear() {
    for (auto& pool : pools_) pool.clear();
}

int ParticleSimulator::Count(int emitter) const {
    return Valid(emitter) ? static_cast<int>(pools_[static_cast<std::size_t>(emitter)].size()) : 0;
}

int ParticleSimulator::TotalCount() const {
    int n = 0;
    for (const auto& pool : pools_) n += static_cast<int>(pool.size());
    return n;
}

// The shared empty list gives an invalid index something lasting to refer to.
const std::vector<Particle>& ParticleSimulator::Particles(int emitter) const {
    static const std::vector<Particle> none;
    return Valid(emitter) ? pools_[static_cast<std::size_t>(emitter)] : none;
}

// Adds to `out` without clearing it, so the caller empties it between frames.
void ParticleSimulator::Collect(Blend blend, bool overlay, std::vector<Billboard>& out) const {
    for (std::size_t e = 0; e < pools_.size(); ++e) {
        const EmitterDesc& d = emitters_[e];
        if (d.blend != blend || d.overlay != overlay) continue;
        for (const Particle& p : pools_[e]) {
            // Step has removed whatever reached its lifetime, so t stays below 1 for particles it
            // has processed.
            const float t = p.age / p.lifetime;
            Rgba c = SampleKeys(d.colors, t);
            c = {c.r * p.tint.r, c.g * p.tint.g, c.b * p.tint.b, c.a * p.tint.a};
            // Stretch is in seconds, so velocity times stretch is a length: 10 m/s at 0.05 gives a
            // streak of 0.5 m.
            out.push_back({p.position, SampleKeys(d.sizes, t) * p.sizeScale, c, p.velocity * d.stretch, p.angle, d.sprite,
                           d.facing, d.nearFade});
        }
    }
}

}  // namespace engine::particles
