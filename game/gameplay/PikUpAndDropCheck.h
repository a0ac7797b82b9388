// The rescue mission on the hero: touching the person in trouble (a body tagged "PikUpChild"
// or "AmbulancePickPoint") switches the player into the level's vehicle; touching the drop
// point (tagged "DropPoint") counts the drop and starts the level's closing cut scene. A
// landing marker (a trigger on layer "GreenCP") toggles the jetpack and lands a flying hero,
// once per marker; water (a trigger on layer "Liquid") sends the hero back to the nearest
// respawn point, and so does falling below the town's floor (off its edge, on foot or flying).
//
// Each pick-up and each drop counts once: a contact after the point was taken (several
// colliders of one body, the hero and the vehicle in one step) is ignored.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace platform::locomotion {
class ThirdPersonController;
}

namespace game {

class CutSceneController;
class DemoJetPack;

inline constexpr std::string_view kTagPikUpChild = "PikUpChild";
inline constexpr std::string_view kTagAmbulancePickPoint = "AmbulancePickPoint";
inline constexpr std::string_view kTagDropPoint = "DropPoint";
inline constexpr std::string_view kLayerLiquid = "Liquid";
inline constexpr std::string_view kLayerGreenCP = "GreenCP";

// The point of `points` nearest to `from` in straight 3-D distance; of equal distances the one
// listed first; the first entry when none is nearer than 1000000; null for an empty list.
engine::GameObject* NearestRespawnPoint(const std::vector<engine::Handle<engine::GameObject>>& points, engine::Vec3 from);

// The name of the physics layer `layer` in `world` ("" without a physics system).
std::string_view LayerName(engine::World& world, int layer);

// The height below which the player has left the town and is brought back as from water,
// unless the scene's content sets another.
inline constexpr float kDefaultFallFloorHeight = -20.0f;

// Tells, frame by frame, when a position first drops below the floor height: once per fall,
// armed again once the position is back above it.
class FallWatch {
public:
    // True in the frame `height` first lies below `floor`.
    bool Fell(float height, float floor) {
        const bool below = height < floor;
        const bool fell = below && !below_;
        below_ = below;
        return fell;
    }

private:
    bool below_ = false;
};

class PikUpAndDropCheck : public engine::Component {
public:
    engine::Handle<engine::GameObject> pickObject;
    engine::Handle<engine::GameObject> dropObject;
    // The hero's jetpack; when unset, the first one on the hero or below it.
    engine::Handle<DemoJetPack> demoJetPack;
    // The closing cut scene started when the hero itself touches the drop point; when unset,
    // the current level's.
    engine::Handle<CutSceneController> cutScene;
    std::vector<engine::Handle<engine::GameObject>> restartPositions;
    engine::Handle<engine::GameObject> restartTransform;
    // Below this height (world y) the hero has fallen out of the town: it is brought back as
    // from water. Set from the scene's content.
    float fallFloorHeight = kDefaultFallFloorHeight;

    // Drops made in the current level; reset when the hero rig starts. Kept in the world's
    // GameSession.
    static int& totalDropNo(engine::World& world);

    // The vehicle reached the drop point: hide and destroy it, count the drop, start the
    // current level's closing cut scene.
    void DropPoint();
    // The hero fell into water: respawn at the nearest point, jetpack toggled, flying off.
    void GivePlayerChance();
    // Closes the jetpack (after a respawn).
    void CheckJetPack();

    void Start() override;
    // Watches for a fall below fallFloorHeight.
    void Update() override;
    void OnCollisionEnter(engine::GameObject& other) override;
    void OnTriggerEnter(engine::GameObject& other) override;

private:
    void PickUp();
    // Hides and destroys the drop point and counts the drop; false when it was already taken.
    bool TakeDrop();
    void ToggleJetPack();
    void LandIfFlying();
    platform::locomotion::ThirdPersonController* Locomotion();
    DemoJetPack* JetPack();
    bool picked_ = false;
    engine::Handle<engine::GameObject> passenger_;  // the person riding to the drop
    FallWatch fall_;
};

}  // namespace game
