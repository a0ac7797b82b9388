/*
 * Puts a copy of a person's model on a seat derived from the vehicle's cabin, parented to the
 * vehicle so that it rides along.
 */
#include "game/gameplay/Passenger.h"

#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ModelRenderer.h"

namespace game {

engine::Vec3 PassengerSeat(const engine::GameObject& vehicle) {
    for (const engine::Transform* child : vehicle.transform().children()) {
        if (child->gameObject().name() != "cabin") continue;
        const auto* cabin = child->gameObject().GetComponent<engine::MeshRenderer>();
        // Only the first child named "cabin" is considered; without a mesh it leads to the fixed
        // seat.
        if (!cabin) break;
        const engine::Vec3 at = child->localPosition;
        // A cabin centred at height 1.2 and 1.4 tall has its top at 1.9, so the seat is at 0.45.
        return {kPassengerSeat.x, at.y + cabin->size.y / 2 - kHeadRoom, at.z};
    }
    return kPassengerSeat;
}

engine::Handle<engine::GameObject> SeatPassenger(const engine::GameObject& person, engine::GameObject& vehicle) {
    const engine::Vec3 seat = PassengerSeat(vehicle);
    const auto* look = person.GetComponent<engine::ModelRenderer>();
    // Checked before anything is created, so a refusal leaves no empty rider behind.
    if (!look || look->model.empty()) return {};
    engine::GameObject& rider = vehicle.world().CreateObject("passenger", &vehicle.transform());
    rider.transform().localPosition = seat;
    auto* copy = rider.AddComponent<engine::ModelRenderer>();
    copy->model = look->model;
    copy->Play("seated");
    return engine::HandleOf(&rider);
}

}  // namespace game
