#include "game/gameplay/AmbientCrossers.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;

namespace {

constexpr float kRadToDeg = 57.2957795f;
constexpr float kKerbStep = 0.7f;      // m past the road's edge a crosser waits
constexpr float kLineOffset = 0.6f;    // m right of the crossing's middle a crosser passes the middle at
constexpr float kMovingSpeed = 0.5f;   // m/s: a car faster than this near the crossing keeps people back
constexpr float kCarReach = 12;        // m past the crossing's half length a moving car counts
constexpr float kCarHalfLength = 2.5f;  // m, a car's half length and a little
constexpr float kSpareSeconds = 1;     // s of red left over when a crossing is done

Vec3 RightOf(Vec3 d) { return {d.z, 0, -d.x}; }

}  // namespace

void AmbientCrossers::Build(const StreetLayout& layout, const AmbientTraffic& traffic, const AmbientPeopleRules& rules, int count,
                            std::span<const AmbientBox> keepClear, float margin, std::uint64_t seed) {
    rules_ = rules;
    crossings_.clear();
    state_.clear();
    people_.clear();
    std::vector<char> signalled;
    for (const AmbientTraffic::Lane& lane : traffic.lanes()) {
        if (lane.toNode >= static_cast<int>(signalled.size())) signalled.resize(static_cast<std::size_t>(lane.toNode) + 1, 0);
        if (lane.signalled && lane.open) signalled[static_cast<std::size_t>(lane.toNode)] = 1;
    }
    for (const JunctionEnd& j : layout.junctionEnds) {
        if (j.node >= static_cast<int>(signalled.size()) || !signalled[static_cast<std::size_t>(j.node)]) continue;
        if (std::fabs(j.crossing.centre.y) > 0.01f) continue;  // on the ground only
        Crossing c;
        c.centre = j.crossing.centre;
        c.along = j.crossing.along;
        c.node = j.node;
        c.axis = std::fabs(c.along.x) >= std::fabs(c.along.z) ? 0 : 1;
        for (std::size_t l = 0; l < traffic.lanes().size(); ++l)
            if (traffic.lanes()[l].segment == j.segment && traffic.lanes()[l].fromNode == j.node) c.leaving = static_cast<int>(l);
        const float reach = j.crossing.width / 2 + kKerbStep;
        c.length = 2 * reach;
        for (int side = 0; side < 2; ++side)
            c.kerb[side] = c.centre + j.crossing.across() * (side == 0 ? -reach : reach) + Vec3{0, rules.pavementHeight, 0};
        bool clear = true;
        for (const AmbientBox& z : keepClear) clear = clear && !z.Contains({c.centre.x, z.centre.y, c.centre.z}, margin + reach);
        if (clear) crossings_.push_back(c);
    }
    // Two a crossing (one at each kerb), the crossings in an order shuffled by the seed.
    std::vector<int> order(crossings_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[AmbientHash(seed, 301, i) % i]);
    const std::size_t n = std::min(order.size() * 2, static_cast<std::size_t>(std::max(count, 0)));
    const std::size_t models = std::max<std::size_t>(rules.models.size(), 1);
    state_.resize(n);
    people_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        state_[i].crossing = order[i / 2];
        state_[i].side = static_cast<int>(i % 2);
        AmbientPedestrians::Person& p = people_[i];
        p.model = static_cast<int>(AmbientHash(seed, 302, i) % models);
        const std::size_t tints = static_cast<std::size_t>(p.model) < rules.models.size()
                                      ? rules.models[static_cast<std::size_t>(p.model)].colors.size()
                                      : 0;
        p.tint = tints ? static_cast<int>(AmbientHash(seed, 303, i) % tints) : -1;
        p.clipTime = AmbientUnit(seed, 304, i);
        p.waiting = true;
        Place(i);
        p.lastPosition = p.position;
        p.lastYawDegrees = p.yawDegrees;
        p.lastClipTime = p.clipTime;
    }
}

bool AmbientCrossers::Open(const Crossing& c, const AmbientTraffic& traffic) const {
    if (traffic.RedSecondsLeft(c.node, c.axis) < c.length / std::max(rules_.crossingSpeed, 0.1f) + kSpareSeconds) return false;
    const float reach = c.length / 2 + kCarReach;
    const Vec3 across = RightOf(c.along);
    for (const AmbientTraffic::Car& car : traffic.cars()) {
        const Vec3 d = car.position - c.centre;
        if (car.lane == c.leaving && car.s < kCarHalfLength) return false;  // turning out across it
        if (car.speed > kMovingSpeed && d.x * d.x + d.z * d.z < reach * reach) return false;
        // A car standing on or at the edge of the crossing (a queue through the junction).
        if (std::fabs(d.Dot(c.along)) < rules_.crossingDepth / 2 + kCarHalfLength + 0.5f && std::fabs(d.Dot(across)) < c.length / 2 + 1)
            return false;
    }
    return true;
}

void AmbientCrossers::Place(std::size_t i) {
    const State& s = state_[i];
    const Crossing& c = crossings_[static_cast<std::size_t>(s.crossing)];
    const Vec3 from = c.kerb[s.side], to = c.kerb[1 - s.side];
    const Vec3 way = (to - from) * (1 / std::max(c.length, 1e-3f));
    AmbientPedestrians::Person& p = people_[i];
    // Out to the right of the middle and back in: the two from either kerb pass each other.
    p.position = from + (to - from) * s.t + RightOf(way) * (kLineOffset * std::sin(3.14159265f * s.t));
    p.yawDegrees = std::atan2(way.x, way.z) * kRadToDeg;
}

void AmbientCrossers::Step(float seconds, AmbientTraffic& traffic) {
    if (!(seconds > 0)) return;
    inUse_.assign(crossings_.size(), 0);
    // Each crossing's rule once a step; those waiting on it all go together.
    int lastCrossing = -1;
    bool open = false;
    for (std::size_t i = 0; i < people_.size(); ++i) {
        State& s = state_[i];
        AmbientPedestrians::Person& p = people_[i];
        p.lastPosition = p.position;
        p.lastYawDegrees = p.yawDegrees;
        p.lastClipTime = p.clipTime;
        const Crossing& c = crossings_[static_cast<std::size_t>(s.crossing)];
        if (s.t == 0) {
            if (s.crossing != lastCrossing) open = Open(c, traffic), lastCrossing = s.crossing;
            if (!open) {
                p.waiting = true;
                p.speed = 0;
                p.clipTime += seconds;
                continue;
            }
        }
        inUse_[static_cast<std::size_t>(s.crossing)] = 1;
        p.waiting = false;
        p.speed = rules_.crossingSpeed;
        s.t += p.speed * seconds / std::max(c.length, 1e-3f);
        p.clipTime += seconds * p.speed / std::max(rules_.clipSpeed, 0.1f);
        if (p.clipTime > 1000) p.lastClipTime = p.clipTime = std::fmod(p.clipTime, 100.0f);
        if (s.t >= 1) {
            // Over: on the far kerb, facing back, to wait for the next red.
            s.t = 0;
            s.side = 1 - s.side;
        }
        Place(i);
    }
    for (std::size_t k = 0; k < crossings_.size(); ++k) traffic.Hold(crossings_[k].leaving, inUse_[k] != 0);
}

void AmbientCrossers::Obstacles(std::vector<AmbientObstacle>& out) const {
    for (std::size_t i = 0; i < people_.size(); ++i)
        if (OnRoad(i)) out.push_back({people_[i].position, 0.4f});
}

}  // namespace game
