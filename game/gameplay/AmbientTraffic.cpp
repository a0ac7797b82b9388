#include "game/gameplay/AmbientTraffic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

using engine::Vec3;

namespace {

constexpr float kRadToDeg = 57.2957795f;
constexpr float kMovingSpeed = 0.5f;   // m/s: faster than this a car counts as moving
constexpr float kLaneHalfWidth = 1.2f; // m either side of a lane's middle a car fills
constexpr float kSeeAbove = 2.5f;      // m above or below a car its give-way still looks

// Right of a heading seen from above (+Y up, +Z forwards, +X right).
Vec3 RightOf(Vec3 d) { return {d.z, 0, -d.x}; }

float Cross2(Vec3 a, Vec3 b) { return a.x * b.z - a.z * b.x; }

Vec3 Flat(Vec3 v) {
    const float l = std::hypot(v.x, v.z);
    return l > 1e-6f ? Vec3{v.x / l, 0, v.z / l} : Vec3{0, 0, 1};
}

// The middle control point of the turn from `a`'s end into `b`'s start.
Vec3 TurnControl(const AmbientTraffic::Lane& a, const AmbientTraffic::Lane& b) {
    const Vec3 p0 = a.end, p2 = b.start;
    const float cross = Cross2(a.direction, b.direction);
    if (std::fabs(cross) > 0.3f) {
        // Where the two lanes' lines meet.
        const Vec3 d = p2 - p0;
        const float t = Cross2(d, b.direction) / cross;
        Vec3 c = p0 + a.direction * t;
        c.y = (p0.y + p2.y) / 2;
        return c;
    }
    Vec3 mid = (p0 + p2) * 0.5f;
    if (a.direction.Dot(b.direction) < 0) mid += a.direction * (Vec3::Distance(p0, p2) * 0.8f);  // a U-turn bulges on
    return mid;
}

Vec3 Bezier(Vec3 p0, Vec3 c, Vec3 p2, float t) {
    const float u = 1 - t;
    return p0 * (u * u) + c * (2 * u * t) + p2 * (t * t);
}

}  // namespace

void AmbientTraffic::Build(const RoadNetwork& roads, const AmbientCarRules& rules, int count,
                           std::span<const AmbientBox> keepClear, float margin, std::uint64_t seed) {
    rules_ = rules;
    seed_ = seed;
    clock_ = 0;
    lanes_.clear();
    cars_.clear();
    const std::size_t nodeCount = roads.nodes.size();
    auto valid = [&](const RoadSegment& s) {
        return s.from >= 0 && s.to >= 0 && static_cast<std::size_t>(s.from) < nodeCount &&
               static_cast<std::size_t>(s.to) < nodeCount && s.from != s.to;
    };
    // Per node: its segments' headings away from it and half widths.
    struct Arm {
        std::size_t segment;
        Vec3 out;
        float halfWidth;
    };
    std::vector<std::vector<Arm>> arms(nodeCount);
    for (std::size_t i = 0; i < roads.segments.size(); ++i) {
        const RoadSegment& s = roads.segments[i];
        if (!valid(s)) continue;
        const Vec3 a = roads.nodes[static_cast<std::size_t>(s.from)].position, b = roads.nodes[static_cast<std::size_t>(s.to)].position;
        if (std::hypot(b.x - a.x, b.z - a.z) < 1) continue;
        arms[static_cast<std::size_t>(s.from)].push_back({i, Flat(b - a), s.width / 2});
        arms[static_cast<std::size_t>(s.to)].push_back({i, Flat(a - b), s.width / 2});
    }
    // How far short of `node` a lane of `segment` stops: clear of the crossing roads, or on
    // through where the road only runs straight on.
    auto clearance = [&](int node, std::size_t segment, float offset) {
        const auto& here = arms[static_cast<std::size_t>(node)];
        if (here.size() == 1) return offset + rules.junctionMargin;  // a dead end: room to turn
        Vec3 own{};
        for (const Arm& a : here)
            if (a.segment == segment) own = a.out;
        float widest = 0;
        bool straight = here.size() == 2;
        for (const Arm& a : here) {
            if (a.segment == segment) continue;
            widest = std::max(widest, a.halfWidth);
            if (own.Dot(a.out) > -0.98f) straight = false;
        }
        return straight ? 0.0f : widest + rules.junctionMargin;
    };
    std::vector<int> laneOfSegment(roads.segments.size() * 2, -1);
    for (std::size_t i = 0; i < roads.segments.size(); ++i) {
        const RoadSegment& s = roads.segments[i];
        if (!valid(s)) continue;
        for (int way = 0; way < 2; ++way) {
            const int from = way == 0 ? s.from : s.to, to = way == 0 ? s.to : s.from;
            Vec3 a = roads.nodes[static_cast<std::size_t>(from)].position, b = roads.nodes[static_cast<std::size_t>(to)].position;
            a.y = RoadEndHeight(roads, s, from);
            b.y = RoadEndHeight(roads, s, to);
            const float flat = std::hypot(b.x - a.x, b.z - a.z);
            if (flat < 1) continue;
            const Vec3 dir = Flat(b - a);
            const float offset = s.width / 2 * rules.laneOffset;
            const float clearA = clearance(from, i, offset), clearB = clearance(to, i, offset);
            if (clearA + clearB > flat - 1) continue;  // too short to hold a car
            Lane lane;
            const Vec3 side = RightOf(dir) * offset;
            lane.start = a + (b - a) * (clearA / flat) + side;
            lane.end = b + (a - b) * (clearB / flat) + side;
            lane.direction = dir;
            lane.length = Vec3::Distance(lane.start, lane.end);
            lane.fromNode = from;
            lane.toNode = to;
            lane.segment = static_cast<int>(i);
            lane.signalled = arms[static_cast<std::size_t>(to)].size() >= 3;
            lane.axis = std::fabs(dir.x) >= std::fabs(dir.z) ? 0 : 1;
            lane.edge = s.width / 2 - offset;
            for (float d = 0; d <= lane.length && lane.open; d += 1.0f) {
                const Vec3 p = lane.start + (lane.end - lane.start) * (d / lane.length);
                for (const AmbientBox& z : keepClear)
                    if (z.Contains(p, margin + kLaneHalfWidth)) lane.open = false;
            }
            laneOfSegment[i * 2 + static_cast<std::size_t>(way)] = static_cast<int>(lanes_.size());
            lanes_.push_back(std::move(lane));
        }
    }
    for (std::size_t i = 0; i < roads.segments.size(); ++i) {
        const int a = laneOfSegment[i * 2], b = laneOfSegment[i * 2 + 1];
        if (a >= 0 && b >= 0) {
            lanes_[static_cast<std::size_t>(a)].reverse = b;
            lanes_[static_cast<std::size_t>(b)].reverse = a;
        }
    }
    // Exits: open lanes leaving the end node, straight on or to the right first; to the left
    // only where neither is there; back the other way only at a dead end. A lane left with no
    // way on is closed too (a queue would only grow on it), until every open lane has one.
    for (bool closing = true; closing;) {
        SetExits();
        closing = false;
        for (Lane& lane : lanes_)
            if (lane.open && lane.exits.empty()) lane.open = false, closing = true;
    }
    const float cycle = 2 * (rules.greenSeconds + rules.clearSeconds);
    signalOffset_.assign(nodeCount, 0);
    for (std::size_t n = 0; n < nodeCount; ++n) signalOffset_[n] = AmbientUnit(seed, 101, n) * cycle;
    nodeLight_.assign(nodeCount * 2, Light::Red);
    held_.assign(lanes_.size(), 0);
    SetSignals();

    // Places: every `spacing` metres of each open lane, in an order shuffled by the seed.
    struct Slot {
        int lane;
        float s;
    };
    std::vector<Slot> slots;
    for (std::size_t i = 0; i < lanes_.size(); ++i) {
        const Lane& lane = lanes_[i];
        if (!lane.open) continue;
        for (float s = rules.spacing / 2; s <= lane.length - rules.length / 2; s += rules.spacing)
            slots.push_back({static_cast<int>(i), s});
    }
    for (std::size_t i = slots.size(); i > 1; --i) std::swap(slots[i - 1], slots[AmbientHash(seed, 102, i) % i]);
    const std::size_t n = std::min(slots.size(), static_cast<std::size_t>(std::max(count, 0)));
    cars_.resize(n);
    const std::size_t models = std::max<std::size_t>(rules.models.size(), 1);
    for (std::size_t i = 0; i < n; ++i) {
        Car& car = cars_[i];
        car.lane = slots[i].lane;
        car.s = slots[i].s;
        car.model = static_cast<int>(AmbientHash(seed, 103, i) % models);
        const std::size_t tints = static_cast<std::size_t>(car.model) < rules.models.size()
                                      ? rules.models[static_cast<std::size_t>(car.model)].colors.size()
                                      : 0;
        car.tint = tints ? static_cast<int>(AmbientHash(seed, 104, i) % tints) : -1;
        car.speed = rules.speed * 0.5f;
        car.nextLane = ChooseExit(car.lane, i, 0);
        Place(car);
        car.lastPosition = car.position;
        car.lastHeading = car.heading;
    }
    order_.resize(n);
    for (std::size_t i = 0; i < n; ++i) order_[i] = static_cast<int>(i);
    limit_.resize(n);
    laneFirst_.assign(lanes_.size(), -1);
}

void AmbientTraffic::SetExits() {
    for (Lane& lane : lanes_) {
        std::vector<int> ahead, left;
        int back = -1;
        for (std::size_t j = 0; j < lanes_.size(); ++j) {
            const Lane& next = lanes_[j];
            if (next.fromNode != lane.toNode || !next.open) continue;
            if (next.segment == lane.segment) {
                back = static_cast<int>(j);
                continue;
            }
            const float cross = Cross2(lane.direction, next.direction);
            (cross > 0.5f ? left : ahead).push_back(static_cast<int>(j));
        }
        lane.exits = !ahead.empty() ? ahead : !left.empty() ? left : back >= 0 ? std::vector<int>{back} : std::vector<int>{};
    }
}

int AmbientTraffic::ChooseExit(int lane, std::size_t car, int turns) const {
    const std::vector<int>& exits = lanes_[static_cast<std::size_t>(lane)].exits;
    if (exits.empty()) return -1;
    return exits[AmbientHash(seed_, car + 1000, static_cast<std::uint64_t>(turns)) % exits.size()];
}

float AmbientTraffic::TurnLength(int from, int to) const {
    const Lane& a = lanes_[static_cast<std::size_t>(from)];
    const Lane& b = lanes_[static_cast<std::size_t>(to)];
    const Vec3 c = TurnControl(a, b);
    float length = 0;
    Vec3 last = a.end;
    for (int i = 1; i <= 6; ++i) {
        const Vec3 p = Bezier(a.end, c, b.start, static_cast<float>(i) / 6);
        length += Vec3::Distance(last, p);
        last = p;
    }
    return std::max(length, 0.1f);
}

Vec3 AmbientTraffic::PointOn(int lane, float s) const {
    const Lane& l = lanes_[static_cast<std::size_t>(lane)];
    return l.start + (l.end - l.start) * (std::clamp(s, 0.0f, l.length) / std::max(l.length, 1e-3f));
}

void AmbientTraffic::Place(Car& car) const {
    const Lane& lane = lanes_[static_cast<std::size_t>(car.lane)];
    if (car.s >= 0 || car.fromLane < 0) {
        car.position = PointOn(car.lane, car.s);
        car.heading = lane.direction;
        return;
    }
    const Lane& from = lanes_[static_cast<std::size_t>(car.fromLane)];
    const float t = std::clamp(1 + car.s / car.turnLength, 0.0f, 1.0f);
    const Vec3 c = TurnControl(from, lane);
    car.position = Bezier(from.end, c, lane.start, t);
    car.heading = Flat((c - from.end) * (2 * (1 - t)) + (lane.start - c) * (2 * t));
}

void AmbientTraffic::SetSignals() {
    const double green = rules_.greenSeconds, clear = rules_.clearSeconds, half = green + clear;
    for (std::size_t n = 0; n < signalOffset_.size(); ++n) {
        // Along x for the first half of the cycle, along z for the second: green, then amber.
        const double t = std::fmod(clock_ + signalOffset_[n], 2 * half);
        const int axis = t < half ? 0 : 1;
        nodeLight_[n * 2 + static_cast<std::size_t>(axis)] = t - axis * half < green ? Light::Green : Light::Amber;
        nodeLight_[n * 2 + static_cast<std::size_t>(1 - axis)] = Light::Red;
    }
}

AmbientTraffic::Light AmbientTraffic::SignalLight(int node, int axis) const {
    return nodeLight_[static_cast<std::size_t>(node) * 2 + static_cast<std::size_t>(axis != 0)];
}

void AmbientTraffic::Hold(int lane, bool held) {
    if (lane >= 0 && static_cast<std::size_t>(lane) < held_.size()) held_[static_cast<std::size_t>(lane)] = held;
}

float AmbientTraffic::RedSecondsLeft(int node, int axis) const {
    if (SignalLight(node, axis) != Light::Red) return 0;
    const double half = rules_.greenSeconds + rules_.clearSeconds;
    const double t = std::fmod(clock_ + signalOffset_[static_cast<std::size_t>(node)], 2 * half);
    // Red along x in the second half of the cycle, along z in the first.
    return static_cast<float>(axis == 0 ? 2 * half - t : half - t);
}

AmbientTraffic::Light AmbientTraffic::LightOf(int lane) const {
    const Lane& l = lanes_[static_cast<std::size_t>(lane)];
    return l.signalled ? SignalLight(l.toNode, l.axis) : Light::Green;
}

bool AmbientTraffic::Green(int lane) const { return LightOf(lane) == Light::Green; }

int AmbientTraffic::MovingCount() const {
    return static_cast<int>(std::count_if(cars_.begin(), cars_.end(), [](const Car& c) { return c.speed > kMovingSpeed; }));
}

float AmbientTraffic::GapAhead(std::size_t k, std::span<const AmbientObstacle> obstacles) const {
    const Car& car = cars_[static_cast<std::size_t>(order_[k])];
    const Lane& lane = lanes_[static_cast<std::size_t>(car.lane)];
    float gap = std::numeric_limits<float>::max();
    // The car ahead on this lane, else the last one into the lane it turns into next.
    if (k + 1 < order_.size() && cars_[static_cast<std::size_t>(order_[k + 1])].lane == car.lane) {
        gap = cars_[static_cast<std::size_t>(order_[k + 1])].s - car.s - rules_.length;
    } else if (car.nextLane >= 0 && laneFirst_[static_cast<std::size_t>(car.nextLane)] >= 0) {
        const Car& ahead = cars_[static_cast<std::size_t>(order_[static_cast<std::size_t>(laneFirst_[static_cast<std::size_t>(car.nextLane)])])];
        if (&ahead != &car) {
            const Lane& next = lanes_[static_cast<std::size_t>(car.nextLane)];
            gap = (lane.length - car.s) + Vec3::Distance(lane.end, next.start) + ahead.s - rules_.length;
        }
    }
    // The lane's end: a red signal (unless too near to stop) or nowhere to go.
    if (car.s >= 0) {
        const float toEnd = lane.length - car.s - rules_.length / 2;
        // Too near to stop is through already; a car that stopped at the line stays there.
        const bool canStop = toEnd > -0.5f && toEnd >= car.speed * car.speed / (3 * rules_.braking) - 0.5f;
        const bool held = car.nextLane >= 0 && held_[static_cast<std::size_t>(car.nextLane)];
        const bool red = (!Green(car.lane) || held) && canStop;
        if (red || car.nextLane < 0) gap = std::min(gap, toEnd + rules_.gap);
    }
    // The hero and the player's vehicle in the car's way.
    for (const AmbientObstacle& o : obstacles) {
        const Vec3 rel = o.position - car.position;
        if (std::fabs(rel.y) > kSeeAbove) continue;
        const float ahead = rel.x * car.heading.x + rel.z * car.heading.z;
        const float side = rel.x * car.heading.z - rel.z * car.heading.x;
        if (ahead < -rules_.length / 2 || ahead > rules_.lookAhead || std::fabs(side) > kLaneHalfWidth + o.radius) continue;
        gap = std::min(gap, ahead - rules_.length / 2 - o.radius);
    }
    return gap;
}

void AmbientTraffic::Step(float seconds, std::span<const AmbientObstacle> obstacles) {
    if (!(seconds > 0) || cars_.empty()) return;
    clock_ += seconds;
    SetSignals();
    // The last step's order is nearly right (cars only change places where they change lanes):
    // an insertion sort puts it right in about one pass.
    auto before = [&](int a, int b) {
        const Car& ca = cars_[static_cast<std::size_t>(a)];
        const Car& cb = cars_[static_cast<std::size_t>(b)];
        return ca.lane != cb.lane ? ca.lane < cb.lane : ca.s != cb.s ? ca.s < cb.s : a < b;
    };
    for (std::size_t i = 1; i < order_.size(); ++i) {
        const int moving = order_[i];
        std::size_t j = i;
        for (; j > 0 && before(moving, order_[j - 1]); --j) order_[j] = order_[j - 1];
        order_[j] = moving;
    }
    std::fill(laneFirst_.begin(), laneFirst_.end(), -1);
    for (std::size_t k = order_.size(); k-- > 0;) laneFirst_[static_cast<std::size_t>(cars_[static_cast<std::size_t>(order_[k])].lane)] = static_cast<int>(k);

    // Every car's top speed from where everyone stood, then every car moves.
    for (std::size_t k = 0; k < order_.size(); ++k) {
        const Car& car = cars_[static_cast<std::size_t>(order_[k])];
        const Lane& lane = lanes_[static_cast<std::size_t>(car.lane)];
        float top = rules_.speed;
        const bool turning = car.s < 0 && car.fromLane >= 0 &&
                             lanes_[static_cast<std::size_t>(car.fromLane)].direction.Dot(lane.direction) < 0.9f;
        if (turning) top = rules_.turnSpeed;
        // A speed from which `room` squared speed is left to brake in (no root where it cannot bind).
        auto capTo = [&top](float room) {
            if (room < top * top) top = std::sqrt(std::max(0.0f, room));
        };
        if (car.s >= 0 && car.nextLane >= 0 && lanes_[static_cast<std::size_t>(car.nextLane)].direction.Dot(lane.direction) < 0.9f)
            capTo(rules_.turnSpeed * rules_.turnSpeed + rules_.braking * std::max(0.0f, lane.length - car.s));
        const float gap = GapAhead(k, obstacles);
        if (gap < std::numeric_limits<float>::max()) capTo(2 * rules_.braking * (gap - rules_.gap));
        limit_[static_cast<std::size_t>(order_[k])] = top;
    }
    for (std::size_t i = 0; i < cars_.size(); ++i) {
        Car& car = cars_[i];
        car.lastPosition = car.position;
        car.lastHeading = car.heading;
        car.lastWheelRoll = car.wheelRoll;
        car.speed = std::min(car.speed + rules_.acceleration * seconds, limit_[i]);
        car.s += car.speed * seconds;
        const Lane* lane = &lanes_[static_cast<std::size_t>(car.lane)];
        while (car.s > lane->length) {
            if (car.nextLane < 0) {
                car.s = lane->length;
                car.speed = 0;
                break;
            }
            const float over = car.s - lane->length;
            car.fromLane = car.lane;
            car.lane = car.nextLane;
            car.turnLength = TurnLength(car.fromLane, car.lane);
            car.s = over - car.turnLength;
            car.nextLane = ChooseExit(car.lane, i, ++car.turns);
            lane = &lanes_[static_cast<std::size_t>(car.lane)];
        }
        const float radius = car.model >= 0 && static_cast<std::size_t>(car.model) < rules_.models.size()
                                 ? rules_.models[static_cast<std::size_t>(car.model)].wheelRadius
                                 : 0.35f;
        car.wheelRoll += car.speed * seconds / std::max(radius, 0.05f) * kRadToDeg;
        if (car.wheelRoll >= 360) car.wheelRoll = std::fmod(car.wheelRoll, 360.0f);
        Place(car);
    }
}

}  // namespace game
