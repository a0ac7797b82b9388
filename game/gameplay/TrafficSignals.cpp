#include "game/gameplay/TrafficSignals.h"

#include <cmath>

namespace game {

using engine::Vec3;
using Piece = engine::MeshBatch::Piece;

namespace {

constexpr float kDegrees = 57.2957795f;
constexpr float kPoleHeight = 3.3f;   // m, foot to the housing's bottom
constexpr float kLampPitch = 0.34f;   // m between the lamps' middles
constexpr float kLampSize = 0.26f;
const engine::Color kPole{0.18f, 0.2f, 0.22f, 1};
const engine::Color kHousing{0.12f, 0.13f, 0.14f, 1};
// Red, amber, green: lit (over-bright, so they read as glowing in the sun) and dim.
const engine::Color kLit[3] = {{3.4f, 0.35f, 0.25f, 1}, {3.4f, 2.0f, 0.3f, 1}, {0.35f, 3.2f, 1.0f, 1}};
const engine::Color kDim[3] = {{0.25f, 0.07f, 0.06f, 1}, {0.26f, 0.19f, 0.05f, 1}, {0.05f, 0.2f, 0.1f, 1}};

Piece Turned(Vec3 centre, Vec3 facing, Vec3 size, engine::Color color, bool shadows) {
    Piece p;
    p.position = centre;
    p.rotation = engine::Quat::Euler(0, std::atan2(facing.x, facing.z) * kDegrees, 0);
    p.size = size;
    p.color = color;
    p.castShadows = shadows;
    p.thin = true;  // a post and its head may stand between the camera and the hero
    return p;
}

int LitIndex(AmbientTraffic::Light light) {
    return light == AmbientTraffic::Light::Red ? 0 : light == AmbientTraffic::Light::Amber ? 1 : 2;
}

}  // namespace

std::vector<SignalHead> PlaceSignalHeads(const AmbientTraffic& traffic, std::span<const AmbientBox> keepClear, float margin,
                                         float kerbGap) {
    std::vector<SignalHead> out;
    const auto& lanes = traffic.lanes();
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        const AmbientTraffic::Lane& lane = lanes[i];
        if (!lane.signalled) continue;
        const Vec3 right{lane.direction.z, 0, -lane.direction.x};
        SignalHead h;
        h.lane = static_cast<int>(i);
        h.foot = lane.end + right * (lane.edge + kerbGap);
        h.facing = lane.direction * -1.0f;
        bool clear = true;
        for (const AmbientBox& z : keepClear) clear = clear && !z.Contains(h.foot + Vec3{0, 1, 0}, margin);
        if (clear) out.push_back(h);
    }
    return out;
}

std::vector<Piece> SignalPostPieces(std::span<const SignalHead> heads) {
    std::vector<Piece> out;
    out.reserve(heads.size() * 6);
    for (const SignalHead& h : heads) {
        // The pole reaches a little below the road so no gap shows at a kerb's foot.
        out.push_back(Turned(h.foot + Vec3{0, kPoleHeight / 2 - 0.1f, 0}, h.facing, {0.14f, kPoleHeight + 0.2f, 0.14f}, kPole, true));
        out.push_back(Turned(h.foot + h.facing * 0.12f + Vec3{0, kPoleHeight + kLampPitch * 1.5f, 0}, h.facing,
                             {0.44f, kLampPitch * 3 + 0.12f, 0.3f}, kHousing, true));
        // A backboard round the housing, and a hood over each lamp.
        out.push_back(Turned(h.foot + h.facing * -0.05f + Vec3{0, kPoleHeight + kLampPitch * 1.5f, 0}, h.facing,
                             {0.7f, kLampPitch * 3 + 0.3f, 0.03f}, kPole, false));
        for (int k = 0; k < 3; ++k)
            out.push_back(Turned(h.foot + h.facing * 0.37f + Vec3{0, kPoleHeight + kLampPitch * (2.5f - k) + kLampSize / 2 + 0.02f, 0},
                                 h.facing, {kLampSize + 0.06f, 0.03f, 0.16f}, kHousing, false));
    }
    return out;
}

std::vector<Piece> SignalLampPieces(std::span<const SignalHead> heads, const AmbientTraffic& traffic) {
    std::vector<Piece> out;
    out.reserve(heads.size() * 3);
    for (const SignalHead& h : heads) {
        const int lit = LitIndex(traffic.LightOf(h.lane));
        for (int k = 0; k < 3; ++k) {
            const Vec3 at = h.foot + h.facing * 0.29f + Vec3{0, kPoleHeight + kLampPitch * (2.5f - k), 0};
            out.push_back(Turned(at, h.facing, {kLampSize, kLampSize, 0.06f}, k == lit ? kLit[k] : kDim[k], false));
        }
    }
    return out;
}

bool SignalLampLit(const Piece& lamp) { return std::max({lamp.color.r, lamp.color.g, lamp.color.b}) > 1; }

void TrafficSignals::Update() {
    engine::MeshBatch* lampBatch = lamps.Get();
    if (!traffic || !lampBatch) return;
    if (!placed_) {
        heads_ = PlaceSignalHeads(*traffic, keepClear, margin);
        placed_ = true;
        // The fillers hold their own copies: a batch may be drawn a moment after this goes.
        if (engine::MeshBatch* postBatch = posts.Get()) postBatch->SetFiller([heads = heads_] { return SignalPostPieces(heads); });
        lampBatch->SetFiller([heads = heads_, t = traffic] { return SignalLampPieces(heads, *t); });
        return;
    }
    // Headless the lamps are never drawn, so never made: nothing to follow.
    if (!lampBatch->filled()) return;
    bool changed = shown_.size() != heads_.size();
    shown_.resize(heads_.size());
    for (std::size_t i = 0; i < heads_.size(); ++i) {
        const AmbientTraffic::Light now = traffic->LightOf(heads_[i].lane);
        changed = changed || now != shown_[i];
        shown_[i] = now;
    }
    if (changed) lampBatch->SetPieces(SignalLampPieces(heads_, *traffic));
}

}  // namespace game
