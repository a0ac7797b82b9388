// The person picked up rides in the vehicle to the drop: a copy of the person's model on the
// vehicle's passenger seat playing its "seated" clip. Only the model is copied (no trigger, no
// stand-in parts); headless nothing is read or drawn.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace game {

// The seat, in the vehicle's own space (x right, y up, z forward; metres above its origin): beside
// the driver, low enough that the tallest person's head stays under the roof of the vehicle's
// part named "cabin" (`kHeadRoom` below its top), or `kPassengerSeat` without such a part.
inline constexpr engine::Vec3 kPassengerSeat{0.38f, 0.15f, -0.2f};
inline constexpr float kHeadRoom = 1.45f;
engine::Vec3 PassengerSeat(const engine::GameObject& vehicle);

// Seats a copy of `person`'s model on `vehicle`; an empty handle when the person shows no model
// (a figure of parts, the bomb), which then rides unseen as before.
engine::Handle<engine::GameObject> SeatPassenger(const engine::GameObject& person, engine::GameObject& vehicle);

}  // namespace game
