// Internal to engine_ui: the mapping from an element's own space to the screen, shared by
// rectangle queries (walking up) and the draw list (walking down).
#pragma once

#include "engine/ui/UI.h"

namespace engine::detail {

// screen point = origin + scale * p, for p in the element's own space; `local` is the
// element's rectangle in that space.
struct LayoutFrame {
    Vec2 origin{};
    Vec2 scale{1, 1};
    Rect local;
    // The reserved strip in screen space (empty: none), which children that keep clear of it
    // are laid out beside.
    Rect reserved;
};

// The outermost object at or above `object` that carries a Canvas, or null.
const Canvas* OuterCanvas(const GameObject& object);
// The frame of a canvas's object: the whole screen.
LayoutFrame CanvasFrame(const Canvas& canvas, Screen screen, ReservedStrip strip);
// The frame of `child` inside its parent's frame.
LayoutFrame ChildFrame(const LayoutFrame& parent, const GameObject& child);
// The frame of any object, from the screen down.
LayoutFrame FrameOf(const GameObject& object, Screen screen, ReservedStrip strip);
// The frame's rectangle on the screen (min corner lowest even under negative scale).
Rect ScreenRectOf(const LayoutFrame& frame);

}  // namespace engine::detail
