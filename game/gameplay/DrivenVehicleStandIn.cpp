#include "game/gameplay/DrivenVehicleStandIn.h"

#include "game/gameplay/GameController_.h"
#include "platform/minimap/Minimap.h"

namespace game {

namespace {
// The level controller's minimap when it follows `from`, else null.
platform::minimap::Minimap* MapFollowing(engine::World& world, const engine::GameObject* from) {
    GameController_* controller = GameController_::Instance(world);
    platform::minimap::Minimap* map = controller ? controller->miniMapFollow.Get() : nullptr;
    return map && from && map->target() == from ? map : nullptr;
}
}  // namespace

void DrivenVehicleStandIn::OnEnable() {
    GameController_* controller = GameController_::Instance(world());
    engine::GameObject* vehicle = controller ? controller->currentVehicle.Get() : nullptr;
    if (!vehicle || !vehicle->activeSelf()) return;
    vehicle->SetActive(false);
    hidden_ = engine::HandleOf(vehicle);
    engine::GameObject* copy = standIn.Get();
    if (auto* map = MapFollowing(world(), vehicle); map && copy) map->SetTarget(*copy);
}

void DrivenVehicleStandIn::OnDisable() {
    engine::GameObject* vehicle = hidden_.Get();
    hidden_ = {};
    // A scene being torn down takes the vehicle with it: nothing to show.
    if (!vehicle || vehicle->destroyPending() || gameObject().destroyPending()) return;
    vehicle->SetActive(true);
    if (auto* map = MapFollowing(world(), standIn.Get())) map->SetTarget(*vehicle);
}

}  // namespace game
