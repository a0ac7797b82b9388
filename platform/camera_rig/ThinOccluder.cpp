/*
 * Decides which thin objects and batch pieces cut the line from eye to target, and fades the
 * objects' meshes. MarkOccluders only stamps an occluder with the current frame number; the
 * occluder's own Update later compares that stamp with the clock and moves one shared alpha
 * towards its goal. Boxes and mesh handles are gathered together, once, by whichever of Crosses or
 * Update needs them first.
 */
#include "platform/camera_rig/ThinOccluder.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/MeshBatch.h"
#include "engine/graphics/MeshRenderer.h"

namespace platform::camera_rig {

using engine::Vec3;

void ThinOccluder::ReadBounds() {
    boundsRead_ = true;
    renderers_.clear();
    boxes_.clear();
    // The lambda takes itself as a parameter because a lambda held in an auto variable cannot name
    // itself to recurse.
    auto visit = [&](const engine::GameObject& o, auto& self) -> void {
        for (engine::MeshRenderer* mesh : o.GetComponents<engine::MeshRenderer>()) {
            renderers_.push_back(engine::HandleOf(mesh));
            const engine::Transform& t = o.transform();
            Vec3 s{1, 1, 1};
            // Scales multiply up the parent chain: a mesh of size 2 scaled 0.5 under a parent
            // scaled 3 has half extent 2 * 0.5 * 1.5 = 1.5. The fabs below keeps mirrored objects
            // from getting negative extents.
            for (const engine::Transform* at = &t; at; at = at->parent()) s = s.Scale(at->localScale);
            const Vec3 half{mesh->size.x * 0.5f * std::fabs(s.x), mesh->size.y * 0.5f * std::fabs(s.y),
                            mesh->size.z * 0.5f * std::fabs(s.z)};
            const Vec3 e = engine::TurnedBoxHalfExtent(t.rotation(), half);
            const Vec3 c = t.position();
            boxes_.push_back({c - e, c + e});
        }
        for (const engine::Transform* child : o.transform().children()) self(child->gameObject(), self);
    };
    visit(gameObject(), visit);
}

namespace {

// Clips the segment's parameter range 0..1 against each axis in turn; it meets the box if some
// range is left. From x = 0 to 10, a box spanning 4 to 6 leaves 0.4..0.6. A segment wholly inside
// the box counts as meeting it.
bool SegmentMeetsBox(Vec3 from, Vec3 to, Vec3 min, Vec3 max) {
    const float p[3] = {from.x, from.y, from.z}, d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        // Hardly any travel on this axis: dividing by it would be meaningless, so the start must
        // already lie between the two faces.
        if (std::fabs(d[i]) < 1e-9f) {
            if (p[i] < lo[i] || p[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - p[i]) / d[i], b = (hi[i] - p[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

bool ThinOccluder::Crosses(Vec3 from, Vec3 to) {
    if (!boundsRead_) ReadBounds();
    for (const Box& b : boxes_)
        if (SegmentMeetsBox(from, to, b.min, b.max)) return true;
    return false;
}

void ThinOccluder::MarkHiding() { markedFrame_ = world().time().frameCount; }

void ThinOccluder::Update() {
    // A mark from the previous frame still counts, since cameras mark in LateUpdate, after this
    // ran. The initial -2 keeps frame 0 from reading as marked.
    const bool hiding = markedFrame_ >= world().time().frameCount - 1;
    const float goal = hiding ? std::clamp(fadedAlpha, 0.0f, 1.0f) : 1.0f;
    if (alpha_ == goal) return;
    const float dt = static_cast<float>(world().time().unscaledDeltaTime);
    // The full range takes fadeSeconds: with 0.3 and 0.2 s, a 0.02 s frame moves alpha by 0.7 /
    // 0.2 * 0.02 = 0.07. Without a duration, a step of 1 covers any range at once.
    const float step = fadeSeconds > 0 ? (1 - std::clamp(fadedAlpha, 0.0f, 1.0f)) / fadeSeconds * dt : 1.0f;
    alpha_ = alpha_ < goal ? std::min(goal, alpha_ + step) : std::max(goal, alpha_ - step);
    if (!boundsRead_) ReadBounds();
    for (const auto& r : renderers_)
        if (engine::MeshRenderer* mesh = r.Get()) mesh->fade = alpha_;
}

void MarkOccluders(engine::World& world, Vec3 eye, Vec3 target) {
    for (ThinOccluder* o : world.FindObjectsOfType<ThinOccluder>())
        if (o->isActiveAndEnabled() && o->Crosses(eye, target)) o->MarkHiding();
    // Thin batch pieces, only when made (never headless); only those in the segment's bounds are tested.
    const Vec3 lo{std::min(eye.x, target.x), std::min(eye.y, target.y), std::min(eye.z, target.z)};
    const Vec3 hi{std::max(eye.x, target.x), std::max(eye.y, target.y), std::max(eye.z, target.z)};
    for (engine::MeshBatch* batch : world.FindObjectsOfType<engine::MeshBatch>()) {
        if (!batch->isActiveAndEnabled() || !batch->filled()) continue;
        for (const engine::MeshBatch::ThinBox& b : batch->thinBoxes()) {
            // Boxes wholly to one side of the segment's bounds are dropped by comparisons alone,
            // before the divisions of the exact test.
            if (b.max.x < lo.x || b.min.x > hi.x || b.max.y < lo.y || b.min.y > hi.y || b.max.z < lo.z || b.min.z > hi.z) continue;
            if (SegmentMeetsBox(eye, target, b.min, b.max)) batch->MarkHiding(b.piece);
        }
    }
}

}  // namespace platform::camera_rig
