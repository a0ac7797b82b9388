// The traffic lights the town's cars obey, drawn: a post on the kerb at the end of every
// signalled lane (AmbientTraffic::Lane::signalled, each junction of three or more roads), its
// head facing the lane's oncoming cars with red, amber and green lamps, the one AmbientTraffic
// shows that lane lit (over-bright, no shadow) and the others dim. AmbientTraffic is the one
// source of the signals' state; this only draws it. Posts inside a keep-clear zone (a level's
// pick-up or drop, whose lanes carry no cars) are left out.
//
// Two mesh batches on child objects: the posts, made once; the heads, made again whenever a
// light they show changes. Both are made only when first drawn, so headless nothing is built
// and a frame costs one check.
#pragma once

#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/graphics/MeshBatch.h"
#include "game/gameplay/AmbientGeometry.h"
#include "game/gameplay/AmbientTraffic.h"

namespace game {

// One signal head: where its post stands and what it shows.
struct SignalHead {
    int lane = -1;               // the lane it faces
    engine::Vec3 foot{};         // the post's foot, on the road's surface height
    engine::Vec3 facing{};       // unit, from the head towards the oncoming cars
};

// A head for every signalled lane of `traffic`, its post `kerbGap` metres past the road's edge on
// the lane's right, beside the lane's stop line; none inside `keepClear` grown by `margin`.
std::vector<SignalHead> PlaceSignalHeads(const AmbientTraffic& traffic, std::span<const AmbientBox> keepClear, float margin,
                                         float kerbGap = 0.45f);

// The posts' pieces (pole, housing, backboard and hoods) and the heads' (three lamps each, in the order red,
// amber, green, the one `traffic` shows lit).
std::vector<engine::MeshBatch::Piece> SignalPostPieces(std::span<const SignalHead> heads);
std::vector<engine::MeshBatch::Piece> SignalLampPieces(std::span<const SignalHead> heads, const AmbientTraffic& traffic);
// Whether a lamp piece from SignalLampPieces is the lit one.
bool SignalLampLit(const engine::MeshBatch::Piece& lamp);

class TrafficSignals : public engine::Component {
public:
    // Set before the component starts.
    const AmbientTraffic* traffic = nullptr;  // outlives this (the life's, on the same object)
    std::vector<AmbientBox> keepClear;
    float margin = 1.5f;
    engine::Handle<engine::MeshBatch> posts, lamps;

    void Update() override;

private:
    std::vector<SignalHead> heads_;
    std::vector<AmbientTraffic::Light> shown_;  // per head, as its lamps were last made
    bool placed_ = false;
};

}  // namespace game
