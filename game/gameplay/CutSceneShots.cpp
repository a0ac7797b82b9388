/*
 * Tests cut-scene camera shots geometrically and returns a text line for each figure that is not
 * seen. CheckCutSceneShots turns the town into a list of turned boxes and ellipsoids once per
 * level, then takes the first and last camera key of both cut scenes. For each figure shown at
 * that key's time, SightProblem projects its base and top into the camera's view and then casts a
 * segment to its middle through Blocks. Nothing is kept between calls, and the track pointers
 * point into the caller's data.
 */
#include "game/gameplay/CutSceneShots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace game {
namespace {

using engine::Quat;
using engine::Vec3;

constexpr float kDegrees = 57.29578f;
// How far short of a figure's middle the sight line stops: the figure's own surface (or what
// it stands on or leans against) is no obstacle.
constexpr float kFigureClearance = 0.5f;
// A figure this close to the edge of the picture counts as outside it.
constexpr float kViewMargin = 0.92f;
constexpr float kVehicleHeight = 1.8f;

// Rounds to one decimal, and %g drops a trailing zero: 12.34 gives "12.3" and 12.0 gives "12".
std::string Number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", std::round(v * 10) / 10);
    return buf;
}

// A track without keys counts as absent, so callers may use front() and back() on the result
// unchecked.
const CutSceneTrack* TrackOf(const CutSceneData& data, const char* target) {
    for (const CutSceneTrack& t : data.tracks)
        if (t.target == target && !t.keys.empty()) return &t;
    return nullptr;
}

// Linear interpolation between the two keys around `time`, held at the first and last position
// outside them. Needs at least one key, and keys in time order. Keys at 1 s (x = 0) and 3 s (x =
// 4) give x = 2 at 2 s. At a time two keys share, the earlier entry is returned.
Vec3 KeyedPosition(const CutSceneTrack& track, float time) {
    const auto& k = track.keys;
    if (time <= k.front().time) return k.front().position;
    for (std::size_t i = 1; i < k.size(); ++i)
        if (time <= k[i].time) {
            const float span = k[i].time - k[i - 1].time;
            const float u = span > 0 ? (time - k[i - 1].time) / span : 1;
            return k[i - 1].position + (k[i].position - k[i - 1].position) * u;
        }
    return k.back().position;
}

// Both ends are inclusive with a small tolerance, so a key placed exactly where an activation
// starts or ends is not lost to float rounding.
bool Shown(const CutSceneData& data, const std::string& object, float time) {
    for (const CutSceneActivation& a : data.activations)
        if (a.object == object && a.start <= time + 1e-4f && time <= a.end + 1e-4f) return true;
    return false;
}

// Something the camera cannot see through: a box or an ellipsoid of half-extents `half` about
// `centre`, turned by `turn`.
struct Obstacle {
    std::string name;
    bool ellipsoid = false;
    Vec3 centre, half;
    Quat turn;
};

std::vector<Obstacle> ObstaclesOf(const TownData& town, int levelNumber) {
    std::vector<Obstacle> out;
    // A building's position is the middle of its base, so the centre is raised by half the height:
    // base at y = 0 and height 6 give a centre at y = 3.
    for (const BoxVolume& b : town.buildings)
        out.push_back({"building \"" + b.name + "\"", false, b.position + Vec3{0, b.size.y / 2, 0}, b.size * 0.5f, Quat{}});
    for (const Prop& p : town.props) {
        // An empty level list means the prop stands in every level.
        const bool here = p.levels.empty() || std::find(p.levels.begin(), p.levels.end(), levelNumber) != p.levels.end();
        if (!here) continue;
        const Quat turn = p.pose.Rotation();
        for (const RenderPart& part : p.render.parts) {
            const std::string name = "prop \"" + p.name + "\"" + (part.name.empty() ? "" : " (" + part.name + ")");
            // The part's offset lies in the prop's own axes, so the prop's turn is applied to it,
            // and the part's own turn comes before the prop's. Shapes other than spheres are
            // tested as their full box.
            out.push_back({name, part.shape == ShapeKind::Sphere, p.pose.position + turn * part.offset, part.size * 0.5f,
                           turn * Quat::Euler(part.rotation.x, part.rotation.y, part.rotation.z)});
        }
    }
    return out;
}

// Whether the segment from `from` along `way` (t in 0..1) meets the obstacle.
bool Blocks(const Obstacle& o, Vec3 from, Vec3 way) {
    // Moving the segment into the obstacle's own axes lets the tests below ignore its turn. Both
    // vectors must be turned alike for t to keep its meaning.
    const Vec3 p = o.turn.Inverse() * (from - o.centre), d = o.turn.Inverse() * way;
    if (o.ellipsoid) {
        const Vec3 r = o.half;
        if (r.x <= 0 || r.y <= 0 || r.z <= 0) return false;
        // Dividing by the half-extents makes the ellipsoid a unit sphere and leaves t unchanged.
        // What remains is the quadratic A·t² + B·t + C = 0.
        const Vec3 q{p.x / r.x, p.y / r.y, p.z / r.z};
        const Vec3 e{d.x / r.x, d.y / r.y, d.z / r.z};
        const float A = e.Dot(e), B = 2 * q.Dot(e), C = q.Dot(q) - 1;
        if (C <= 0) return true;  // starts inside
        const float disc = B * B - 4 * A * C;
        if (A <= 0 || disc < 0) return false;
        // The smaller root is where the segment enters. With half-extents of 1, a start at z = -5
        // and a way of 10 along z: A = 100, B = -100, C = 24, disc = 400, so t = 0.4, which is z =
        // -1.
        const float t = (-B - std::sqrt(disc)) / (2 * A);
        return t >= 0 && t <= 1;
    }
    // t0..t1 is the part of the segment inside the slabs tested so far; once it is empty the box
    // is missed. A start inside the box leaves t0 at 0 and counts as blocked.
    float t0 = 0, t1 = 1;
    const float ps[3] = {p.x, p.y, p.z}, ds[3] = {d.x, d.y, d.z}, hs[3] = {o.half.x, o.half.y, o.half.z};
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to this pair of faces would divide by about zero. It either lies
        // between them throughout or misses the box.
        if (std::fabs(ds[i]) < 1e-9f) {
            if (std::fabs(ps[i]) > hs[i]) return false;
            continue;
        }
        float ta = (-hs[i] - ps[i]) / ds[i], tb = (hs[i] - ps[i]) / ds[i];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    return true;
}

// Why the camera at `eye`, turned by `euler`, does not show a figure standing from `feet` to
// `feet + height` whole, with nothing in front of its middle; empty when it does.
std::string SightProblem(const std::vector<Obstacle>& obstacles, Vec3 eye, Vec3 euler, Vec3 feet, float height) {
    const Quat toCamera = Quat::Euler(euler.x, euler.y, euler.z).Inverse();
    // Half the picture's height at depth 1, less the margin: tan 30° × 0.92 ≈ 0.531. At 10 m depth
    // a point may be about 5.3 m up or down and 9.4 m to either side.
    const float tanHalf = std::tan(kShotVerticalFovDegrees / 2 / kDegrees) * kViewMargin;
    // Only the base and top of the figure's upright axis are projected; its width is not
    // considered. The first problem found is returned, so the framing is reported ahead of any
    // obstacle.
    for (float up : {0.0f, height}) {
        const Vec3 local = toCamera * (feet + Vec3{0, up, 0} - eye);
        // Must come before the edge test, which compares against local.z and makes sense only for
        // a point in front of the camera.
        if (local.z <= 0.1f) return "behind the camera";
        if (std::fabs(local.y) > local.z * tanHalf || std::fabs(local.x) > local.z * tanHalf * kShotAspect)
            return std::string("partly outside the picture (its ") + (up > 0 ? "top" : "base") + " at " +
                   Number(std::atan2(local.x, local.z) * kDegrees) + " degrees across, " +
                   Number(std::atan2(local.y, local.z) * kDegrees) + " degrees up)";
    }
    const Vec3 target = feet + Vec3{0, height / 2, 0};
    const Vec3 way = target - eye;
    const float length = way.Length();
    // An eye this close leaves no segment to test, and the division below would fail at length 0.
    if (length <= kFigureClearance) return {};
    // Shortens the segment by the clearance: at length 10 it is scaled by 0.95 and ends 0.5 m
    // before the middle.
    const Vec3 d = way * ((length - kFigureClearance) / length);
    for (const Obstacle& o : obstacles)
        if (Blocks(o, eye, d)) return "hidden behind " + o.name;
    return {};
}

}  // namespace

// Uses only the track's first and last positions, with height ignored for the direction. An actor
// going from (0, 0, 0) to (10, 0, 0) gives way (1, 0, 0), so the vehicle stands at (-3.5, 0, 0)
// with a yaw of 90 degrees. With fewer than two keys the drop point's pose is returned.
Pose ParkedCutSceneVehicle(const LevelData& level, const CutSceneData& data) {
    Pose parked = level.dropPoint.pose;
    const CutSceneTrack* actor = TrackOf(data, "actor");
    if (actor && actor->keys.size() >= 2) {
        const Vec3 from = actor->keys.front().position, to = actor->keys.back().position;
        Vec3 way{to.x - from.x, 0, to.z - from.z};
        const float len = way.Length();
        if (len > 1e-3f) way = way * (1 / len);
        parked.position = from - way * kParkedBehindActor;
        parked.rotation = {0, std::atan2(way.x, way.z) * kDegrees, 0};
    }
    return parked;
}

std::vector<std::string> CheckCutSceneShots(const TownData& town, const LevelData& level) {
    std::vector<std::string> out;
    if (!level.usable) return out;
    const std::vector<Obstacle> obstacles = ObstaclesOf(town, level.number);
    const std::pair<const char*, const CutSceneData*> scenes[] = {{"firstCutScene", &level.firstCutScene},
                                                                  {"lastCutScene", &level.lastCutScene}};
    for (const auto& scene : scenes) {
        const char* const key = scene.first;  // a plain name: lambdas below capture it
        const CutSceneData* const data = scene.second;
        const CutSceneTrack* camera = TrackOf(*data, "camera");
        if (!camera) continue;
        const CutSceneTrack* actor = TrackOf(*data, "actor");
        // One activation of the bomb anywhere in the cut scene makes it the figure to check in
        // both shots, in place of the person.
        const bool bomb = std::any_of(data->activations.begin(), data->activations.end(),
                                      [](const CutSceneActivation& a) { return a.object == "pickUpBomb"; });
        const std::size_t last = camera->keys.size() - 1;
        for (std::size_t k : {std::size_t{0}, last}) {
            const CutSceneKey& shot = camera->keys[k];
            auto report = [&](const std::string& figure, Vec3 feet, float height) {
                const std::string p = SightProblem(obstacles, shot.position, shot.rotation, feet, height);
                if (p.empty()) return;
                out.push_back(std::string("Content levels.json: level ") + std::to_string(level.number) + ": " + key +
                              ".camera.keys[" + std::to_string(k) + "]: " + figure + " " + p);
            };
            if (Shown(*data, bomb ? "pickUpBomb" : "pickUpPerson", shot.time))
                report(bomb ? "the bomb" : "the actor",
                       actor ? KeyedPosition(*actor, shot.time) : level.pickUp.pose.position, level.pickUp.size.y);
            // Asks the same function that gives the parking place, so the check follows any change
            // to it.
            if (Shown(*data, "vehicle", shot.time))
                report("the vehicle", ParkedCutSceneVehicle(level, *data).position, kVehicleHeight);
            // With a single key, first and last are the same shot; without this it would be
            // reported twice.
            if (last == 0) break;
        }
    }
    return out;
}

}  // namespace game
