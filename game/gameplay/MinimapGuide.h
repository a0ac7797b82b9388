// What the minimap draws over its top-down picture: the roads as light strips, the player as an
// arrow turned to its heading, and the mission's current target as an icon of its colour (held
// on the picture's edge, towards the target, while it lies beyond it). DrawMinimap works the
// shapes out; the component lays them out as images inside the minimap's frame each frame, so
// what the minimap is asked to draw can be read without a window.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/ui/UI.h"
#include "game/gameplay/ObjectiveMarker.h"
#include "platform/minimap/Minimap.h"

namespace game {

class PikUpAndDropCheck;

// A road's centre line on the ground (world x, z) and its full width in metres.
struct MinimapRoad {
    engine::Vec2 from{}, to{};
    float width = 10;
};

// A shape on the screen, pixels with the origin at the bottom-left: its centre, its size before
// the turn, the turn in degrees counter-clockwise.
struct MinimapShape {
    engine::Vec2 centre{};
    engine::Vec2 size{};
    float degrees = 0;
};

struct MinimapPicture {
    std::vector<MinimapShape> roads;  // cut to the picture; one per road that shows
    MinimapShape player;              // an arrow pointing up at degrees 0
    std::optional<MinimapShape> target;
    bool targetOnEdge = false;
    engine::Color targetColour{};
};

// The shapes for `view` drawn into `picture` (screen pixels): roads at least `minRoadPixels`
// wide, each lengthened by half its width at both ends so junctions close, cut to the picture;
// the player arrow and the target icon of `iconPixels` on a side, the icon kept inside.
MinimapPicture DrawMinimap(const platform::minimap::MapView& view, engine::Rect picture,
                           const std::vector<MinimapRoad>& roads, engine::Vec3 playerPosition,
                           engine::Vec3 playerForward, const std::optional<ObjectiveTarget>& target,
                           float iconPixels, float minRoadPixels = 3);

class MinimapGuide : public engine::Component {
public:
    engine::Handle<platform::minimap::Minimap> minimap;
    // The minimap's frame (its RectTransform has equal anchors); the shapes go inside it.
    engine::Handle<engine::GameObject> frame;
    std::vector<MinimapRoad> roads;
    // One image per road, anchored at the frame's bottom-left corner, pivot at the centre.
    std::vector<engine::Handle<engine::Image>> roadImages;
    engine::Handle<engine::Image> player;
    engine::Handle<engine::Image> target;

    void LateUpdate() override;

private:
    engine::Handle<PikUpAndDropCheck> mission_;
};

}  // namespace game
