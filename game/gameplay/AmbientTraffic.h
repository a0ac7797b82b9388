// The town's ambient cars: kinematic, on lanes laid along the road graph (town.json's segments,
// one lane each way, right of the middle), turning at junctions by a choice hashed from the seed,
// keeping a gap to the car ahead, stopping at the signals of junctions where three or more roads
// meet, and giving way to the player's hero and vehicle ahead of them. No physics body and no
// collider: the level's rules (the autoplay's routes, the completability checks, the player's
// vehicle, which drives through them) never meet them. A lane that passes a keep-clear zone (the
// level's pick-up and drop, so their cut scenes too) is closed: no car is placed on it or turns
// into it. One flat array of cars, updated in place; no allocation after Build.
//
//   AmbientTraffic traffic;
//   traffic.Build(town.roads, data.cars, 100, zones, seed);
//   traffic.Step(1.0f / 60, obstacles);   // each frame
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "game/gameplay/AmbientContent.h"
#include "game/gameplay/AmbientGeometry.h"
#include "game/gameplay/LevelContent.h"

namespace game {

class AmbientTraffic {
public:
    // What a signal shows: each node's two directions take turns, green then amber; the other
    // is red meanwhile. A car goes on green only (amber: it stops unless too near to).
    enum class Light : std::uint8_t { Red, Amber, Green };
    struct Lane {
        engine::Vec3 start{}, end{};  // its middle line, driven from start to end
        engine::Vec3 direction{};     // unit, seen from above
        float length = 0;             // m, start to end
        int fromNode = -1, toNode = -1, segment = -1;
        int reverse = -1;             // the lane the other way along its segment
        bool open = true;             // false: it passes a keep-clear zone
        bool signalled = false;       // a signal stands at its end
        int axis = 0;                 // the green it takes: 0 along x, 1 along z
        float edge = 0;               // m from its middle line to the road's edge on its right
        std::vector<int> exits;       // the lanes a car may take at its end (straight or right first)
    };
    struct Car {
        int lane = -1, fromLane = -1, nextLane = -1;
        float s = 0;           // m of its middle along `lane`; below 0 it is still turning in from fromLane
        float turnLength = 0;  // m of the turn from fromLane into lane
        float speed = 0;       // m/s
        int model = 0, tint = -1;
        int turns = 0;         // junctions passed (the next turn's choice is hashed from it)
        float wheelRoll = 0;   // degrees
        engine::Vec3 position{};
        engine::Vec3 heading{0, 0, 1};  // unit, seen from above
        engine::Vec3 lastPosition{}, lastHeading{0, 0, 1};  // before the last Step (for drawing between steps)
        float lastWheelRoll = 0;
    };

    // Lays the lanes on `roads`, closes those through a zone of `keepClear` (each grown by
    // `margin`) and places up to `count` cars on the open ones, `rules.spacing` apart at least.
    void Build(const RoadNetwork& roads, const AmbientCarRules& rules, int count, std::span<const AmbientBox> keepClear,
               float margin, std::uint64_t seed);
    // Moves every car on by `seconds`, giving way to `obstacles`.
    void Step(float seconds, std::span<const AmbientObstacle> obstacles);

    const std::vector<Car>& cars() const { return cars_; }
    const std::vector<Lane>& lanes() const { return lanes_; }
    // Cars faster than a walking pace.
    int MovingCount() const;
    // Whether the signal at the end of `lane` lets it through now (a lane without one: always).
    bool Green(int lane) const;
    // What the signal at `node` shows traffic along `axis` (0 x, 1 z) now.
    Light SignalLight(int node, int axis) const;
    // Seconds until the signal at `node` stops showing red along `axis` (0 while it is not red).
    float RedSecondsLeft(int node, int axis) const;
    // What the signal at the end of `lane` shows it (Green for a lane without one).
    Light LightOf(int lane) const;
    // Holds the cars about to turn into `lane` at their stop line, as if on red (people on a
    // crossing at its start), or lets them go again.
    void Hold(int lane, bool held);
    // The point `s` metres along `lane` (its middle line).
    engine::Vec3 PointOn(int lane, float s) const;

private:
    void Place(Car& car) const;
    // Works out each lane's exits from the lanes open.
    void SetExits();
    // Works out each node's green directions at the clock.
    void SetSignals();
    float TurnLength(int from, int to) const;
    int ChooseExit(int lane, std::size_t car, int turns) const;
    // The gap (m, bumper to obstacle) ahead of car `k` of order_, and whether a turn follows soon.
    float GapAhead(std::size_t k, std::span<const AmbientObstacle> obstacles) const;

    AmbientCarRules rules_;
    std::uint64_t seed_ = 0;
    double clock_ = 0;
    std::vector<Lane> lanes_;
    std::vector<float> signalOffset_;  // per node, s into the cycle
    std::vector<char> held_;           // per lane: cars must not turn into it now
    std::vector<Light> nodeLight_;     // per node and axis (node * 2 + axis)
    std::vector<Car> cars_;
    std::vector<int> order_;      // cars by lane, then by s
    std::vector<int> laneFirst_;  // per lane, its first car's place in order_, or -1
    std::vector<float> limit_;    // per car, this step's top speed
};

}  // namespace game
