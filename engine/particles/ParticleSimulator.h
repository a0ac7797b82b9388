// The particles themselves: simulated on the CPU from the emitters of a ParticleLibrary, one
// pool per emitter that never holds more than the emitter's max count (times the quality
// level's share). Deterministic: the same seed and the same calls give the same particles.
// Visual only; the windowed game alone makes one.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/particles/ParticleLibrary.h"

namespace engine::particles {

struct Particle {
    Vec3 position{}, velocity{};
    float age = 0, lifetime = 1;
    float sizeScale = 1;  // drawn at random per particle, 0.75..1.25
    float angle = 0, spin = 0;  // degrees, degrees a second
    Rgba tint{};
};

// A particle as the renderer draws it.
struct Billboard {
    Vec3 position{};
    float size = 1;      // width in metres
    Rgba color{};
    Vec3 stretch{};      // the streak's length and way in metres (zero: round)
    float angle = 0;     // degrees about the view axis (or the up axis, lying flat)
    Sprite sprite = Sprite::Soft;
    Facing facing = Facing::Camera;
    float nearFade = 0;  // the emitter's
};

class ParticleSimulator {
public:
    explicit ParticleSimulator(std::vector<EmitterDesc> emitters = {}, std::uint64_t seed = 1);

    // Scales every rate, burst and max count (the quality level's share, 0.05..1).
    void SetShare(float share);
    float share() const { return share_; }

    // Emits `emitter`'s rate for `dt` seconds from `origin`, its direction turned by `rotation`;
    // `carry` is the emitting source's own fraction of a particle, kept between calls.
    void Emit(int emitter, Vec3 origin, Quat rotation, float dt, float& carry);
    // Emits `count` particles at once (negative: the emitter's burst).
    void Burst(int emitter, Vec3 origin, Quat rotation, int count = -1);
    // Ages and moves every particle by `dt` seconds (`realDt` for the emitters on the real
    // clock; negative: `dt` too); those past their lifetime go.
    void Step(float dt, float realDt = -1);
    // Removes every particle (a scene load).
    void Clear();

    int Count(int emitter) const;
    int TotalCount() const;
    // The most particles `emitter` keeps at this share.
    int Capacity(int emitter) const;
    const std::vector<Particle>& Particles(int emitter) const;
    const std::vector<EmitterDesc>& emitters() const { return emitters_; }

    // Appends the billboards of every emitter drawn with `blend` on the overlay or not.
    void Collect(Blend blend, bool overlay, std::vector<Billboard>& out) const;

private:
    void Spawn(int emitter, Vec3 origin, Quat rotation, int count);
    bool Valid(int emitter) const { return emitter >= 0 && emitter < static_cast<int>(emitters_.size()); }

    std::vector<EmitterDesc> emitters_;
    std::vector<std::vector<Particle>> pools_;
    Random random_;
    float share_ = 1;
};

// The value of evenly spread keys at `t` (0..1 of a life).
float SampleKeys(const std::vector<float>& keys, float t);
Rgba SampleKeys(const std::vector<Rgba>& keys, float t);

}  // namespace engine::particles
