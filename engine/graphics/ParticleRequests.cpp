/*
 * Queues effect requests on a world system until Take empties it; EmitParticles finds that system
 * through the world.
 */
#include "engine/graphics/ParticleRequests.h"

#include "engine/core/World.h"

namespace engine {

void ParticleRequests::Add(ParticleRequest request) {
    if (pending_.size() < kMaxPending) pending_.push_back(std::move(request));
}

std::vector<ParticleRequest> ParticleRequests::Take() {
    std::vector<ParticleRequest> taken;
    // The swap leaves the queue empty, so all kMaxPending places are free again.
    taken.swap(pending_);
    return taken;
}

void EmitParticles(World& world, std::string_view effect, Vec3 position, Vec3 direction) {
    if (auto* requests = world.GetSystem<ParticleRequests>()) requests->Add({std::string(effect), position, direction});
}

}  // namespace engine
