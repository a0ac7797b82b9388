// The town's pedestrians: kinematic, walking the pavements beside the roads (town.json's
// segments, each pavement `pavementOffset` past the carriageway's edge, on the deck's edge where
// a road runs over water) round the blocks, turning at the corners. Each block's pavement is two
// closed paths, one for each way round, so people keep to their right and never walk into each
// other; people on one path walk at its one pace, spaced apart, and wait behind whoever waits
// ahead. They wait for the hero standing in their way and step aside for the hero passing by. No
// physics body, no collider; a path that passes a keep-clear zone (the level's pick-up and
// drop) has nobody on it. One flat array, updated in place; no allocation after Build.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "game/gameplay/AmbientContent.h"
#include "game/gameplay/AmbientGeometry.h"
#include "game/gameplay/LevelContent.h"

namespace game {

class AmbientPedestrians {
public:
    // A closed path round a block: points_[first, first + count), walked in that order.
    struct Path {
        int first = 0, count = 0;
        float length = 0;
        float speed = 1.3f;  // m/s everyone on it walks at
        bool open = true;    // false: it passes a keep-clear zone
    };
    struct Person {
        int path = -1;
        float s = 0;          // m along the path
        int leg = 0;          // the path's point the person walks from
        int ahead = -1;       // the next person along the same path, or -1
        float aside = 0;      // m stepped to the right of the path (negative: the left)
        float speed = 0;      // m/s this step
        bool waiting = false;
        int model = 0, tint = -1;
        float clipTime = 0;   // seconds into the walk (or, waiting, the idle) clip
        engine::Vec3 position{};
        float yawDegrees = 0;
        engine::Vec3 lastPosition{};  // before the last Step (for drawing between steps)
        float lastYawDegrees = 0, lastClipTime = 0;
    };

    // Lays the paths on `roads` (those along a road over `water` on its deck), closes those
    // through a zone of `keepClear` grown by `margin`, and places up to `count` people on the
    // open ones, `rules.spacing` apart at least.
    void Build(const RoadNetwork& roads, const AmbientPeopleRules& rules, int count, std::span<const AmbientBox> keepClear,
               float margin, std::span<const AmbientBox> water, std::uint64_t seed);
    // Walks everyone on by `seconds`, giving way to `obstacles`.
    void Step(float seconds, std::span<const AmbientObstacle> obstacles);

    const std::vector<Person>& people() const { return people_; }
    const std::vector<Path>& paths() const { return paths_; }
    const std::vector<engine::Vec3>& points() const { return points_; }
    // People walking (not waiting).
    int MovingCount() const;
    // The point `s` metres along `path`.
    engine::Vec3 PointOn(int path, float s) const;

private:
    void Place(Person& p, float seconds);

    AmbientPeopleRules rules_;
    std::vector<engine::Vec3> points_;
    std::vector<float> along_;  // per point: metres from its path's first point
    // Per point, the leg from it to the next point: its unit heading, length and yaw (degrees).
    std::vector<engine::Vec3> legHeading_;
    std::vector<float> legLength_, legYaw_;
    std::vector<Path> paths_;
    std::vector<Person> people_;
};

}  // namespace game
