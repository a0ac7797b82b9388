/*
 * Builds the piece list when it is first read and eases the fades of thin pieces. Replacing the
 * pieces goes through Changed, which makes the cached boxes stale. MarkHiding records the frame
 * number and wakes Update, which moves each thin piece's fade towards its goal and idles once all
 * are whole. Fades and marks are indexed by piece, so their lengths must match the list.
 */
#include "engine/graphics/MeshBatch.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

// Sums the absolute parts of the three turned half edges: half (1, 1, 1) turned 45 degrees about Y
// reaches 0.707 + 0.707 = 1.414 along X.
Vec3 TurnedBoxHalfExtent(Quat q, Vec3 half) {
    const Vec3 ax = q * Vec3{half.x, 0, 0}, ay = q * Vec3{0, half.y, 0}, az = q * Vec3{0, 0, half.z};
    return {std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
            std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
}

void MeshBatch::Changed() const {
    boxesMade_ = false;
    // New pieces of the same count (a signal's lamps changing colour) keep their fades.
    if (fades_.size() != pieces_.size()) fades_.clear();
}

void MeshBatch::SetFiller(Filler fill) {
    pieces_.clear();
    fill_ = std::move(fill);
    Changed();
}

void MeshBatch::SetPieces(std::vector<Piece> pieces) {
    fill_ = nullptr;
    pieces_ = std::move(pieces);
    Changed();
}

const std::vector<MeshBatch::Piece>& MeshBatch::pieces() const {
    if (fill_) {
        // Moved out and cleared before it runs, so a filler that calls pieces() gets the current
        // list instead of recursing.
        Filler fill = std::move(fill_);
        fill_ = nullptr;
        pieces_ = fill();
        Changed();
    }
    return pieces_;
}

const std::vector<MeshBatch::ThinBox>& MeshBatch::thinBoxes() {
    if (boxesMade_ || !filled()) return thinBoxes_;
    boxesMade_ = true;
    thinBoxes_.clear();
    const Transform& t = gameObject().transform();
    Vec3 scale{1, 1, 1};
    for (const Transform* at = &t; at; at = at->parent()) scale = scale.Scale(at->localScale);
    const Quat turn = t.rotation();
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& p = pieces_[i];
        if (!p.thin) continue;
        const Vec3 half{p.size.x * 0.5f * std::fabs(scale.x), p.size.y * 0.5f * std::fabs(scale.y), p.size.z * 0.5f * std::fabs(scale.z)};
        const Vec3 e = TurnedBoxHalfExtent(turn * p.rotation, half);
        const Vec3 c = t.TransformPoint(p.position);
        thinBoxes_.push_back({i, c - e, c + e});
    }
    return thinBoxes_;
}

void MeshBatch::MarkHiding(std::size_t i) {
    if (i >= pieces_.size() || !pieces_[i].thin) return;
    if (fades_.size() != pieces_.size()) fades_.assign(pieces_.size(), 1.0f);
    // -2 is below frame - 1 even at frame 0, so an unmarked piece does not count as hiding.
    if (marked_.size() != pieces_.size()) marked_.assign(pieces_.size(), -2);
    marked_[i] = world().time().frameCount;
    fading_ = true;
}

void MeshBatch::Update() {
    if (!fading_ || fades_.size() != pieces_.size()) return;
    if (marked_.size() != pieces_.size()) marked_.assign(pieces_.size(), -2);
    const long long frame = world().time().frameCount;
    thinBoxes();
    const float faded = std::clamp(thinFadedAlpha, 0.0f, 1.0f);
    const float dt = static_cast<float>(world().time().unscaledDeltaTime);
    // Fading to 0.3 over 0.2 s gives 3.5 a second, or 0.07 in a 0.02 s frame; zero seconds jumps
    // in one frame.
    const float step = thinFadeSeconds > 0 ? (1 - faded) / thinFadeSeconds * dt : 1.0f;
    bool moving = false;
    for (const ThinBox& box : thinBoxes_) {
        const std::size_t i = box.piece;
        // Last frame's mark still counts, so a camera may mark before or after this Update.
        const bool hiding = marked_[i] >= frame - 1;
        const float goal = hiding ? faded : 1.0f;
        float& a = fades_[i];
        if (a != goal) a = a < goal ? std::min(goal, a + step) : std::max(goal, a - step);
        moving = moving || hiding || a != 1.0f;
    }
    fading_ = moving;
}

}  // namespace engine
