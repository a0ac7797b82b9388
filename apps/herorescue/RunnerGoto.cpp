#include "apps/herorescue/RunnerGoto.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "platform/virtual_input/VirtualInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/PikUpAndDropCheck.h"
#include "platform/locomotion/HeroAutopilot.h"
#include "platform/vehicle/InputNames.h"
#include "platform/vehicle/VehicleAutopilot.h"

namespace app {
namespace {

using engine::GameObject;
using engine::Vec3;

// Records what its object's body touched, for the runner to read.
class ContactProbe : public engine::Component {
public:
    std::vector<engine::Handle<GameObject>> touched;
    void OnCollisionEnter(GameObject& other) override { touched.push_back(engine::HandleOf(&other)); }
    void OnTriggerEnter(GameObject& other) override { touched.push_back(engine::HandleOf(&other)); }
};

const game::TownData& Town() {
    static const game::GameContent content = game::LoadGameContent(std::string(FindAssetsDir()) + "/gameplay");
    return content.town;
}

std::string Where(Vec3 p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return text;
}

// Within this distance of the point the car goes on straight at full throttle.
constexpr float kFinalApproach = 8;

float FlatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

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

bool Goto(ScriptSession& s, const ScriptCommand& c) {
    const std::string& what = c.args[1].word;
    engine::World& world = s.world();
    game::GameController_* controller = game::GameController_::Instance(world);
    if (!controller) return s.Fail(c, "a level being played", "no level controller");
    const auto* physics = world.GetSystem<engine::PhysicsSystem>();
    const int layer = physics ? physics->NameToLayer(what == "water" ? game::kLayerLiquid : game::kLayerGreenCP) : -1;
    engine::Handle<GameObject> fixedTarget;
    const bool toPoint = what == "pickup" || what == "drop";
    if (toPoint) {
        game::LevelManager* levels = controller->levelManager.Get();
        GameObject* point = levels ? (what == "pickup" ? levels->GetPickPoint() : levels->GetDropPoint()) : nullptr;
        if (!point) return s.Fail(c, "the level's " + what + " point", "none");
        // Hidden: not in play yet (the drop point before the pick-up) or already taken.
        if (!point->activeInHierarchy() || point->destroyPending())
            return s.Fail(c, "the level's " + what + " point in play", "hidden");
        fixedTarget = engine::HandleOf(point);
    } else if (layer < 0) {
        return s.Fail(c, "a physics layer for " + what, "none");
    }

    const double gameStart = world.time().time, realStart = world.time().unscaledTime;
    engine::Handle<GameObject> mover;
    engine::Handle<GameObject> target;
    std::vector<Vec3> route;
    std::size_t leg = 0;
    std::vector<engine::Handle<ContactProbe>> probes;
    while (!s.ended()) {
        GameObject* vehicle = controller->currentVehicle.Get();
        GameObject* player = vehicle && vehicle->activeInHierarchy() ? vehicle : controller->currentPlayer.Get();
        if (!player || !player->activeInHierarchy()) {
            if (world.time().unscaledTime - realStart > kGotoRealSeconds) return s.Fail(c, "a player to steer", "none active");
            s.Advance();
            continue;
        }
        // A point or a landing marker is taken by the touch that ends the command: the mission
        // hides it (and destroys a point), so the touch reaches no later component; the pick-up
        // also switches the player, whose body leaves the world at once.
        if (toPoint || what == "marker") {
            GameObject* point = (toPoint ? fixedTarget : target).Get();
            if ((toPoint || mover.Get()) && (!point || point->destroyPending() || !point->activeInHierarchy())) {
                if (GameObject* previous = mover.Get()) StopPilots(*previous);
                return true;
            }
        }
        for (const auto& probe : probes) {
            if (!probe) continue;
            for (const auto& touched : probe->touched) {
                GameObject* other = touched.Get();
                if (toPoint || !other || other->layer != layer) continue;
                StopPilots(probe->gameObject());
                return true;
            }
        }
        const bool driving = player == vehicle;
        auto* probe = player->GetComponent<ContactProbe>();
        if (!probe) probe = player->AddComponent<ContactProbe>();
        if (mover.Get() != player) {
            if (GameObject* previous = mover.Get()) StopPilots(*previous);
            mover = engine::HandleOf(player);
            probe->touched.clear();
            probes.push_back(engine::HandleOf(probe));
            target = toPoint ? fixedTarget : engine::HandleOf(NearestOnLayer(world, layer, player->transform().position()));
            if (!target) return s.Fail(c, "a " + what + " to go to", "none in the level");
            const Vec3 point = CentreOf(*target);
            route = driving ? RoadRoute(player->transform().position(), point) : std::vector<Vec3>{point};
            leg = 0;
            if (driving) {
                auto* pilot = player->GetComponent<platform::vehicle::VehicleAutopilot>();
                if (!pilot) pilot = player->AddComponent<platform::vehicle::VehicleAutopilot>();
                pilot->SetTarget(route[0]);
            } else {
                auto* pilot = player->GetComponent<platform::locomotion::HeroAutopilot>();
                if (!pilot) pilot = player->AddComponent<platform::locomotion::HeroAutopilot>();
                pilot->SetTarget(route[0]);
            }
        }
        if (driving && leg + 1 < route.size()) {
            auto* pilot = player->GetComponent<platform::vehicle::VehicleAutopilot>();
            if (pilot && FlatDistance(player->transform().position(), route[leg]) < 8) pilot->SetTarget(route[++leg]);
        } else if (driving && toPoint && FlatDistance(player->transform().position(), route[leg]) < kFinalApproach) {
            // The last metres on a held pedal: the touch hides the driving controls, and the
            // autopilot must not be left writing to pedals that are gone.
            if (auto* pilot = player->GetComponent<platform::vehicle::VehicleAutopilot>(); pilot && pilot->active()) {
                pilot->Stop();
                if (auto* input = world.GetSystem<platform::virtual_input::VirtualInput>())
                    input->SetAxis(platform::vehicle::kThrottleAxis, 1);
            }
        }
        if (world.time().time - gameStart > kGotoGameSeconds)
            return s.Fail(c, "the player at the " + what + " within 180 s of game time", "at " + Where(player->transform().position()) + ", heading for " + Where(route[leg]));
        if (world.time().unscaledTime - realStart > kGotoRealSeconds)
            return s.Fail(c, "the player at the " + what + " within 600 s of real time", "at " + Where(player->transform().position()) + " (the game is frozen)");
        s.Advance();
    }
    return true;
}

}  // namespace app
