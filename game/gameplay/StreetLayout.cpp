#include "game/gameplay/StreetLayout.h"

#include <algorithm>
#include <cmath>

namespace game {
namespace {

using engine::Vec3;

float Dot2(Vec3 a, Vec3 b) { return a.x * b.x + a.z * b.z; }

bool ValidNode(const RoadNetwork& roads, int node) {
    return node >= 0 && static_cast<std::size_t>(node) < roads.nodes.size();
}

// The unit direction of segment `s` leaving `node` (one of its ends), and its length.
Vec3 Leaving(const RoadNetwork& roads, const RoadSegment& s, int node, float& length) {
    const int other = s.from == node ? s.to : s.from;
    const Vec3 a = roads.nodes[static_cast<std::size_t>(node)].position;
    const Vec3 b = roads.nodes[static_cast<std::size_t>(other)].position;
    const Vec3 d{b.x - a.x, 0, b.z - a.z};
    length = std::sqrt(Dot2(d, d));
    return length > 0 ? Vec3{d.x / length, 0, d.z / length} : Vec3{0, 0, 1};
}

// The half width of the widest segment at `node` that crosses `dir` (not parallel to it): how far
// from the node a road leaving along `dir` is clear of the junction. With `side` given (not
// zero), only the segments leaving towards that side count.
float CrossingHalfWidth(const RoadNetwork& roads, int node, Vec3 dir, Vec3 side = {}) {
    float half = 0;
    for (const RoadSegment& o : roads.segments) {
        if ((o.from != node && o.to != node) || !ValidNode(roads, o.from) || !ValidNode(roads, o.to)) continue;
        float length = 0;
        const Vec3 od = Leaving(roads, o, node, length);
        const bool towards = Dot2(side, side) == 0 || Dot2(od, side) > 0.3f;
        if (length > 0 && std::fabs(Dot2(od, dir)) < 0.7f && towards) half = std::max(half, o.width / 2);
    }
    return half;
}

int Degree(const RoadNetwork& roads, int node) {
    int n = 0;
    for (const RoadSegment& s : roads.segments) n += (s.from == node) + (s.to == node);
    return n;
}

bool OnGround(const RoadNetwork& roads, const RoadSegment& s) {
    return std::fabs(RoadEndHeight(roads, s, s.from)) < 1e-3f && std::fabs(RoadEndHeight(roads, s, s.to)) < 1e-3f;
}

}  // namespace

bool StreetRect::Contains(Vec3 p, float margin) const {
    const Vec3 d{p.x - centre.x, 0, p.z - centre.z};
    return std::fabs(Dot2(d, along)) <= length / 2 + margin && std::fabs(Dot2(d, across())) <= width / 2 + margin;
}

StreetLayout LayOutStreets(const RoadNetwork& roads, float pavementWidth, float crossingDepth) {
    StreetLayout out;
    for (std::size_t i = 0; i < roads.segments.size(); ++i) {
        const RoadSegment& s = roads.segments[i];
        if (!ValidNode(roads, s.from) || !ValidNode(roads, s.to) || s.from == s.to) continue;
        float length = 0;
        const Vec3 dir = Leaving(roads, s, s.from, length);
        if (length <= 0) continue;
        Carriageway c;
        c.segment = static_cast<int>(i);
        c.fromHeight = RoadEndHeight(roads, s, s.from);
        c.toHeight = RoadEndHeight(roads, s, s.to);
        const Vec3 a = roads.nodes[static_cast<std::size_t>(s.from)].position;
        const Vec3 b = roads.nodes[static_cast<std::size_t>(s.to)].position;
        c.from = {a.x, c.fromHeight, a.z};
        c.to = {b.x, c.toHeight, b.z};
        const float pastFrom = ReachesPastEnd(roads, i, s.from) ? s.width / 2 : 0;
        const float pastTo = ReachesPastEnd(roads, i, s.to) ? s.width / 2 : 0;
        const float middle = (length + pastTo - pastFrom) / 2;
        c.rect.along = dir;
        c.rect.length = length + pastFrom + pastTo;
        c.rect.width = s.width;
        c.rect.centre = c.from + dir * middle + Vec3{0, (c.toHeight - c.fromHeight) * middle / length, 0};
        out.carriageways.push_back(c);

        // Crossings at the junction ends; pavements beside the whole level run, stopping short
        // of the crossing roads' pavements at junctions.
        float trim[2] = {0, 0};
        for (int end = 0; end < 2; ++end) {
            const int node = end == 0 ? s.from : s.to;
            const Vec3 away = end == 0 ? dir : dir * -1.0f;
            const float cross = CrossingHalfWidth(roads, node, away);
            if (cross > 0) trim[end] = cross + pavementWidth;
            if (Degree(roads, node) >= 3 && cross > 0) {
                JunctionEnd j;
                j.segment = c.segment;
                j.node = node;
                j.crossing.along = away;
                j.crossing.length = crossingDepth;
                j.crossing.width = s.width;
                const Vec3 n = end == 0 ? c.from : c.to;
                j.crossing.centre = n + away * (cross + pavementWidth / 2);
                if (cross + pavementWidth / 2 + crossingDepth / 2 < length / 2) out.junctionEnds.push_back(j);
            }
        }
        if (!OnGround(roads, s)) continue;
        // A dead end's pavement closes across the road's end.
        for (int end = 0; end < 2; ++end) {
            const int node = end == 0 ? s.from : s.to;
            if (Degree(roads, node) != 1) continue;
            const Vec3 away = end == 0 ? dir : dir * -1.0f;
            StreetRect cap;
            cap.along = away;
            cap.length = pavementWidth;
            cap.width = s.width;
            cap.centre = (end == 0 ? c.from : c.to) - away * (pavementWidth / 2);
            out.corners.push_back(cap);
        }
        for (float side : {-1.0f, 1.0f}) {
            // A side no road leaves towards at an end (the straight side of a T, the outside of a
            // bend) runs on to the node, meeting the next segment's pavement there.
            float cut[2];
            for (int end = 0; end < 2; ++end) {
                const int node = end == 0 ? s.from : s.to;
                const Vec3 away = end == 0 ? dir : dir * -1.0f;
                const Vec3 towards = c.rect.across() * side;
                if (CrossingHalfWidth(roads, node, away, towards) > 0) {
                    cut[end] = trim[end];
                } else {
                    // On past the node to the crossing road's far edge, unless a road runs straight on.
                    bool straightOn = false;
                    for (const RoadSegment& o : roads.segments) {
                        if (&o == &s || (o.from != node && o.to != node) || !ValidNode(roads, o.from) || !ValidNode(roads, o.to)) continue;
                        float l = 0;
                        straightOn = straightOn || (Dot2(Leaving(roads, o, node, l), away) < -0.7f && l > 0);
                    }
                    cut[end] = straightOn ? 0 : -CrossingHalfWidth(roads, node, away, towards * -1.0f);
                }
                if (Degree(roads, node) == 1) cut[end] = -pavementWidth;  // round the end of a dead end
            }
            const float run = length - cut[0] - cut[1];
            if (run <= 0) continue;
            StreetRect p;
            p.along = dir * -side;  // across() then points back to the road
            p.length = run;
            p.width = pavementWidth;
            p.centre = c.from + dir * (cut[0] + run / 2) + c.rect.across() * (side * (s.width + pavementWidth) / 2);
            out.pavements.push_back(p);
        }
    }
    // Corner squares: between each pair of crossing (not parallel) ground-level segments at a node.
    for (std::size_t n = 0; n < roads.nodes.size(); ++n) {
        const int node = static_cast<int>(n);
        struct Leg {
            Vec3 direction;
            float half;
            bool ground;
        };
        std::vector<Leg> legs;
        for (const RoadSegment& s : roads.segments) {
            if ((s.from != node && s.to != node) || !ValidNode(roads, s.from) || !ValidNode(roads, s.to)) continue;
            float length = 0;
            const Vec3 d = Leaving(roads, s, node, length);
            if (length > 0) legs.push_back({d, s.width / 2, OnGround(roads, s)});
        }
        const Vec3 at = roads.nodes[n].position;
        std::vector<Vec3> placed;
        for (std::size_t i = 0; i < legs.size(); ++i)
            for (std::size_t k = i + 1; k < legs.size(); ++k) {
                const auto& [da, ha, groundA] = legs[i];
                const auto& [db, hb, groundB] = legs[k];
                // A ramp's corner with a ground road still closes that road's pavement.
                if (std::fabs(Dot2(da, db)) >= 0.7f || !(groundA || groundB)) continue;
                // Inside the angle; and, where only these two meet (a bend), outside it too.
                for (float sign : {1.0f, -1.0f}) {
                    if (sign < 0 && legs.size() != 2) continue;
                    StreetRect corner;
                    corner.along = da;
                    corner.length = pavementWidth;
                    corner.width = pavementWidth;
                    corner.centre = Vec3{at.x, 0, at.z} + (da * (hb + pavementWidth / 2) + db * (ha + pavementWidth / 2)) * sign;
                    const bool twice = std::any_of(placed.begin(), placed.end(), [&](Vec3 p) {
                        return std::fabs(p.x - corner.centre.x) < 0.01f && std::fabs(p.z - corner.centre.z) < 0.01f;
                    });
                    if (twice) continue;
                    placed.push_back(corner.centre);
                    out.corners.push_back(corner);
                }
            }
    }
    return out;
}

}  // namespace game
