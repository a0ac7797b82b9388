// The on-screen objective marker: an icon over the mission's current target (the person to pick
// up, then the drop point) with the player's distance to it in metres. While the target is off
// the screen, behind the camera, or outside the area the marker may use (`area`: clear of the
// banner strip, the countdown and the screen's safe margin), the marker sits on that area's edge
// towards the target and an arrow points the way. The marker is shown only while there is a
// target and the player's own camera is in charge: not in cut scenes, after the drop, or
// anywhere outside the level.
//
// Its screen position comes from the active camera (platform::active_view), the one the window
// draws from, so it is the same with or without a window.
#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/UI.h"
#include "platform/active_view/ActiveView.h"

namespace platform::minimap {
class Minimap;
}

namespace game {

class PikUpAndDropCheck;

// The colours of the current target wherever it is marked (the marker, the minimap).
inline constexpr engine::Color kPickUpTargetColour{0x3F / 255.0f, 0xE0 / 255.0f, 0xFF / 255.0f, 1};
inline constexpr engine::Color kDropTargetColour{0x5B / 255.0f, 0xE3 / 255.0f, 0x7D / 255.0f, 1};

// The mission's current target: the pick-up point while it is in the level, then the drop point
// while it is shown; nothing before the mission starts and after the drop.
struct ObjectiveTarget {
    engine::Vec3 position{};
    engine::Color colour{};
    bool drop = false;
};
std::optional<ObjectiveTarget> CurrentObjective(const PikUpAndDropCheck& mission);
// The mission of the hero in play (active), or null.
PikUpAndDropCheck* MissionInPlay(const engine::World& world);

// Where the marker goes on the screen (pixels, origin bottom-left).
struct MarkerPlacement {
    engine::Vec2 centre{};
    bool clamped = false;       // held at the area's edge: the arrow shows
    float arrowDegrees = 0;     // the arrow's turn, counter-clockwise from pointing up
};
// The marker of half size `half` for a target projected as `projection` on a screen whose
// centre is `screenCentre`, kept wholly inside `area`: at the target's point when that lies in
// front of the camera and inside, else where the line from the screen's centre towards the
// point leaves the area (straight down, "turn round", when the target is dead behind).
MarkerPlacement PlaceObjectiveMarker(const platform::active_view::ScreenProjection& projection, engine::Vec2 screenCentre,
                                     engine::Rect area, engine::Vec2 half);

// "12 m": the distance rounded to whole metres.
std::string FormatDistance(float metres);

class ObjectiveMarker : public engine::Component {
public:
    // The marker's root, anchored at the canvas's bottom-left corner with its pivot at its centre;
    // this component must sit on another object (it hides the marker).
    engine::Handle<engine::GameObject> marker;
    // The icons of the two targets; the one of the current target is shown.
    engine::Handle<engine::GameObject> pickUpIcon;
    engine::Handle<engine::GameObject> dropIcon;
    engine::Handle<engine::Image> arrow;
    engine::Handle<engine::Text> distanceText;
    // Where the marker may go; the whole screen when unset.
    engine::Handle<engine::GameObject> area;
    // Follows the player (the hero on foot, then the vehicle): the distance is measured from its
    // target.
    engine::Handle<platform::minimap::Minimap> player;
    // How far above the target's point the marker points, in metres.
    float heightAbove = 2.0f;
    // The arrow's distance from the marker's centre, in canvas units.
    float arrowOffset = 56;

    void LateUpdate() override;

private:
    void Hide();
    engine::Handle<PikUpAndDropCheck> mission_;
};

}  // namespace game
