// The per-screen layout of the cross-promotion icon: which screen it serves, whether the
// close button shows there, and where the icon panel sits and how large it is (canvas units).
#pragma once

#include "engine/core/Math.h"

namespace game {

enum class ScreeName { MainMenu = 0, Loading = 1, GamePlay = 2, ItemSelection = 3 };

enum class StatusOfCrossButtonShow { NO = 0, YES = 1 };

// Where a rectangle is anchored in its parent; RectTransformExtensions::SetAnchor applies one.
enum class AnchorPresets {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
    BottomStretch = 9,
    VertStretchLeft = 10,
    VertStretchRight = 11,
    VertStretchCenter = 12,
    HorStretchTop = 13,
    HorStretchMiddle = 14,
    HorStretchBottom = 15,
    StretchAll = 16,
};

struct CrossPromoModel {
    ScreeName _screenName = ScreeName::MainMenu;
    StatusOfCrossButtonShow hideButtonShowstatus = StatusOfCrossButtonShow::NO;
    AnchorPresets anchorPreset = AnchorPresets::MiddleCenter;
    engine::Vec3 iconPosition{};  // x and y are used
    engine::Vec2 iconSize{100, 100};
};

}  // namespace game
