// Puts the world's sound listener at the camera the player sees, every frame after the cameras
// moved: a camera rig's brain following a live virtual camera (cut scenes) first; else the
// hero's orbit camera while it is shown and its target is in play; else the vehicle camera
// following a vehicle in play; else the listener stays where it was. Positional sounds pan and
// fall off from there.
#pragma once

#include "engine/core/Component.h"

namespace game {

class SoundListener : public engine::Component {
public:
    void LateUpdate() override;
};

}  // namespace game
