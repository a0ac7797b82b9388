/*
 * Connects a world's objects to the particle simulator once per shown frame. Update refreshes the
 * list of sources, one for each pair of attachment and object, then turns each active source into
 * a stream or burst, plays the queued requests and finally steps the simulation. A source
 * remembers its fraction of a particle and whether its object was active last frame.
 */
#include "engine/particles/ParticleScene.h"

#include <algorithm>

#include "engine/graphics/ParticleRequests.h"

namespace engine::particles {
namespace {

constexpr double kSearchSeconds = 0.5;

// The turn that takes unit vector `from` onto unit vector `to`.
Quat FromTo(Vec3 from, Vec3 to) {
    // Nearly equal vectors need no turn, and their cross product would be too short to serve as an
    // axis. Opposite vectors have the same trouble, so any perpendicular axis is taken: up to down
    // becomes 180 degrees about z.
    const float d = from.Dot(to);
    if (d > 0.9999f) return Quat::Identity();
    Vec3 axis = from.Cross(to);
    if (axis.Length() < 1e-4f) axis = std::fabs(from.y) < 0.9f ? Vec3{0, 1, 0}.Cross(from) : Vec3{1, 0, 0}.Cross(from);
    return Quat::AngleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)) * 57.2957795f, axis);
}

}  // namespace

// library_ is declared before simulator_ and so is ready when its emitters are copied; indexes
// into either list then mean the same emitter.
ParticleScene::ParticleScene(ParticleLibrary library, std::uint64_t seed)
    : library_(std::move(library)), simulator_(library_.emitters, seed) {}

void ParticleScene::FindSources(const World& world) {
    std::erase_if(sources_, [](const Source& s) { return !s.object; });
    for (std::size_t a = 0; a < library_.attachments.size(); ++a) {
        for (GameObject* object : world.FindAllByName(library_.attachments[a].object, true)) {
            // A known pair is left alone, which keeps its carry and activity across searches.
            const bool known = std::any_of(sources_.begin(), sources_.end(), [&](const Source& s) {
                return s.attachment == static_cast<int>(a) && s.object == object;
            });
            // An "activated" source found already active counts as having been active, so a
            // burst waits for its next activation rather than going off on discovery.
            if (!known) sources_.push_back({HandleOf(object), static_cast<int>(a), 0, object->activeInHierarchy()});
        }
    }
}

void ParticleScene::Update(World& world, float gameDt, const CameraPose& camera, float realDt) {
    if (realDt < 0) realDt = gameDt;
    // Counted in real time, so objects are still found while the game is paused. The large
    // starting value makes the first update search at once.
    sinceSearch_ += std::max(0.0f, realDt);
    if (sinceSearch_ >= kSearchSeconds) {
        sinceSearch_ = 0;
        FindSources(world);
    }
    for (Source& s : sources_) {
        GameObject* object = s.object.Get();
        if (!object) continue;
        const Attachment& a = library_.attachments[static_cast<std::size_t>(s.attachment)];
        const bool active = object->activeInHierarchy();
        const bool started = active && !s.wasActive;
        // Stored before the inactive case is skipped, otherwise switching off would go unnoticed
        // and the next activation would not count as a start.
        s.wasActive = active;
        if (!active) continue;
        const bool onCamera = a.relativeTo == RelativeTo::Camera;
        const float dt = library_.emitters[static_cast<std::size_t>(a.emitter)].realTime ? realDt : gameDt;
        const Quat turn = onCamera ? camera.rotation : object->transform().rotation();
        const Vec3 origin = (onCamera ? camera.position : object->transform().position()) + turn * a.offset;
        if (a.when == EmitWhen::Activated) {
            if (started) simulator_.Burst(a.emitter, origin, turn);
            continue;
        }
        if (started) simulator_.Burst(a.emitter, origin, turn);
        simulator_.Emit(a.emitter, origin, turn, dt, s.carry);
    }
    if (auto* requests = world.GetSystem<ParticleRequests>())
        for (const ParticleRequest& r : requests->Take()) {
            const int emitter = library_.Find(r.effect);
            if (emitter < 0) continue;
            const Vec3 way = r.direction.Length() > 1e-4f ? r.direction.Normalized() : Vec3{0, 1, 0};
            // Burst turns the emitter's own direction, so it is given the turn from that direction
            // to the wanted one.
            simulator_.Burst(emitter, r.position, FromTo(simulator_.emitters()[static_cast<std::size_t>(emitter)].direction, way));
        }
    // Stepping comes last, so particles born this frame already move in it.
    simulator_.Step(gameDt, realDt);
}

}  // namespace engine::particles
