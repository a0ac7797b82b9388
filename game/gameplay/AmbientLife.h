// The town's ambient life: its cars (AmbientTraffic.h) and pedestrians (AmbientPedestrians.h),
// as many as the quality level in force says (AmbientContent.h), placed from the run's seed and
// moved on game time in fixed steps of kStepSeconds (so the same game time gives the same town
// whatever the frames were, and a frame at 60 fps costs a twelfth of a step's work); they are drawn
// where they were between their last two steps. They give way to the player: cars stop behind the hero or the
// player's vehicle in their lane, people wait for the hero in their way and step aside; the
// player's vehicle and the hero pass through them (they have no collider), so nothing of them
// blocks a route, a trigger or a check of the level. Nobody enters the keep-clear zones (the
// level's pick-up and drop, where its cut scenes look). A change of quality level places the
// town's life anew for the new level. A share of the people cross the roads at the zebras on red
// (AmbientCrossers.h); the cars give way to them too.
//
// Drawn by two crowds (engine::ModelCrowd) on child objects, each asking only for the members
// nearest the camera inside the level's draw radius; headless they are never asked, and no model
// is read.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/graphics/ModelCrowd.h"
#include "game/gameplay/AmbientContent.h"
#include "game/gameplay/AmbientCrossers.h"
#include "game/gameplay/AmbientGeometry.h"
#include "game/gameplay/AmbientPedestrians.h"
#include "game/gameplay/AmbientTraffic.h"
#include "game/gameplay/LevelContent.h"

namespace game {

class AmbientLife : public engine::Component {
public:
    static constexpr float kStepSeconds = 0.2f;

    // Set before the component starts.
    AmbientData data;
    RoadNetwork roads;
    std::vector<AmbientBox> keepClear;  // the level's pick-up and drop zones
    std::vector<AmbientBox> water;      // the town's bodies of water
    float heroRadius = 0.5f, vehicleRadius = 2.2f;  // m the hero and the vehicle take up, seen from above
    // The crowds that draw the cars and the people (found on the children when left empty).
    engine::Handle<engine::ModelCrowd> carCrowd, peopleCrowd;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    const AmbientTraffic& traffic() const { return traffic_; }
    const AmbientPedestrians& pedestrians() const { return pedestrians_; }
    const AmbientCrossers& crossers() const { return crossers_; }
    // The quality level the life was placed for (-1 before Start).
    int quality() const { return quality_; }
    int MovingCars() const { return traffic_.MovingCount(); }
    int MovingPeople() const { return pedestrians_.MovingCount(); }
    // Moves everything on by `seconds` (in whole steps, the rest kept for the next call), giving
    // way to the player's hero and vehicle.
    void Advance(float seconds);
    // Steps taken since the life was placed.
    long long steps() const { return steps_; }

private:
    void Populate(int quality);
    void GatherCars(std::vector<engine::ModelCrowd::Member>& out);
    void GatherPeople(std::vector<engine::ModelCrowd::Member>& out);
    // Where the camera stands and which way it looks (along +Z of its turn); while no camera is
    // in charge (a moment between shots), the last one seen.
    void View(engine::Vec3& eye, engine::Vec3& forward);
    // Fills nearest_ with those of `members` the camera may see inside the draw radius (and,
    // their indices after those, of `more`), the nearest `most` first.
    template <class Members, class More = Members>
    void Nearest(const Members& members, int most, const More* more = nullptr);

    AmbientTraffic traffic_;
    AmbientPedestrians pedestrians_;
    AmbientCrossers crossers_;
    std::vector<AmbientObstacle> carObstacles_;  // obstacles_ and the people on the crossings
    std::uint64_t seed_ = 0;
    int quality_ = -1;
    float pending_ = 0;  // s of game time not stepped yet, below kStepSeconds
    long long steps_ = 0;
    std::vector<AmbientObstacle> obstacles_;
    std::vector<std::pair<float, int>> nearest_;  // drawing's scratch: squared distance, index
    engine::Vec3 lastEye_{}, lastForward_{0, 0, 1};
    bool viewSeen_ = false;
};

}  // namespace game
