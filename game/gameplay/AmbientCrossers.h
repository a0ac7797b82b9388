// The town's people crossing the roads: a few stand at the kerb beside each chosen zebra crossing
// (StreetLayout's junction ends at signalled junctions) and cross it, to and fro, keeping to
// their right, by one simple rule: they step off only while the cars' signal for that road at
// that junction is red with time enough left to cross, and no car moves near the crossing; the
// cars turning across it wait at their line while anyone is on it (AmbientTraffic::Hold) and give
// way to whoever is in their way (Obstacles). Kinematic, deterministic from the seed, drawn
// with the pedestrians (as AmbientPedestrians::Person), nobody near a keep-clear zone.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "game/gameplay/AmbientContent.h"
#include "game/gameplay/AmbientGeometry.h"
#include "game/gameplay/AmbientPedestrians.h"
#include "game/gameplay/AmbientTraffic.h"
#include "game/gameplay/StreetLayout.h"

namespace game {

class AmbientCrossers {
public:
    struct Crossing {
        engine::Vec3 kerb[2];       // the kerb points either side, at the pavement's top
        engine::Vec3 along{};       // unit, along the road (away from the junction)
        engine::Vec3 centre{};
        float length = 0;           // m, kerb to kerb
        int node = -1, axis = 0;    // the signal the cars on this road obey here
        int leaving = -1;           // the lane out of the junction across it (turning cars)
    };

    // Chooses up to `count` crossers on the crossings of `layout` at `traffic`'s signalled nodes.
    void Build(const StreetLayout& layout, const AmbientTraffic& traffic, const AmbientPeopleRules& rules, int count,
               std::span<const AmbientBox> keepClear, float margin, std::uint64_t seed);
    // Walks them on by `seconds` under `traffic`'s signals and cars, holding the cars that would
    // turn across a crossing in use at their stop lines.
    void Step(float seconds, AmbientTraffic& traffic);
    // Those on the carriageway, for the cars to give way to.
    void Obstacles(std::vector<AmbientObstacle>& out) const;

    const std::vector<AmbientPedestrians::Person>& people() const { return people_; }
    const std::vector<Crossing>& crossings() const { return crossings_; }
    // The crossing person `i` uses, and whether they are off the kerb now.
    int CrossingOf(std::size_t i) const { return state_[i].crossing; }
    bool OnRoad(std::size_t i) const { return state_[i].t > 0 && state_[i].t < 1; }

private:
    struct State {
        int crossing = 0;
        int side = 0;   // the kerb they stand at or set off from
        float t = 0;    // 0 at the kerb, 1 at the far one
        float lane = 0; // m along the crossing's `along` of their line (right of the way they go)
    };
    bool Open(const Crossing& c, const AmbientTraffic& traffic) const;
    std::vector<char> inUse_;  // per crossing, this step
    void Place(std::size_t i);

    AmbientPeopleRules rules_;
    std::vector<Crossing> crossings_;
    std::vector<State> state_;
    std::vector<AmbientPedestrians::Person> people_;
};

}  // namespace game
