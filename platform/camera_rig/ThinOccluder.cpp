#include "platform/camera_rig/ThinOccluder.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/MeshRenderer.h"

namespace platform::camera_rig {

using engine::Vec3;

void ThinOccluder::ReadBounds() {
    boundsRead_ = true;
    renderers_.clear();
    boxes_.clear();
    auto visit = [&](const engine::GameObject& o, auto& self) -> void {
        for (engine::MeshRenderer* mesh : o.GetComponents<engine::MeshRenderer>()) {
            renderers_.push_back(engine::HandleOf(mesh));
            const engine::Transform& t = o.transform();
            Vec3 s{1, 1, 1};
            for (const engine::Transform* at = &t; at; at = at->parent()) s = s.Scale(at->localScale);
            const Vec3 half{mesh->size.x * 0.5f * std::fabs(s.x), mesh->size.y * 0.5f * std::fabs(s.y),
                            mesh->size.z * 0.5f * std::fabs(s.z)};
            // The world box around the turned box.
            const engine::Quat q = t.rotation();
            const Vec3 ax = q * Vec3{half.x, 0, 0}, ay = q * Vec3{0, half.y, 0}, az = q * Vec3{0, 0, half.z};
            const Vec3 e{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                         std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
            const Vec3 c = t.position();
            boxes_.push_back({c - e, c + e});
        }
        for (const engine::Transform* child : o.transform().children()) self(child->gameObject(), self);
    };
    visit(gameObject(), visit);
}

namespace {

bool SegmentMeetsBox(Vec3 from, Vec3 to, Vec3 min, Vec3 max) {
    const float p[3] = {from.x, from.y, from.z}, d[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float lo[3] = {min.x, min.y, min.z}, hi[3] = {max.x, max.y, max.z};
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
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
    const bool hiding = markedFrame_ >= world().time().frameCount - 1;
    const float goal = hiding ? std::clamp(fadedAlpha, 0.0f, 1.0f) : 1.0f;
    if (alpha_ == goal) return;
    const float dt = static_cast<float>(world().time().unscaledDeltaTime);
    const float step = fadeSeconds > 0 ? (1 - std::clamp(fadedAlpha, 0.0f, 1.0f)) / fadeSeconds * dt : 1.0f;
    alpha_ = alpha_ < goal ? std::min(goal, alpha_ + step) : std::max(goal, alpha_ - step);
    if (!boundsRead_) ReadBounds();
    for (const auto& r : renderers_)
        if (engine::MeshRenderer* mesh = r.Get()) mesh->fade = alpha_;
}

void MarkOccluders(engine::World& world, Vec3 eye, Vec3 target) {
    for (ThinOccluder* o : world.FindObjectsOfType<ThinOccluder>())
        if (o->isActiveAndEnabled() && o->Crosses(eye, target)) o->MarkHiding();
}

}  // namespace platform::camera_rig
