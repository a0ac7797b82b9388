// Anchor presets for user-interface rectangles.
#pragma once

#include "engine/ui/UI.h"
#include "game/plugins/crosspromo/CrossPromoModel.h"

namespace game {

struct RectTransformExtensions {
    // Sets anchor min, then anchor max, then (for the corner and edge-centre presets) the
    // pivot. BottomCenter leaves the pivot as it was; BottomStretch changes nothing; the
    // stretch presets keep the pivot. A value outside the enumeration changes nothing.
    static void SetAnchor(engine::RectTransform& source, AnchorPresets allign);
};

}  // namespace game
