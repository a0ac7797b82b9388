/*
 * Turns what happens to a vehicle into calls on the mission or the level controller. A collision
 * with the drop point goes to the mission's DropPoint, while liquid contact and a fall both end in
 * GivePlayerChance. That picks the nearest respawn point and hands it to RestartZone, which moves
 * the vehicle later in a coroutine.
 */
#include "game/gameplay/DropCheckPoint.h"

#include "engine/core/Log.h"
#include "engine/graphics/ParticleRequests.h"
#include "engine/core/World.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/PikUpAndDropCheck.h"
#include "game/gameplay/SoundController.h"

namespace game {

void DropCheckPoint::OnCollisionEnter(engine::GameObject& other) {
    if (other.tag != kTagDropPoint) return;
    // The hero rides hidden in the vehicle, so it is found through the controller rather than a
    // search of the active objects.
    GameController_* controller = GameController_::Instance(world());
    engine::GameObject* hero = controller ? controller->currentPlayer.Get() : nullptr;
    PikUpAndDropCheck* mission = hero ? hero->GetComponent<PikUpAndDropCheck>() : nullptr;
    // Covers a missing controller, a missing hero and a hero without the component alike.
    if (!mission) mission = world().FindObjectOfType<PikUpAndDropCheck>();
    if (!mission) {
        engine::Log::Error("DropCheckPoint on " + gameObject().Path() + ": no PikUpAndDropCheck on the hero; the drop is not counted");
        return;
    }
    mission->DropPoint();
}

void DropCheckPoint::OnTriggerEnter(engine::GameObject& other) {
    if (LayerName(world(), other.layer) == kLayerLiquid) {
        engine::EmitParticles(world(), "splash", transform().position());
        engine::EmitParticles(world(), "splashRing", transform().position());
        GivePlayerChance();
    }
}

// Runs each frame, because an edge of the town has no trigger that would report the fall.
void DropCheckPoint::Update() {
    if (fall_.Fell(transform().position().y, fallFloorHeight)) GivePlayerChance();
}

// The splash sound comes first, so it plays even when no respawn follows, and it plays for a fall
// too.
void DropCheckPoint::GivePlayerChance() {
    if (SoundController* sound = SoundController::Find(world())) sound->WaterSplashPlay();
    GameController_* controller = GameController_::Instance(world());
    if (!controller) {
        engine::Log::Error("DropCheckPoint: no GameController_; the vehicle is not respawned");
        return;
    }
    // `true` asks for vehicle points: when the level lists none, the controller offers the
    // vehicle's start point.
    restartPositions = controller->RespawnPoints(true);
    engine::GameObject* point = NearestRespawnPoint(restartPositions, transform().position());
    restartTransform = engine::HandleOf(point);
    // Without any point the vehicle stays where it is.
    if (point) controller->RestartZone(*point);
}

}  // namespace game
