// Which camera the player is looking through, chosen the way the game scene sets its cameras:
// a camera rig's brain following a live virtual camera (cut scenes, dialogs) first; else the
// hero's orbit camera while its rig is shown and its target is in play; else the vehicle camera
// following a vehicle in play; else none. The pose carries the chosen camera's field of view
// (the orbit and vehicle cameras widen theirs in flight and with speed, and keep a view wide
// enough across on narrow screens; a rig's shots use the default). The windowed renderer draws the scene from this view and game code projects points
// with it, so both agree in every mode.
#pragma once

#include <optional>

#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace platform::active_view {

enum class ViewSource { Brain, Orbit, Vehicle };

// A perspective camera: where it stands, how it is turned (looking along its +Z, +Y up).
struct CameraPose {
    engine::Vec3 position{};
    engine::Quat rotation{};
    float verticalFovDegrees = 60;
    // The view is at least this wide across on any screen (0: no floor); see VerticalFovOn.
    float minHorizontalFovDegrees = 0;
};

// The vertical field of view `pose` is drawn with on a screen of `width` x `height` pixels: its
// own, widened on a screen too narrow for it to span `minHorizontalFovDegrees` across (a 4:3
// screen shows as much to the sides as a wide one, and more above and below). The renderer and
// ProjectToScreen both use it.
float VerticalFovOn(const CameraPose& pose, float width, float height);

struct ActiveView {
    CameraPose pose;
    ViewSource source = ViewSource::Orbit;
};

// The camera in charge this frame, or nothing when none qualifies.
std::optional<ActiveView> FindActiveView(const engine::World& world);

// Where `point` appears on a screen of `width` x `height` pixels (origin bottom-left, y up) and
// whether it lies in front of the camera. A point behind the camera is mirrored through it, so
// its direction from the screen's centre still tells which way to turn.
struct ScreenProjection {
    engine::Vec2 point{};
    bool inFront = false;
};
ScreenProjection ProjectToScreen(const CameraPose& pose, engine::Vec3 point, float width, float height);

}  // namespace platform::active_view
