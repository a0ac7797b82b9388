/*
 * Checks by geometry whether the town and its levels can be played, and measures drives along the
 * roads. Roads are a graph of straight segments seen from above, and buildings and water are
 * upright boxes. The checks only read the content and return text lines, so an empty result means
 * nothing was found. CheckCompletable runs the town check once, then the level and cut-scene
 * checks for each usable level. Segment ends index the node list without a range check, so a town
 * must have valid node indices before it comes here.
 */
#include "game/gameplay/LevelCompletability.h"

#include "engine/json/CheckedJson.h"
#include "game/gameplay/CutSceneShots.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <string>
#include <utility>
#include <vector>

namespace game {
namespace {

using engine::Vec3;

constexpr const char* kTownFile = "town.json";
constexpr const char* kLevelsFile = "levels.json";
// In metres, measured flat; a drop point exactly this far from its site still passes.
constexpr float kDropSiteReach = 10.0f;
constexpr float kSwitchSeconds = 2.0f;  // the fade while the player moves into the vehicle

// Metres rounded to the centimetre, for lengths computed in float.
std::string FormatCentimetres(float v) { return engine::FormatJsonNumber(std::round(static_cast<double>(v) * 100) / 100); }

float DistanceXZ(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The nearest point on one road segment, seen from above. The defaults mean that no segment was
// found: an infinite distance and segment -1, which must not be used as an index.
struct Projection {
    float distance = std::numeric_limits<float>::infinity();  // from the segment's centre line
    float t = 0;                                               // 0 at `from`, 1 at `to`
    int segment = -1;
};

// Drops p onto the segment's centre line, ignoring height. For a segment from (0, 0) to (10, 0)
// and p at (4, 3), t is 40 / 100 = 0.4 and the distance 3. For p at (14, 3), t is held at 1 and
// the distance is 5, measured to the end point.
Projection Project(const TownData& town, int s, Vec3 p) {
    const RoadSegment& seg = town.roads.segments[s];
    Vec3 a = town.roads.nodes[seg.from].position, b = town.roads.nodes[seg.to].position;
    float dx = b.x - a.x, dz = b.z - a.z;
    float len2 = dx * dx + dz * dz;
    // A segment of zero length has no direction; t stays 0 and the division is avoided.
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
    Vec3 q{a.x + t * dx, 0, a.z + t * dz};
    return {DistanceXZ(p, q), t, s};
}

// The segment whose carriageway edge is nearest to p (negative distances: on it).
Projection NearestRoad(const TownData& town, Vec3 p, float* edgeDistance = nullptr) {
    Projection best;
    float bestEdge = std::numeric_limits<float>::infinity();
    for (int s = 0; s < static_cast<int>(town.roads.segments.size()); ++s) {
        Projection pr = Project(town, s, p);
        // Compared by edge and not by centre line, so a wide road can win: 5 m from the centre of
        // an 8 m road leaves 1 m, while 4 m from the centre of a 4 m road leaves 2 m.
        float edge = pr.distance - town.roads.segments[s].width / 2;
        // On a tie the earlier segment stays. With no segments the result keeps segment -1, which
        // is why callers test for an empty road list first.
        if (edge < bestEdge) {
            bestEdge = edge;
            best = pr;
        }
    }
    if (edgeDistance) *edgeDistance = bestEdge;
    return best;
}

// Groups the nodes by union-find and returns a representative node for each; two nodes are
// connected by roads exactly when their values are equal. With nodes 0..3 and roads 0-1 and 1-2
// the result is 2, 2, 2, 3.
std::vector<int> RoadComponents(const TownData& town) {
    std::vector<int> parent(town.roads.nodes.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    // Follows parents up to the root and shortens the path on the way, which keeps later lookups
    // quick.
    auto find = [&](int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    for (const RoadSegment& s : town.roads.segments) parent[find(s.from)] = find(s.to);
    // Replaces each parent by its root; without this pass, connected nodes could still hold
    // different values.
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = find(static_cast<int>(i));
    return parent;
}

float SegmentLength(const TownData& town, const RoadSegment& s) {
    return DistanceXZ(town.roads.nodes[s.from].position, town.roads.nodes[s.to].position);
}

// Smallest horizontal gap between a road segment's carriageway and a box (0 when they overlap).
float RoadToBoxGap(const TownData& town, const RoadSegment& s, const BoxVolume& box) {
    Vec3 a = town.roads.nodes[s.from].position, b = town.roads.nodes[s.to].position;
    float len = DistanceXZ(a, b);
    // Sample points are at most 0.5 m apart, so a 10 m road gets 20 steps and 21 points. At least
    // one step is kept so that a segment of zero length does not divide by zero.
    int steps = std::max(1, static_cast<int>(std::ceil(len / 0.5f)));
    float hx = box.size.x / 2, hz = box.size.z / 2;
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        float x = a.x + (b.x - a.x) * t, z = a.z + (b.z - a.z) * t;
        // Per axis, how far the point lies outside the box, and 0 within its extent. Heights play
        // no part, so a raised deck is treated like a road on the ground.
        float dx = std::max(0.0f, std::fabs(x - box.position.x) - hx);
        float dz = std::max(0.0f, std::fabs(z - box.position.z) - hz);
        best = std::min(best, std::hypot(dx, dz));
    }
    // The samples lie on the centre line, so half the width is taken off to measure from the
    // carriageway's edge. Overlap gives 0, the value callers test for.
    return std::max(0.0f, best - s.width / 2);
}

// Returns the first box that holds p, or null. The pointer refers into `boxes` and is valid only
// while that vector is unchanged.
const BoxVolume* InsideAny(const std::vector<BoxVolume>& boxes, Vec3 p) {
    for (const BoxVolume& b : boxes)
        if (b.ContainsStrictly(p)) return &b;
    return nullptr;
}

const WaterVolume* InsideWater(const TownData& town, Vec3 p) {
    for (const WaterVolume& w : town.water)
        if (w.ContainsStrictly(p)) return &w;
    return nullptr;
}

// The bounds are two-dimensional, so their y is compared with the world's z. Points on the border
// count as inside.
bool InBounds(const TownData& town, Vec3 p) {
    return p.x >= town.boundsMin.x && p.x <= town.boundsMax.x && p.z >= town.boundsMin.y && p.z <= town.boundsMax.y;
}

// Why a flying hero cannot be at p, or "".
std::string OpenAirProblem(const TownData& town, Vec3 p) {
    // The tests run in order and only the first reason is given.
    if (!InBounds(town, p)) return "outside the town";
    if (p.y > town.maxFlightHeight) return "above the highest a hero can fly";
    if (const BoxVolume* b = InsideAny(town.buildings, p)) return "inside building \"" + b->name + "\"";
    if (const WaterVolume* w = InsideWater(town, p)) return "in the water of \"" + w->name + "\"";
    return "";
}

// Builds the start of a message, such as `buildings[2] (Barn): `; the part in brackets is dropped
// when the name is empty.
std::string Where(const char* list, size_t i, const std::string& name) {
    return std::string(list) + "[" + std::to_string(i) + "]" + (name.empty() ? "" : " (" + name + ")") + ": ";
}

}  // namespace

// Dijkstra's search over the road nodes, started from both ends of the first point's segment and
// finished through either end of the second's. The stretch between each point and its road is not
// counted.
std::optional<float> RoadDistance(const TownData& town, Vec3 from, Vec3 to) {
    if (town.roads.segments.empty()) return std::nullopt;
    Projection a = NearestRoad(town, from), b = NearestRoad(town, to);
    const RoadSegment& sa = town.roads.segments[a.segment];
    const RoadSegment& sb = town.roads.segments[b.segment];
    // On a shared segment the drive is direct: t 0.2 and 0.7 on 100 m give 50 m. The search below
    // would go by way of an end node and find 90 m.
    if (a.segment == b.segment) return std::fabs(a.t - b.t) * SegmentLength(town, sa);

    const size_t n = town.roads.nodes.size();
    // Each road is entered at both of its nodes, so it can be driven either way.
    std::vector<std::vector<std::pair<int, float>>> adjacent(n);
    for (const RoadSegment& s : town.roads.segments) {
        float len = SegmentLength(town, s);
        adjacent[s.from].push_back({s.to, len});
        adjacent[s.to].push_back({s.from, len});
    }
    std::vector<float> dist(n, std::numeric_limits<float>::infinity());
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    const float lenA = SegmentLength(town, sa);
    // The start lies part way along its road, so each end begins with its own share: at t 0.3 of
    // 100 m, 30 m to `from` and 70 m to `to`. The comparison keeps the smaller share if both ends
    // are the same node.
    for (auto [node, d] : {std::pair{sa.from, a.t * lenA}, std::pair{sa.to, (1 - a.t) * lenA}})
        if (d < dist[node]) {
            dist[node] = d;
            open.push({d, node});
        }
    while (!open.empty()) {
        auto [d, node] = open.top();
        open.pop();
        // A node is pushed again each time its distance improves, and the older entries stay in
        // the queue; they are skipped here.
        if (d > dist[node]) continue;
        for (auto [next, len] : adjacent[node])
            if (d + len < dist[next]) {
                dist[next] = d + len;
                open.push({d + len, next});
            }
    }
    const float lenB = SegmentLength(town, sb);
    // The last stretch is added from either end of the goal's road. If neither end was reached the
    // sum stays infinite, which becomes nullopt.
    float best = std::min(dist[sb.from] + b.t * lenB, dist[sb.to] + (1 - b.t) * lenB);
    if (!std::isfinite(best)) return std::nullopt;
    return best;
}

std::optional<float> EstimateRescueSeconds(const TownData& town, const LevelData& level, float flySpeed,
                                           float driveSpeed) {
    auto drive = RoadDistance(town, level.vehicleStart.position, level.dropPoint.pose.position);
    // Both speeds are divisors below, so zero or negative ones give no estimate, as does a drop
    // point without a road connection.
    if (!drive || flySpeed <= 0 || driveSpeed <= 0) return std::nullopt;
    // The flight is measured in three dimensions, the drive only flat. A 60 m flight at 20 m/s and
    // a 300 m drive at 15 m/s give 3 + 2 + 20 = 25 s.
    float fly = Vec3::Distance(level.heroStart.position, level.pickUp.pose.position);
    return fly / flySpeed + kSwitchSeconds + *drive / driveSpeed;
}

// Gathers all problems without stopping at the first. In a town with no roads the loops over
// segments do nothing, and each water volume is then also reported as out of a vehicle's reach.
std::vector<std::string> CheckTown(const TownData& town) {
    std::vector<std::string> out;
    auto line = [&](const std::string& text) { out.push_back(std::string("Content ") + kTownFile + ": " + text); };
    if (town.roads.segments.empty()) line("roads: no road segments");
    if (town.water.empty()) line("water: no water volume");
    for (size_t i = 0; i < town.respawnPoints.size(); ++i) {
        Vec3 p = town.respawnPoints[i].position;
        // The respawn lifts the player 3 m; the point itself must be clear of water and walls.
        std::string problem = OpenAirProblem(town, p);
        if (!problem.empty()) line(Where("respawnPoints", i, "") + problem);
    }
    for (size_t i = 0; i < town.buildings.size(); ++i)
        for (const RoadSegment& s : town.roads.segments)
            if (RoadToBoxGap(town, s, town.buildings[i]) <= 0) {
                line(Where("buildings", i, town.buildings[i].name) + "stands on the road " +
                     town.roads.nodes[s.from].id + " - " + town.roads.nodes[s.to].id);
                // One line per building is enough, even if it stands on several roads.
                break;
            }
    const RoadNetwork& roads = town.roads;
    for (size_t n = 0; n < roads.nodes.size(); ++n) {
        // Starts as an empty range. A node that no road uses keeps it, and high - low is then
        // negative infinity, so it is not reported.
        float low = std::numeric_limits<float>::infinity(), high = -low;
        for (const RoadSegment& s : roads.segments) {
            if (s.from != static_cast<int>(n) && s.to != static_cast<int>(n)) continue;
            // A raised deck has its deck height at both ends, whatever the node's own height: a 5
            // m deck joined to a ground road at height 0 makes a step of 5 m.
            const float h = RoadEndHeight(roads, s, static_cast<int>(n));
            low = std::min(low, h), high = std::max(high, h);
        }
        if (high - low > kMaxRoadStep)
            line("roads.nodes \"" + roads.nodes[n].id + "\": roads meet at heights " + FormatCentimetres(low) + " and " +
                 FormatCentimetres(high) + " m, a step no car climbs (at most " + engine::FormatJsonNumber(kMaxRoadStep) + " m)");
    }
    for (const RoadSegment& s : roads.segments) {
        const float rise = std::fabs(RoadEndHeight(roads, s, s.from) - RoadEndHeight(roads, s, s.to));
        const float run = SegmentLength(town, s);
        // Compared as a product so that a road of zero length needs no division; with such a road
        // any rise at all is reported.
        if (rise > kMaxRampSlope * run)
            line("roads.segments " + roads.nodes[s.from].id + " - " + roads.nodes[s.to].id + ": climbs " +
                 FormatCentimetres(rise) + " m in " + FormatCentimetres(run) + " m, steeper than a car climbs (1 in " +
                 engine::FormatJsonNumber(1 / kMaxRampSlope) + ")");
    }
    for (size_t i = 0; i < town.water.size(); ++i) {
        const WaterVolume& w = town.water[i];
        bool touches = false;
        // Only level roads near height 0 count, so decks and ramps do not make water reachable.
        // The gap starts at the carriageway's edge: a 6 m wide road whose centre line passes 10 m
        // from the water leaves 7 m, within reach.
        for (const RoadSegment& s : town.roads.segments)
            if (s.deckHeight <= 0 && !IsRamp(roads, s) && RoadEndHeight(roads, s, s.from) <= kMaxRoadStep &&
                RoadToBoxGap(town, s, w) <= kRoadReach)
                touches = true;
        if (!touches)
            line(Where("water", i, w.name) + "no road within " + engine::FormatJsonNumber(kRoadReach) +
                 " m, so no vehicle can drive into it");
        // Open to the sky somewhere: the centre or a corner of its surface is under no building.
        const float top = w.position.y + w.size.y - 0.05f;
        bool open = false;
        // Offsets as fractions of the volume's size from its centre. 0.45 lies just inside a
        // corner: 9 m out of 10 for water 20 m wide. One uncovered probe is enough.
        static constexpr float kProbes[5][2] = {{0, 0}, {-0.45f, -0.45f}, {0.45f, -0.45f}, {-0.45f, 0.45f}, {0.45f, 0.45f}};
        for (const auto& [fx, fz] : kProbes) {
            Vec3 p{w.position.x + fx * w.size.x, top, w.position.z + fz * w.size.z};
            bool covered = false;
            for (const BoxVolume& b : town.buildings)
                if (std::fabs(p.x - b.position.x) < b.size.x / 2 && std::fabs(p.z - b.position.z) < b.size.z / 2 &&
                    b.position.y + b.size.y > top)
                    covered = true;
            if (!covered && InBounds(town, p) && top <= town.maxFlightHeight) open = true;
        }
        if (!open) line(Where("water", i, w.name) + "covered by buildings or out of reach, so no hero can reach it");
    }
    return out;
}

// Reports as many problems as it can in one run. It ends early in two cases only: a level that is
// not usable, and a town without roads, where the drop point and the enemies are then not
// examined.
std::vector<std::string> CheckLevelCompletable(const TownData& town, const LevelData& level) {
    std::vector<std::string> out;
    auto line = [&](std::string_view field, const std::string& text) {
        out.push_back(std::string("Content ") + kLevelsFile + ": level " + std::to_string(level.number) + ": " +
                      std::string(field) + ": " + text);
    };
    if (!level.usable) {
        line("level", "not usable");
        return out;
    }
    // Tested at half height because the pose is at the base, and the strict box test does not
    // count a point level with a building's base as inside it.
    const Vec3 pickCentre = level.pickUp.pose.position + Vec3{0, level.pickUp.size.y / 2, 0};
    if (auto p = OpenAirProblem(town, level.heroStart.position); !p.empty()) line("heroStart", p);
    if (auto p = OpenAirProblem(town, pickCentre); !p.empty()) line("pickUp", p + "; the hero cannot fly there");
    if (level.maxPikAndDrops != 1)
        line("maxPikAndDrops", std::to_string(level.maxPikAndDrops) + ", but a level has one drop point");

    if (town.roads.segments.empty()) {
        line("vehicleStart", "the town has no roads");
        // Has to return here: without segments NearestRoad gives index -1, which is used as an
        // index below.
        return out;
    }
    const std::vector<int> component = RoadComponents(town);
    float edge = 0;
    Projection start = NearestRoad(town, level.vehicleStart.position, &edge);
    const RoadSegment& startSeg = town.roads.segments[start.segment];
    // The centimetre of slack absorbs float rounding. The tests form one chain, so the vehicle
    // start gets at most one line; its height may be from -0.5 m to 2 m above the deck, so up to 7
    // m on a 5 m deck.
    if (edge > 0.01f)
        line("vehicleStart", "not on a road (" + engine::FormatJsonNumber(edge) + " m off the carriageway)");
    else if (level.vehicleStart.position.y < -0.5f || level.vehicleStart.position.y > startSeg.deckHeight + 2)
        line("vehicleStart", "not at the height of the road");
    else if (InsideWater(town, level.vehicleStart.position))
        line("vehicleStart", "in the water");

    const Vec3 drop = level.dropPoint.pose.position;
    bool reached = false;
    for (int s = 0; s < static_cast<int>(town.roads.segments.size()); ++s) {
        const RoadSegment& seg = town.roads.segments[s];
        // Both ends of a segment are in the same group, so comparing the `from` nodes is enough.
        if (component[seg.from] != component[startSeg.from]) continue;
        // Distance is from the centre line, so half the width is added to the reach: 3 + 8 = 11 m
        // for a road 6 m wide.
        if (Project(town, s, drop).distance <= seg.width / 2 + kRoadReach) reached = true;
    }
    if (!reached)
        line("dropPoint", "no road connected to the vehicle start within " + engine::FormatJsonNumber(kRoadReach) + " m");
    if (auto p = OpenAirProblem(town, drop + Vec3{0, level.dropPoint.size.y / 2, 0}); !p.empty()) line("dropPoint", p);
    const DropSite* site = town.FindDropSite(level.dropPoint.site);
    if (!site)
        line("dropPoint.site", "\"" + level.dropPoint.site + "\" is no drop site of town.json");
    else if (DistanceXZ(site->position, drop) > kDropSiteReach)
        line("dropPoint", "more than " + engine::FormatJsonNumber(kDropSiteReach) + " m from its site \"" + site->name + "\"");
    if (level.enemies) {
        const EnemySquadData& squad = *level.enemies;
        for (std::size_t i = 0; i < squad.posts.size(); ++i) {
            const std::string field = "enemies.posts[" + std::to_string(i) + "]";
            const Vec3 post = squad.posts[i].position;
            // Raised 0.9 m so that a post standing level with a building's base is still found to
            // be inside it.
            if (auto p = OpenAirProblem(town, post + Vec3{0, 0.9f, 0}); !p.empty()) line(field, p);
            else if (post.y < -0.5f || post.y > 0.5f) line(field, "not on the ground");
            // The enemy can strike from the edge of its sight plus its reach: with 15 m and 1.5 m,
            // a post 16.5 m from the start is still too near.
            if (DistanceXZ(post, level.heroStart.position) <= squad.sightRange + squad.reach)
                line(field, "sees the hero start; the hero is hit before it moves");
        }
        // Every enemy punching at once must leave the hero kMinSurvivalSeconds to get past.
        const float perSecond = static_cast<float>(squad.posts.size()) * squad.damage / squad.attackInterval;
        if (perSecond * kMinSurvivalSeconds >= kHeroHitPoints)
            line("enemies", "the squad takes the hero's " + engine::FormatJsonNumber(kHeroHitPoints) + " hit points in under " +
                                engine::FormatJsonNumber(kMinSurvivalSeconds) + " s");
    }
    return out;
}

// Lines come in a fixed order: the town's, then level by level, completability before cut scenes.
// All are kept, whereas the check at load shortens them to one line per level.
std::vector<std::string> CheckCompletable(const GameContent& content) {
    std::vector<std::string> out = CheckTown(content.town);
    for (const LevelData& level : content.levels) {
        if (!level.usable) continue;  // already reported when it was loaded
        auto lines = CheckLevelCompletable(content.town, level);
        out.insert(out.end(), lines.begin(), lines.end());
        lines = CheckCutSceneShots(content.town, level);
        out.insert(out.end(), lines.begin(), lines.end());
    }
    return out;
}

}  // namespace game
