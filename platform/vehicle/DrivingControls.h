// The on-screen driving controls: four UI buttons that write the vehicle's virtual input
// (InputNames.h) — `gasPedal` (Throttle 1), `brakePedal` (Brake 1), `steerLeft` and
// `steerRight` (Steer -1 / 1). It registers the three axes when enabled and unregisters them
// when disabled.
//
// A tap on a button (engine/ui Button::Click, the scenario runner's `tap`) latches its pedal:
// it stays pressed until tapped again, and pressing one pedal of a pair (gas and brake, left and
// right) lets go of the other. The front end holds a pedal with Press and Release instead
// (finger down and up). The buttons' listeners are added when the component starts, so set the
// fields before its first frame. AddDrivingControls builds the buttons and the component.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"

namespace platform::virtual_input {
class VirtualInput;
}

namespace platform::vehicle {

enum class Pedal { Gas, Brake, Left, Right };

class DrivingControls : public engine::Component {
public:
    engine::Handle<engine::Button> gasPedal;
    engine::Handle<engine::Button> brakePedal;
    engine::Handle<engine::Button> steerLeft;
    engine::Handle<engine::Button> steerRight;

    void Press(Pedal pedal);
    void Release(Pedal pedal);
    // What a tap does: presses a released pedal, releases a pressed one.
    void Toggle(Pedal pedal);
    void ReleaseAll();
    bool pressed(Pedal pedal) const { return held_[static_cast<int>(pedal)]; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    virtual_input::VirtualInput* Input() const;
    void Write();

    bool held_[4] = {};
    bool missingInputLogged_ = false;
};

// Adds to `root` (under a Canvas) the four buttons, named after the fields, at the lower
// corners of the screen (steering left, pedals right), and the DrivingControls wired to them.
DrivingControls& AddDrivingControls(engine::GameObject& root);

}  // namespace platform::vehicle
