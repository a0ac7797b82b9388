// One-off particle effects asked for by game code (sparks where a punch lands, a splash where
// the hero falls into water). The windowed game adds a ParticleRequests system to the world and
// plays what is queued; the headless game adds none, so EmitParticles does nothing there.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/WorldSystem.h"

namespace engine {

class World;

struct ParticleRequest {
    std::string effect;  // an emitter's name in the particle content
    Vec3 position{};
    Vec3 direction{0, 1, 0};  // the world way the emitter's own direction is turned to
};

class ParticleRequests : public WorldSystem {
public:
    // At most this many requests wait; more in one frame are dropped.
    static constexpr std::size_t kMaxPending = 64;
    void Add(ParticleRequest request);
    // The requests since the last call, oldest first.
    std::vector<ParticleRequest> Take();

private:
    std::vector<ParticleRequest> pending_;
};

// Queues a burst of `effect` at `position` when the world shows particles; else nothing.
void EmitParticles(World& world, std::string_view effect, Vec3 position, Vec3 direction = {0, 1, 0});

}  // namespace engine
