/*
 * Runs the rescue from the hero's contacts. Start finds the level's pick and drop points and gets
 * the hero flying, PickUp reveals the drop point, and TakeDrop counts the delivery before a
 * closing cut scene is started. picked_ guards the first step against repeats; the pending
 * destruction of the drop object guards the second. Water and falls both end in GivePlayerChance,
 * which moves the hero and lands it. Jetpack and flight are separate states, so the code switches
 * them side by side.
 */
#include "game/gameplay/PikUpAndDropCheck.h"

#include "game/gameplay/SoundController.h"

#include "engine/core/Log.h"
#include "engine/graphics/ParticleRequests.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsSystem.h"
#include "game/gameplay/CutSceneController.h"
#include "game/gameplay/DemoJetPack.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/Passenger.h"
#include "game/gameplay/SoundController.h"
#include "game/session/GameSession.h"
#include "platform/locomotion/ThirdPersonController.h"

namespace game {

using engine::GameObject;

// The comparison is strict, so for distances 12, 5 and 5 the second point wins. Handles that no
// longer resolve are skipped.
GameObject* NearestRespawnPoint(const std::vector<engine::Handle<GameObject>>& points, engine::Vec3 from) {
    GameObject* best = nullptr;
    // Starting from the first live entry gives a result even when the points all lie 1000000 or
    // farther away.
    for (const auto& p : points)
        if ((best = p.Get())) break;
    float bestDistance = 1000000.0f;
    for (const auto& p : points) {
        GameObject* point = p.Get();
        if (!point) continue;
        const float distance = engine::Vec3::Distance(point->transform().position(), from);
        if (bestDistance > distance) {
            bestDistance = distance;
            best = point;
        }
    }
    return best;
}

std::string_view LayerName(engine::World& world, int layer) {
    engine::PhysicsSystem* physics = engine::PhysicsSystem::Of(world);
    return physics ? std::string_view(physics->LayerToName(layer)) : std::string_view();
}

void PikUpAndDropCheck::Start() {
    picked_ = false;
    totalDropNo(world()) = 0;
    GameController_* controller = GameController_::Instance(world());
    LevelManager* manager = controller ? controller->levelManager.Get() : nullptr;
    if (!manager) manager = world().FindObjectOfType<LevelManager>();
    if (manager) {
        // The manager gets the controller's level before it is asked for the points, so both work
        // on the same level.
        if (controller) manager->currentLevel = controller->currentLevel;
        pickObject = engine::HandleOf(manager->GetPickPoint());
        dropObject = engine::HandleOf(manager->GetDropPoint());
        if (!cutScene) cutScene = engine::HandleOf(manager->GetCutScene());
    } else {
        engine::Log::Error("PikUpAndDropCheck on " + gameObject().Path() + ": no LevelManager; the level has no mission points");
    }
    if (GameObject* pick = pickObject.Get()) pick->SetActive(true);
    if (GameObject* drop = dropObject.Get()) drop->SetActive(false);
    // ToggleFly flips the state, so a hero that already flies is left alone; another call would
    // ground it.
    if (auto* locomotion = Locomotion(); locomotion && !locomotion->isFlying()) {
        ToggleJetPack();
        locomotion->ToggleFly();
    }
}

platform::locomotion::ThirdPersonController* PikUpAndDropCheck::Locomotion() {
    return GetComponent<platform::locomotion::ThirdPersonController>();
}

DemoJetPack* PikUpAndDropCheck::JetPack() {
    // A jetpack once found is kept; a failed search leaves the handle empty and is repeated on the
    // next call.
    if (!demoJetPack) demoJetPack = engine::HandleOf(gameObject().GetComponentInChildren<DemoJetPack>(true));
    return demoJetPack.Get();
}

void PikUpAndDropCheck::ToggleJetPack() {
    if (DemoJetPack* pack = JetPack()) pack->opencloseBtnEvent();
}

void PikUpAndDropCheck::LandIfFlying() {
    if (auto* locomotion = Locomotion(); locomotion && locomotion->isFlying()) locomotion->ToggleFly();
}

// The hero's own arrival plays cutScene, while DropPoint looks up the level's scene for a vehicle.
// TakeDrop comes first so that a repeated contact cannot start the scene again.
void PikUpAndDropCheck::OnCollisionEnter(GameObject& other) {
    if (other.tag == kTagPikUpChild || other.tag == kTagAmbulancePickPoint) {
        PickUp();
    } else if (other.tag == kTagDropPoint) {
        if (!TakeDrop()) return;
        if (GameObject* pick = pickObject.Get()) pick->SetActive(false);
        if (CutSceneController* scene = cutScene.Get())
            scene->StartLastCutScene();
        else
            engine::Log::Error("PikUpAndDropCheck on " + gameObject().Path() + ": cutScene is not set; the level cannot complete");
    }
}

void PikUpAndDropCheck::PickUp() {
    if (picked_) return;
    // Set before any other work, so later contacts with the same person change nothing.
    picked_ = true;
    GameController_* level = GameController_::Instance(world());
    if (GameObject* pick = pickObject.Get()) {
        // The passenger is seated while the pick object still exists, and remembered so that
        // TakeDrop can remove it.
        if (GameObject* vehicle = level ? level->currentVehicle.Get() : nullptr) passenger_ = SeatPassenger(*pick, *vehicle);
        pick->SetActive(false);
        world().Destroy(*pick);
    }
    if (GameObject* drop = dropObject.Get()) drop->SetActive(true);
    if (SoundController* sound = SoundController::Find(world())) sound->PickUpChimePlay();
    if (level) level->EnableVehicleControls();
}

bool PikUpAndDropCheck::TakeDrop() {
    GameObject* drop = dropObject.Get();
    // Destruction is deferred, so the handle may still resolve. Of two contacts in one step, the
    // first raises the count from 0 to 1 and the second stops here.
    if (!drop || drop->destroyPending()) return false;
    drop->SetActive(false);
    world().Destroy(*drop);
    // The person gets out at the drop.
    if (GameObject* rider = passenger_.Get()) world().Destroy(*rider);
    ++totalDropNo(world());
    if (SoundController* sound = SoundController::Find(world())) sound->DropFanfarePlay();
    return true;
}

void PikUpAndDropCheck::DropPoint() {
    // The drop is taken and counted at this point, even if no closing scene is found below.
    if (!TakeDrop()) return;
    GameController_* controller = GameController_::Instance(world());
    LevelManager* manager = controller ? controller->levelManager.Get() : nullptr;
    if (!manager) manager = world().FindObjectOfType<LevelManager>();
    CutSceneController* scene = manager ? manager->GetCutScene() : nullptr;
    if (scene)
        scene->StartLastCutScene();
    else
        engine::Log::Error("PikUpAndDropCheck: no closing cut scene for the current level; the level cannot complete");
}

void PikUpAndDropCheck::OnTriggerEnter(GameObject& other) {
    const std::string_view layer = LayerName(world(), other.layer);
    if (layer == kLayerGreenCP) {
        ToggleJetPack();
        LandIfFlying();
        // Switching the marker off keeps a second contact from toggling the jetpack back.
        other.SetActive(false);
    }
    if (layer == kLayerLiquid) {
        engine::EmitParticles(world(), "splash", transform().position());
        engine::EmitParticles(world(), "splashRing", transform().position());
        GivePlayerChance();
    }
}

void PikUpAndDropCheck::Update() {
    // With the floor at -20, heights of -19, -21 and -30 give false, true, false: one respawn per
    // fall, not one per frame.
    if (fall_.Fell(transform().position().y, fallFloorHeight)) GivePlayerChance();
}

void PikUpAndDropCheck::GivePlayerChance() {
    if (SoundController* sound = SoundController::Find(world())) sound->WaterSplashPlay();
    GameController_* controller = GameController_::Instance(world());
    if (!controller) {
        engine::Log::Error("PikUpAndDropCheck: no GameController_; the hero is not respawned");
        return;
    }
    restartPositions = controller->RespawnPoints(false);
    // The distance is measured from where the hero went down, so the point is chosen before
    // ResetPosition moves the hero.
    GameObject* point = NearestRespawnPoint(restartPositions, transform().position());
    restartTransform = engine::HandleOf(point);
    if (point) controller->ResetPosition(*point);
    ToggleJetPack();
    LandIfFlying();
}

void PikUpAndDropCheck::CheckJetPack() {
    if (DemoJetPack* pack = JetPack()) pack->jetPackStop();
}

// The result is a reference, so Start can zero the counter and TakeDrop can raise it in place.
int& PikUpAndDropCheck::totalDropNo(engine::World& world) { return GameSession::Of(world).totalDropNo; }

}  // namespace game
