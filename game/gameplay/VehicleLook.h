// Moves a vehicle's model as the car drives: its wheel nodes roll with the car's speed along its
// heading and the front pair turns with the steering, and a material of flashing lights (the
// ambulance's beacons) glows on and off. Without a VehicleController on the object (a parked
// copy, a showcase) the wheels stand still; the beacons flash all the same. Nothing here reads
// a model: headless it only sets the renderer's turns and glow.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/graphics/ModelRenderer.h"
#include "platform/vehicle/VehicleController.h"

namespace game {

class VehicleLook : public engine::Component {
public:
    // The drawn wheels' radius (m): a turn of the wheel is 2π of it along the road.
    float wheelRadius = 0.35f;
    // How fast the drawn front wheels follow the steering (degrees a second).
    float steerRate = 240.0f;
    // The material that flashes, its flashes a second and its glow between flashes.
    std::string flashMaterial = "beacon";
    float flashHz = 2.0f;
    float offGlow = 0.05f;

    // The wheels' roll (degrees, forwards positive) and the front pair's steer (degrees, right
    // positive), as set on the model.
    float roll() const { return roll_; }
    float steer() const { return steer_; }

    void Start() override;
    void Update() override;
    // Moves the wheels and lights on by `seconds` of driving, the flashes to `clock` seconds.
    void Advance(float seconds, double clock);

private:
    engine::Handle<engine::ModelRenderer> model_;
    engine::Handle<platform::vehicle::VehicleController> car_;
    float roll_ = 0, steer_ = 0;
};

}  // namespace game
