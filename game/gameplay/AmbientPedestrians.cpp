#include "game/gameplay/AmbientPedestrians.h"

#include <algorithm>
#include <cmath>

namespace game {

using engine::Vec3;

namespace {

constexpr float kRadToDeg = 57.2957795f;
constexpr float kPi = 3.14159265f;
constexpr float kPersonHalfWidth = 0.4f;  // m either side of a person's line the hero blocks
constexpr float kAsideRate = 1.5f;        // m/s a person steps aside at
constexpr float kTurnRate = 300.0f;       // degrees a second a person turns at
constexpr float kSeeAbove = 2.0f;         // m above or below a person the hero still counts
constexpr float kNearHero = 2.0f;         // m past the hero's radius a person steps aside at

Vec3 RightOf(Vec3 d) { return {d.z, 0, -d.x}; }
float Cross2(Vec3 a, Vec3 b) { return a.x * b.z - a.z * b.x; }
Vec3 Flat(Vec3 v) {
    const float l = std::hypot(v.x, v.z);
    return l > 1e-6f ? Vec3{v.x / l, 0, v.z / l} : Vec3{0, 0, 1};
}
float YawOf(Vec3 d) { return std::atan2(d.x, d.z) * kRadToDeg; }

// One way along a segment, the pavement on its right.
struct HalfEdge {
    int from = -1, to = -1;
    std::size_t segment = 0;
    Vec3 direction{};
    float halfWidth = 0;
    bool deck = false;  // over water: the footway is the deck's edge
};

}  // namespace

void AmbientPedestrians::Build(const RoadNetwork& roads, const AmbientPeopleRules& rules, int count,
                               std::span<const AmbientBox> keepClear, float margin, std::span<const AmbientBox> water,
                               std::uint64_t seed) {
    rules_ = rules;
    points_.clear();
    along_.clear();
    legHeading_.clear();
    legLength_.clear();
    legYaw_.clear();
    paths_.clear();
    people_.clear();
    const std::size_t nodeCount = roads.nodes.size();
    std::vector<HalfEdge> edges;
    for (std::size_t i = 0; i < roads.segments.size(); ++i) {
        const RoadSegment& s = roads.segments[i];
        if (s.from < 0 || s.to < 0 || static_cast<std::size_t>(s.from) >= nodeCount ||
            static_cast<std::size_t>(s.to) >= nodeCount || s.from == s.to)
            continue;
        const Vec3 a = roads.nodes[static_cast<std::size_t>(s.from)].position, b = roads.nodes[static_cast<std::size_t>(s.to)].position;
        if (std::hypot(b.x - a.x, b.z - a.z) < 1) continue;
        const Vec3 dir = Flat(b - a);
        bool deck = s.deckHeight > 0;
        const float reach = s.width / 2 + rules.pavementOffset;
        for (int k = 1; k < 10 && !deck; ++k)
            for (const float side : {-reach, reach}) {
                Vec3 p = a + (b - a) * (static_cast<float>(k) / 10) + RightOf(dir) * side;
                for (const AmbientBox& w : water) {
                    p.y = w.centre.y;  // seen from above
                    if (w.Contains(p)) deck = true;
                }
            }
        edges.push_back({s.from, s.to, i, dir, s.width / 2, deck});
        edges.push_back({s.to, s.from, i, dir * -1.0f, s.width / 2, deck});
    }
    std::vector<std::vector<int>> leaving(nodeCount);
    for (std::size_t e = 0; e < edges.size(); ++e) leaving[static_cast<std::size_t>(edges[e].from)].push_back(static_cast<int>(e));
    // A road that runs straight on through a node of two segments is one road: part of it
    // over water makes all of it keep its footway on the deck (no step in the footway's line
    // near a junction).
    for (bool spread = true; spread;) {
        spread = false;
        for (const std::vector<int>& out : leaving) {
            if (out.size() != 2) continue;
            HalfEdge& a = edges[static_cast<std::size_t>(out[0])];
            HalfEdge& b = edges[static_cast<std::size_t>(out[1])];
            if (a.direction.Dot(b.direction) > -0.98f || a.deck == b.deck) continue;
            for (HalfEdge& e : edges)
                if (e.segment == a.segment || e.segment == b.segment) e.deck = true;
            spread = true;
        }
    }
    // The way on from `e` keeping the block on the right: the sharpest right turn, back the
    // other way only at a dead end.
    auto next = [&](int e) {
        const HalfEdge& in = edges[static_cast<std::size_t>(e)];
        int best = -1;
        float bestAngle = 10;
        for (const int o : leaving[static_cast<std::size_t>(in.to)]) {
            const HalfEdge& out = edges[static_cast<std::size_t>(o)];
            const float angle = out.segment == in.segment ? kPi
                                                          : std::atan2(Cross2(in.direction, out.direction), in.direction.Dot(out.direction));
            if (angle < bestAngle) bestAngle = angle, best = o;
        }
        return best;
    };
    std::vector<char> seen(edges.size(), 0);
    const float heightAbove = rules.pavementHeight;
    // Traces each block once; each gives two paths, the outer one walked round in the traced
    // order, the inner one the other way, so everyone keeps to their right.
    for (std::size_t start = 0; start < edges.size(); ++start) {
        if (seen[start]) continue;
        std::vector<int> loop;
        for (int e = static_cast<int>(start); e >= 0 && !seen[static_cast<std::size_t>(e)]; e = next(e)) {
            seen[static_cast<std::size_t>(e)] = 1;
            loop.push_back(e);
        }
        if (loop.size() < 2) continue;
        // Start where a junction or a corner is, so the path opens on a corner's point.
        auto straightOn = [&](int e) {
            const auto& out = leaving[static_cast<std::size_t>(edges[static_cast<std::size_t>(e)].to)];
            return out.size() == 2 && edges[static_cast<std::size_t>(out[0])].direction.Dot(edges[static_cast<std::size_t>(out[1])].direction) < -0.98f;
        };
        if (const auto at = std::find_if_not(loop.begin(), loop.end(), straightOn); at != loop.end()) std::rotate(loop.begin(), at, loop.end());
        for (const float lineOffset : {rules.pavementWidth / 2, -rules.pavementWidth / 2}) {
            auto offsetOf = [&](const HalfEdge& h) {
                return h.deck ? h.halfWidth - rules.deckInset + lineOffset / 2 : h.halfWidth + rules.pavementOffset + lineOffset;
            };
            auto heightAt = [&](const HalfEdge& h, int node) {
                return RoadEndHeight(roads, roads.segments[h.segment], node) + (h.deck ? 0.0f : heightAbove);
            };
            Path path;
            path.first = static_cast<int>(points_.size());
            std::vector<char> straight;  // per point from path.first: made where the road runs straight on
            for (std::size_t k = 0; k < loop.size(); ++k) {
                const HalfEdge& h1 = edges[static_cast<std::size_t>(loop[k])];
                const HalfEdge& h2 = edges[static_cast<std::size_t>(loop[(k + 1) % loop.size()])];
                Vec3 node = roads.nodes[static_cast<std::size_t>(h1.to)].position;
                const float o1 = offsetOf(h1), o2 = offsetOf(h2);
                Vec3 p1 = node + RightOf(h1.direction) * o1, p2 = node + RightOf(h2.direction) * o2;
                p1.y = heightAt(h1, h1.to);
                p2.y = heightAt(h2, h1.to);
                // Adds a point reached along `along`: the points before it that lie beyond it
                // (a short segment out of a junction) go, so the path never doubles back.
                auto push = [&](Vec3 q, Vec3 along, bool straightOn) {
                    while (static_cast<int>(points_.size()) > path.first && straight.back() && (points_.back() - q).Dot(along) > 0.01f)
                        points_.pop_back(), straight.pop_back();
                    const bool none = static_cast<int>(points_.size()) == path.first;
                    if (!none && straightOn && (q - points_.back()).Dot(along) < -0.01f) return;  // behind a corner
                    if (none || Vec3::Distance(q, points_.back()) > 0.05f) points_.push_back(q), straight.push_back(straightOn);
                };
                const float cross = Cross2(h1.direction, h2.direction);
                const float t = std::fabs(cross) > 0.2f ? Cross2(p2 - p1, h2.direction) / cross : 0.0f;
                if (std::fabs(cross) > 0.2f && std::fabs(t) < 3 * std::max(std::fabs(o1), std::fabs(o2)) + 5) {
                    Vec3 corner = p1 + h1.direction * t;
                    corner.y = std::max(p1.y, p2.y);
                    push(corner, h1.direction, false);
                } else if (h1.direction.Dot(h2.direction) > 0) {
                    // Straight on: a point where the road's height may change, and a step where
                    // the footway's offset does.
                    push(p1, h1.direction, true);
                    push(p2, h2.direction, true);
                } else {  // round a dead end, as far past its end as beside the road
                    push(p1 + h1.direction * std::max(std::fabs(o1) - h1.halfWidth, 0.3f), h1.direction, false);
                    points_.push_back(p2 - h2.direction * std::max(std::fabs(o2) - h2.halfWidth, 0.3f));
                    straight.push_back(false);
                }
            }
            // Round the end: straight-on points beyond the first corner go too.
            const Vec3 lastWay = edges[static_cast<std::size_t>(loop.back())].direction;
            while (static_cast<int>(points_.size()) > path.first + 1 && straight.back() &&
                   (points_.back() - points_[static_cast<std::size_t>(path.first)]).Dot(lastWay) > 0.01f)
                points_.pop_back(), straight.pop_back();
            path.count = static_cast<int>(points_.size()) - path.first;
            if (lineOffset < 0) std::reverse(points_.begin() + path.first, points_.end());
            float length = 0;
            for (int j = 0; j < path.count; ++j) {
                along_.push_back(length);
                const Vec3 a = points_[static_cast<std::size_t>(path.first + j)];
                const Vec3 b = points_[static_cast<std::size_t>(path.first + (j + 1) % path.count)];
                legHeading_.push_back(Flat(b - a));
                legLength_.push_back(Vec3::Distance(a, b));
                legYaw_.push_back(YawOf(b - a));
                for (float d = 0; d < Vec3::Distance(a, b) && path.open; d += 1.0f) {
                    const Vec3 p = a + (b - a) * (d / std::max(Vec3::Distance(a, b), 1e-3f));
                    for (const AmbientBox& z : keepClear)
                        if (z.Contains(p, margin + kPersonHalfWidth)) path.open = false;
                }
                length += Vec3::Distance(a, b);
            }
            path.length = length;
            path.speed = rules.minSpeed + (rules.maxSpeed - rules.minSpeed) * AmbientUnit(seed, 201, paths_.size());
            if (path.length < rules.spacing * 2) path.open = false;
            paths_.push_back(path);
        }
    }

    // Places `spacing` metres apart or more along the open paths, in an order shuffled by the seed.
    std::vector<std::pair<int, float>> slots;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
        const Path& p = paths_[i];
        if (!p.open) continue;
        int k = 0;
        for (float s = AmbientUnit(seed, 202, i) * rules.spacing; s < p.length - rules.spacing * 0.5f; ++k)
            slots.emplace_back(static_cast<int>(i), s), s += rules.spacing * (1 + AmbientUnit(seed, 203 + i, static_cast<std::uint64_t>(k)));
    }
    for (std::size_t i = slots.size(); i > 1; --i) std::swap(slots[i - 1], slots[AmbientHash(seed, 204, i) % i]);
    slots.resize(std::min(slots.size(), static_cast<std::size_t>(std::max(count, 0))));
    std::sort(slots.begin(), slots.end());
    const std::size_t models = std::max<std::size_t>(rules.models.size(), 1);
    people_.resize(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Person& p = people_[i];
        p.path = slots[i].first;
        p.s = slots[i].second;
        p.model = static_cast<int>(AmbientHash(seed, 205, i) % models);
        const std::size_t tints = static_cast<std::size_t>(p.model) < rules.models.size()
                                      ? rules.models[static_cast<std::size_t>(p.model)].colors.size()
                                      : 0;
        p.tint = tints ? static_cast<int>(AmbientHash(seed, 206, i) % tints) : -1;
        p.clipTime = AmbientUnit(seed, 207, i);
        // The next along the same path: the following slot, or round to the path's first.
        if (i + 1 < slots.size() && slots[i + 1].first == p.path) {
            p.ahead = static_cast<int>(i + 1);
        } else {
            std::size_t first = i;
            while (first > 0 && slots[first - 1].first == p.path) --first;
            p.ahead = first != i ? static_cast<int>(first) : -1;
        }
        const Path& path = paths_[static_cast<std::size_t>(p.path)];
        while (p.leg + 1 < path.count && along_[static_cast<std::size_t>(path.first + p.leg + 1)] <= p.s) ++p.leg;
        const Vec3 a = points_[static_cast<std::size_t>(path.first + p.leg)];
        const Vec3 b = points_[static_cast<std::size_t>(path.first + (p.leg + 1) % path.count)];
        p.yawDegrees = YawOf(b - a);
        Place(p, 0);
        p.lastPosition = p.position;
        p.lastYawDegrees = p.yawDegrees;
        p.lastClipTime = p.clipTime;
    }
}

Vec3 AmbientPedestrians::PointOn(int path, float s) const {
    const Path& p = paths_[static_cast<std::size_t>(path)];
    s = std::fmod(std::fmod(s, p.length) + p.length, p.length);
    int leg = 0;
    while (leg + 1 < p.count && along_[static_cast<std::size_t>(p.first + leg + 1)] <= s) ++leg;
    const Vec3 a = points_[static_cast<std::size_t>(p.first + leg)];
    const Vec3 b = points_[static_cast<std::size_t>(p.first + (leg + 1) % p.count)];
    const float from = along_[static_cast<std::size_t>(p.first + leg)];
    const float d = Vec3::Distance(a, b);
    return d > 1e-4f ? a + (b - a) * ((s - from) / d) : a;
}

int AmbientPedestrians::MovingCount() const {
    return static_cast<int>(std::count_if(people_.begin(), people_.end(), [](const Person& p) { return !p.waiting; }));
}

void AmbientPedestrians::Place(Person& p, float seconds) {
    const Path& path = paths_[static_cast<std::size_t>(p.path)];
    if (p.s >= path.length) {
        p.s -= path.length;
        p.leg = 0;
    }
    while (p.leg + 1 < path.count && along_[static_cast<std::size_t>(path.first + p.leg + 1)] <= p.s) ++p.leg;
    const std::size_t at = static_cast<std::size_t>(path.first + p.leg);
    const Vec3 a = points_[at];
    const Vec3 b = points_[static_cast<std::size_t>(path.first + (p.leg + 1) % path.count)];
    const float d = legLength_[at];
    p.position = (d > 1e-4f ? a + (b - a) * ((p.s - along_[at]) / d) : a) + RightOf(legHeading_[at]) * p.aside;
    // Turns at a corner over a moment, not at once.
    const float want = legYaw_[at];
    if (p.yawDegrees == want) return;
    const float turn = std::remainder(want - p.yawDegrees, 360.0f);
    const float step = kTurnRate * seconds;
    p.yawDegrees = seconds > 0 && std::fabs(turn) > step ? std::remainder(p.yawDegrees + std::clamp(turn, -step, step), 360.0f) : want;
}

void AmbientPedestrians::Step(float seconds, std::span<const AmbientObstacle> obstacles) {
    if (!(seconds > 0)) return;
    for (Person& p : people_) {
        p.lastPosition = p.position;
        p.lastYawDegrees = p.yawDegrees;
        p.lastClipTime = p.clipTime;
        const Path& path = paths_[static_cast<std::size_t>(p.path)];
        bool wait = false;
        float asideTarget = 0;
        if (p.ahead >= 0) {
            const Person& next = people_[static_cast<std::size_t>(p.ahead)];
            float gap = next.s - p.s;
            if (gap < 0) gap += path.length;
            wait = gap < rules_.spacing * 0.5f;
        }
        const Vec3 facing = legHeading_[static_cast<std::size_t>(path.first + p.leg)];
        for (const AmbientObstacle& o : obstacles) {
            const Vec3 rel = o.position - p.position;
            if (std::fabs(rel.y) > kSeeAbove) continue;
            const float ahead = rel.x * facing.x + rel.z * facing.z;
            const float side = rel.x * facing.z - rel.z * facing.x;  // > 0: to the person's right
            if (std::hypot(rel.x, rel.z) < o.radius + kNearHero) asideTarget = side > 0 ? -rules_.sideStep : rules_.sideStep;
            if (ahead > 0 && ahead < rules_.waitDistance + o.radius && std::fabs(side) < kPersonHalfWidth + o.radius) wait = true;
        }
        p.waiting = wait;
        p.speed = wait ? 0 : path.speed;
        const float step = kAsideRate * seconds;
        p.aside = std::clamp(asideTarget, p.aside - step, p.aside + step);
        p.s += p.speed * seconds;
        p.clipTime += wait ? seconds : seconds * p.speed / std::max(rules_.clipSpeed, 0.1f);
        if (p.clipTime > 1000) p.lastClipTime = p.clipTime = std::fmod(p.clipTime, 100.0f);
        Place(p, seconds);
    }
}

}  // namespace game
