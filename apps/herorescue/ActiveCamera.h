// Which camera the window shows, found the way the game scene sets its cameras: a camera rig's
// brain following a live virtual camera (cut scenes, dialogs) first; else the hero's orbit
// camera while its rig is shown and its target is in play; else the vehicle camera following a
// vehicle in play. The chosen camera object's transform is the view. When none qualifies (a
// cut scene hid the rig before any vehicle drove) the last view is held; before any, an
// overview of the scene from its bounds.
//
// The minimap: an active Minimap with a target is drawn top-down from its object, into the
// rectangle of the UI element "miniMap" while that element is shown (nothing while it is
// hidden), or into the top-right corner when the UI has no such element.
#pragma once

#include <optional>

#include "engine/core/World.h"
#include "engine/render/SceneCollector.h"
#include "engine/render/SceneRenderer.h"
#include "engine/ui/UI.h"

namespace app {

class ActiveCamera {
public:
    enum class Source { Brain, Orbit, Vehicle, Held, Overview };

    // The view for this frame. `list` gives the overview its bounds.
    engine::render::ViewSetup Pick(const engine::World& world, const engine::render::SceneDrawList& list);
    Source source() const { return source_; }

private:
    std::optional<engine::render::ViewSetup> last_;
    Source source_ = Source::Overview;
};

struct MinimapView {
    engine::render::ViewSetup view;
    engine::Rect screenRect;  // UI screen pixels (origin bottom-left)
    float inset = 0;          // the picture's margin inside screenRect, in those pixels
};

// The minimap's view and where it goes on the screen, or nothing when none is shown.
std::optional<MinimapView> PickMinimap(const engine::World& world);

}  // namespace app
