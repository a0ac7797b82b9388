#include "apps/herorescue/PlayerSteering.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <queue>
#include <string>
#include <vector>

#include "apps/herorescue/GameHost.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/PikUpAndDropCheck.h"
#include "platform/locomotion/HeroAutopilot.h"
#include "platform/vehicle/InputNames.h"
#include "platform/vehicle/VehicleAutopilot.h"
#include "platform/virtual_input/VirtualInput.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Vec3;

// Records what its object's body touched, for the steering to read.
class ContactProbe : public engine::Component {
public:
    std::vector<engine::Handle<GameObject>> touched;
    void OnCollisionEnter(GameObject& other) override { touched.push_back(engine::HandleOf(&other)); }
    void OnTriggerEnter(GameObject& other) override { touched.push_back(engine::HandleOf(&other)); }
};

const game::TownData& Town() {
    // Only the roads are read here; the game scene's own load reports what the check finds.
    static const game::GameContent content =
        game::LoadGameContent(std::string(FindAssetsDir()) + "/gameplay", {.checkCompletable = false});
    return content.town;
}

std::string Where(Vec3 p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return text;
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// Within this distance of the point the car goes on straight at full throttle.
constexpr float kFinalApproach = 8;
// Within this distance of a road node the car heads for the next one.
constexpr float kNodeReached = 8;
// A player that moved farther than this between two frames, beyond what the fastest car covers
// in the frame's game time, was put there by a respawn.
constexpr float kRespawnJump = 10;
constexpr float kFastestSpeed = 80;
// A player that stays within this distance of one place is not moving, for the report.
constexpr float kStandingStill = 1;

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
float Distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

int NearestNode(const game::RoadNetwork& roads, Vec3 p) {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < roads.nodes.size(); ++i) {
        const float d = FlatDistance(roads.nodes[i].position, p);
        if (d < bestDistance) bestDistance = d, best = static_cast<int>(i);
    }
    return best;
}

// The road nodes from the one nearest `from` to the one nearest `to`, then `to` itself.
std::vector<Vec3> RoadRoute(Vec3 from, Vec3 to) {
    const game::RoadNetwork& roads = Town().roads;
    const int start = NearestNode(roads, from), goal = NearestNode(roads, to);
    std::vector<Vec3> route;
    if (start >= 0 && goal >= 0) {
        const std::size_t n = roads.nodes.size();
        std::vector<float> dist(n, std::numeric_limits<float>::max());
        std::vector<int> previous(n, -1);
        using Entry = std::pair<float, int>;
        std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
        dist[static_cast<std::size_t>(start)] = 0;
        open.push({0.0f, start});
        while (!open.empty()) {
            auto [d, u] = open.top();
            open.pop();
            if (d > dist[static_cast<std::size_t>(u)]) continue;
            for (const game::RoadSegment& s : roads.segments) {
                int v = s.from == u ? s.to : s.to == u ? s.from : -1;
                if (v < 0 || static_cast<std::size_t>(v) >= n) continue;
                const float nd = d + FlatDistance(roads.nodes[static_cast<std::size_t>(u)].position,
                                                  roads.nodes[static_cast<std::size_t>(v)].position);
                if (nd < dist[static_cast<std::size_t>(v)]) {
                    dist[static_cast<std::size_t>(v)] = nd;
                    previous[static_cast<std::size_t>(v)] = u;
                    open.push({nd, v});
                }
            }
        }
        if (dist[static_cast<std::size_t>(goal)] < std::numeric_limits<float>::max()) {
            std::vector<Vec3> reversed;
            for (int v = goal; v >= 0; v = previous[static_cast<std::size_t>(v)])
                reversed.push_back(roads.nodes[static_cast<std::size_t>(v)].position);
            route.assign(reversed.rbegin(), reversed.rend());
            // Skip the first node when the car already stands past it towards the second.
            if (route.size() >= 2 && FlatDistance(from, route[1]) < FlatDistance(route[0], route[1])) route.erase(route.begin());
        }
    }
    route.push_back(to);
    return route;
}

// The middle of a collider's box in world space (its object's position for other shapes).
Vec3 CentreOf(GameObject& object) {
    Vec3 centre = object.transform().position();
    if (auto* box = object.GetComponent<engine::BoxCollider>()) centre = centre + box->center;
    return centre;
}

// The nearest active object on `layer` with a trigger collider, or null.
GameObject* NearestOnLayer(engine::World& world, int layer, Vec3 from) {
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (engine::Collider* collider : world.FindObjectsOfType<engine::Collider>()) {
        GameObject& o = collider->gameObject();
        if (o.layer != layer || !collider->isTrigger || !o.activeInHierarchy()) continue;
        const Vec3 c = CentreOf(o);
        const float d = std::hypot(c.x - from.x, c.y - from.y, c.z - from.z);
        if (d < bestDistance) bestDistance = d, best = &o;
    }
    return best;
}

void StopPilots(GameObject& object) {
    if (auto* pilot = object.GetComponent<platform::vehicle::VehicleAutopilot>()) pilot->Stop();
    if (auto* pilot = object.GetComponent<platform::locomotion::HeroAutopilot>()) pilot->Stop();
}

}  // namespace

const char* SteerGoalWord(SteerGoal goal) {
    switch (goal) {
        case SteerGoal::Pickup: return "pickup";
        case SteerGoal::Drop: return "drop";
        case SteerGoal::Water: return "water";
        case SteerGoal::Marker: return "marker";
    }
    return "";
}

struct PlayerSteering::Progress {
    Progress(engine::World& w, SteerGoal g, double game, double real) : world(w), goal(g), gameSeconds(game), realSeconds(real) {}

    engine::World& world;
    SteerGoal goal;
    double gameSeconds, realSeconds;
    bool started = false;
    game::GameController_* controller = nullptr;
    int layer = -1;
    engine::Handle<GameObject> fixedTarget;  // the pick-up or drop point
    double gameStart = 0, realStart = 0;
    engine::Handle<GameObject> mover;
    engine::Handle<GameObject> target;
    std::vector<Vec3> route;
    std::size_t leg = 0;
    bool driving = false;
    std::vector<engine::Handle<ContactProbe>> probes;
    Vec3 lastPosition;
    // Where the player last stood still from, and since when (game time).
    Vec3 stillAt;
    double stillSince = 0;

    bool toPoint() const { return goal == SteerGoal::Pickup || goal == SteerGoal::Drop; }
    std::string what() const { return SteerGoalWord(goal); }
    GameObject* Player() const;
    void Aim(GameObject& player);
};

GameObject* PlayerSteering::Progress::Player() const {
    GameObject* vehicle = controller->currentVehicle.Get();
    return vehicle && vehicle->activeInHierarchy() ? vehicle : controller->currentPlayer.Get();
}

// Plans the way from where the player stands and sets its autopilot on the first leg.
void PlayerSteering::Progress::Aim(GameObject& player) {
    const Vec3 point = CentreOf(*target);
    route = driving ? RoadRoute(player.transform().position(), point) : std::vector<Vec3>{point};
    leg = 0;
    if (driving) {
        auto* pilot = player.GetComponent<platform::vehicle::VehicleAutopilot>();
        if (!pilot) pilot = player.AddComponent<platform::vehicle::VehicleAutopilot>();
        pilot->SetTarget(route[0]);
    } else {
        auto* pilot = player.GetComponent<platform::locomotion::HeroAutopilot>();
        if (!pilot) pilot = player.AddComponent<platform::locomotion::HeroAutopilot>();
        pilot->SetTarget(route[0]);
    }
}

PlayerSteering::PlayerSteering(engine::World& world, SteerGoal goal, double gameSeconds, double realSeconds)
    : progress_(std::make_unique<Progress>(world, goal, gameSeconds, realSeconds)) {}

PlayerSteering::~PlayerSteering() {
    if (GameObject* previous = progress_->mover.Get()) StopPilots(*previous);
}

PlayerSteering::Status PlayerSteering::Fail(std::string expected, std::string got) {
    failure_ = {std::move(expected), std::move(got)};
    return Status::Failed;
}

PlayerSteering::Status PlayerSteering::Step() {
    Progress& p = *progress_;
    engine::World& world = p.world;
    const std::string what = p.what();
    if (!p.started) {
        p.started = true;
        p.controller = game::GameController_::Instance(world);
        if (!p.controller) return Fail("a level being played", "no level controller");
        const auto* physics = world.GetSystem<engine::PhysicsSystem>();
        p.layer = physics ? physics->NameToLayer(p.goal == SteerGoal::Water ? game::kLayerLiquid : game::kLayerGreenCP) : -1;
        if (p.toPoint()) {
            game::LevelManager* levels = p.controller->levelManager.Get();
            GameObject* point = levels ? (p.goal == SteerGoal::Pickup ? levels->GetPickPoint() : levels->GetDropPoint()) : nullptr;
            if (!point) return Fail("the level's " + what + " point", "none");
            // Hidden: not in play yet (the drop point before the pick-up) or already taken.
            if (!point->activeInHierarchy() || point->destroyPending())
                return Fail("the level's " + what + " point in play", "hidden");
            p.fixedTarget = engine::HandleOf(point);
        } else if (p.layer < 0) {
            return Fail("a physics layer for " + what, "none");
        }
        p.gameStart = world.time().time;
        p.realStart = world.time().unscaledTime;
        p.stillSince = p.gameStart;
    }

    // A point or a landing marker is taken by the touch that ends the steering: the mission
    // hides it (and destroys a point), so the touch reaches no later component; the pick-up
    // also switches the player, whose body leaves the world at once, and the closing cut scene
    // hides the vehicle that made the drop: the point is looked at before the player.
    if (p.toPoint() || p.goal == SteerGoal::Marker) {
        GameObject* point = (p.toPoint() ? p.fixedTarget : p.target).Get();
        if ((p.toPoint() || p.mover.Get()) && (!point || point->destroyPending() || !point->activeInHierarchy())) {
            if (GameObject* previous = p.mover.Get()) StopPilots(*previous);
            return Status::Reached;
        }
    }
    GameObject* player = p.Player();
    if (!player || !player->activeInHierarchy()) {
        if (world.time().unscaledTime - p.realStart > p.realSeconds) return Fail("a player to steer", "none active");
        return Status::Steering;
    }
    for (const auto& probe : p.probes) {
        if (!probe) continue;
        for (const auto& touched : probe->touched) {
            GameObject* other = touched.Get();
            if (p.toPoint() || !other || other->layer != p.layer) continue;
            StopPilots(probe->gameObject());
            return Status::Reached;
        }
    }
    const Vec3 position = player->transform().position();
    auto* probe = player->GetComponent<ContactProbe>();
    if (!probe) probe = player->AddComponent<ContactProbe>();
    if (p.mover.Get() != player) {
        if (GameObject* previous = p.mover.Get()) StopPilots(*previous);
        p.mover = engine::HandleOf(player);
        p.driving = player == p.controller->currentVehicle.Get();
        probe->touched.clear();
        p.probes.push_back(engine::HandleOf(probe));
        p.target = p.toPoint() ? p.fixedTarget : engine::HandleOf(NearestOnLayer(world, p.layer, position));
        if (!p.target) return Fail("a " + what + " to go to", "none in the level");
        p.Aim(*player);
        p.stillAt = position;
        p.stillSince = world.time().time;
    } else if (Distance(position, p.lastPosition) > kRespawnJump + kFastestSpeed * static_cast<float>(world.time().deltaTime)) {
        // Put back on land after water: on from the new place.
        ++respawns_;
        p.Aim(*player);
    }
    p.lastPosition = position;
    if (Distance(position, p.stillAt) > kStandingStill) {
        p.stillAt = position;
        p.stillSince = world.time().time;
    }

    if (p.driving && p.leg + 1 < p.route.size()) {
        auto* pilot = player->GetComponent<platform::vehicle::VehicleAutopilot>();
        if (pilot && FlatDistance(position, p.route[p.leg]) < kNodeReached) pilot->SetTarget(p.route[++p.leg]);
    } else if (p.driving && p.toPoint() && FlatDistance(position, p.route[p.leg]) < kFinalApproach) {
        // The last metres on a held pedal: the touch hides the driving controls, and the
        // autopilot must not be left writing to pedals that are gone.
        if (auto* pilot = player->GetComponent<platform::vehicle::VehicleAutopilot>(); pilot && pilot->active()) {
            pilot->Stop();
            if (auto* input = world.GetSystem<platform::virtual_input::VirtualInput>())
                input->SetAxis(platform::vehicle::kThrottleAxis, 1);
        }
    }
    char limit[32];
    if (world.time().time - p.gameStart > p.gameSeconds) {
        std::snprintf(limit, sizeof limit, "%g", p.gameSeconds);
        return Fail("the player at the " + what + " within " + limit + " s of game time",
                    "at " + Where(position) + ", heading for " + Where(p.route[p.leg]));
    }
    if (world.time().unscaledTime - p.realStart > p.realSeconds) {
        std::snprintf(limit, sizeof limit, "%g", p.realSeconds);
        return Fail("the player at the " + what + " within " + limit + " s of real time",
                    "at " + Where(position) + " (the game is frozen)");
    }
    return Status::Steering;
}

std::string PlayerSteering::Describe() const {
    const Progress& p = *progress_;
    GameObject* player = p.mover.Get();
    if (!p.started || !p.controller) return "not started";
    if (!player) return "no player steered yet";
    const Vec3 position = player->transform().position();
    std::string text = std::string(p.driving ? "driving " : "on foot, ") + player->name() + " at " + Where(position);
    if (!p.route.empty()) {
        const Vec3 goal = p.route.back();
        if (p.route.size() > 1)
            text += ", road leg " + std::to_string(p.leg + 1) + " of " + std::to_string(p.route.size()) + " towards " +
                    Where(p.route[p.leg]);
        char left[48];
        std::snprintf(left, sizeof left, "%.1f m", Distance(position, goal));
        const GameObject* target = p.target.Get();
        text += ", " + std::string(left) + " from the " + p.what() + (target ? " " + target->name() : std::string()) +
                " at " + Where(goal);
    }
    if (p.driving) {
        if (const auto* pilot = player->GetComponent<platform::vehicle::VehicleAutopilot>())
            text += pilot->active() ? ", the autopilot driving" : pilot->arrived() ? ", the autopilot arrived and let go" : ", the pedal held";
    } else if (const auto* pilot = player->GetComponent<platform::locomotion::HeroAutopilot>()) {
        text += pilot->active() ? ", the autopilot flying" : pilot->arrived() ? ", the autopilot arrived and let go" : ", the autopilot stopped";
    }
    text += ", within " + std::to_string(static_cast<int>(kStandingStill)) + " m of one place for the last " +
            Seconds(p.world.time().time - p.stillSince) + " of game time";
    if (respawns_ > 0) text += ", " + std::to_string(respawns_) + (respawns_ == 1 ? " respawn" : " respawns");
    return text;
}

}  // namespace app
