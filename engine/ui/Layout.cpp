/*
 * Computes where elements sit on the screen by building LayoutFrames from the outside in: a canvas
 * or the bare screen gives the first frame, and ChildFrame derives each deeper one from its
 * parent's alone. Nothing is cached, so a rectangle query rebuilds the whole chain from the
 * current component values. Positions stay in local units until ScreenRectOf turns a finished
 * frame into pixels.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/UI.h"
#include "engine/ui/detail/Layout.h"

namespace engine {
namespace {
Vec2 Mul(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) { return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y}; }
}  // namespace

// Blends the two size ratios as powers of two. A 2560x720 screen against 1280x720 gives logs 1 and
// 0, so match 0.5 yields 2^0.5, about 1.41. The constant mode returns its factor unchecked, and
// CanvasFrame deals with values that are not positive.
float Canvas::ComputeScaleFactor(Screen screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    // Keeps the divisions and logarithms finite when a side is 0.
    auto side = [](float v) { return std::max(v, 1.0f); };
    float logWidth = std::log2(side(static_cast<float>(screen.width)) / side(referenceResolution.x));
    float logHeight = std::log2(side(static_cast<float>(screen.height)) / side(referenceResolution.y));
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

namespace detail {

// Each canvas met on the way up replaces the last, so the final one is the outermost. Its
// enabled() state is not consulted here.
const Canvas* OuterCanvas(const GameObject& object) {
    const Canvas* outer = nullptr;
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>()) outer = c;
    return outer;
}

LayoutFrame CanvasFrame(const Canvas& canvas, Screen screen) {
    float s = canvas.ComputeScaleFactor(screen);
    // The negated test also catches NaN, which `s <= 0` would let through.
    if (!(s > 0)) s = 1;  // a zero or negative constant factor would collapse every element
    return {{0, 0}, {s, s}, {0, 0, static_cast<float>(screen.width) / s, static_cast<float>(screen.height) / s}};
}

// In a 1280x720 canvas, centred anchors and pivot with sizeDelta (100, 100) and anchoredPosition
// (10, 0) give size 100x100, reference (640, 360) and pivot position (650, 360).
LayoutFrame ChildFrame(const LayoutFrame& parent, const GameObject& child) {
    const RectTransform* rt = child.GetComponent<RectTransform>();
    if (!rt) return parent;
    Vec2 parentSize = parent.local.size();
    Vec2 size = Mul(parentSize, rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
    Vec2 reference = parent.local.min() + Mul(parentSize, Lerp(rt->anchorMin, rt->anchorMax, rt->pivot));
    Vec2 position = reference + rt->anchoredPosition;
    Vec3 scale3 = child.transform().localScale;
    LayoutFrame frame;
    // Uses the parent's scale only: the element's own scale must not move its pivot, just grow the
    // rectangle around it.
    frame.origin = parent.origin + Mul(parent.scale, position);
    frame.scale = Mul(parent.scale, {scale3.x, scale3.y});
    // Puts the pivot at (0, 0) of the element's own space, which is why children add local.min()
    // to their anchor positions.
    frame.local = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    return frame;
}

LayoutFrame FrameOf(const GameObject& object, Screen screen) {
    const Canvas* canvas = OuterCanvas(object);
    // The canvas's own object stays out of the chain because CanvasFrame already is its frame;
    // with no canvas, the walk runs up to the root.
    const GameObject* top = canvas ? &canvas->gameObject() : nullptr;
    std::vector<const GameObject*> chain;  // from `object` up to, not including, `top`
    for (const Transform* t = &object.transform(); t && &t->gameObject() != top; t = t->parent())
        chain.push_back(&t->gameObject());
    LayoutFrame frame = canvas ? CanvasFrame(*canvas, screen)
                               : LayoutFrame{{0, 0}, {1, 1}, {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)}};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) frame = ChildFrame(frame, **it);
    return frame;
}

// Sorting the corners keeps width and height from going negative under a mirrored scale, where
// Rect::Contains could never be true.
Rect ScreenRectOf(const LayoutFrame& frame) {
    Vec2 a = frame.origin + Mul(frame.scale, frame.local.min());
    Vec2 b = frame.origin + Mul(frame.scale, frame.local.max());
    return Rect::MinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

}  // namespace detail

Rect RectTransform::rect() const { return detail::FrameOf(gameObject(), ScreenOf(world())).local; }

Rect RectTransform::GetScreenRect() const { return engine::GetScreenRect(gameObject()); }

Rect GetScreenRect(const GameObject& object) {
    return detail::ScreenRectOf(detail::FrameOf(object, ScreenOf(object.world())));
}

Vec2 ScreenCenter(const RectTransform& element) { return element.GetScreenRect().center(); }
Vec2 ScreenCenter(const GameObject& object) { return GetScreenRect(object).center(); }

}  // namespace engine
