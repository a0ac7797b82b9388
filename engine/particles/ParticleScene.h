// Runs a world's particle effects in the windowed game: the library's attachments found by
// object name (inactive objects too, looked for again twice a second as objects come and go),
// each emitting while its object is active in the hierarchy ("active") or bursting each time
// its object turns active ("activated"), where the object is or in front of the camera; the
// one-off requests of ParticleRequests played; then every particle moved on.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleLibrary.h"
#include "engine/particles/ParticleSimulator.h"

namespace engine::particles {

struct CameraPose {
    Vec3 position{};
    Quat rotation{};
};

class ParticleScene {
public:
    explicit ParticleScene(ParticleLibrary library = {}, std::uint64_t seed = 1);

    // One shown frame of `dt` scaled seconds (nothing on the game's clock moves while the game
    // is paused) and `realDt` real ones (negative: `dt`).
    void Update(World& world, float dt, const CameraPose& camera, float realDt = -1);

    ParticleSimulator& simulator() { return simulator_; }
    const ParticleSimulator& simulator() const { return simulator_; }
    const ParticleLibrary& library() const { return library_; }
    // Objects that carry an attachment now.
    int sourceCount() const { return static_cast<int>(sources_.size()); }

private:
    struct Source {
        Handle<GameObject> object;
        int attachment = 0;
        float carry = 0;
        bool wasActive = false;
    };
    void FindSources(const World& world);

    ParticleLibrary library_;
    ParticleSimulator simulator_;
    std::vector<Source> sources_;
    double sinceSearch_ = 1e9;
};

}  // namespace engine::particles
