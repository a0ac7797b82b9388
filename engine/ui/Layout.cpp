/*
 * Works out where UI elements land on the screen. A query finds the outermost canvas, builds its
 * root frame from the screen and the reserved strip, then applies each object's anchors, pivot,
 * offset and scale from the top down until it reaches the one asked for. A frame holds the pivot's
 * screen position, the pixels per unit, the rectangle relative to that pivot, and the strip in
 * screen pixels. Nothing is kept between calls, so a changed screen, strip or transform shows in
 * the next query.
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

// Blends logarithms of the two size ratios: 2560 x 720 against 1280 x 720 gives 1 and 0, so a
// match of 0.5 yields 2^0.5, about 1.41, while Expand yields 1. Sides are raised to 1 first to
// keep the logarithms finite.
float Canvas::ComputeScaleFactor(Screen screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
    auto side = [](float v) { return std::max(v, 1.0f); };
    float logWidth = std::log2(side(static_cast<float>(screen.width)) / side(referenceResolution.x));
    float logHeight = std::log2(side(static_cast<float>(screen.height)) / side(referenceResolution.y));
    if (screenMatchMode == ScreenMatchMode::Expand) return std::exp2(std::min(logWidth, logHeight));
    float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Rect ReservedStrip::On(Screen screen) const {
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    const float band = std::clamp(height, 0.0f, h);
    switch (edge) {
        case Edge::Top: return {0, h - band, w, band};
        case Edge::Bottom: return {0, 0, w, band};
        case Edge::None: break;
    }
    return {0, 0, w, 0};
}

namespace detail {

const Canvas* OuterCanvas(const GameObject& object) {
    const Canvas* outer = nullptr;
    // Runs on to the root instead of stopping at the first canvas, so the last one found is the
    // outermost.
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>()) outer = c;
    return outer;
}

LayoutFrame CanvasFrame(const Canvas& canvas, Screen screen, ReservedStrip strip) {
    float s = canvas.ComputeScaleFactor(screen);
    if (!(s > 0)) s = 1;  // a zero or negative constant factor would collapse every element
    return {{0, 0}, {s, s}, {0, 0, static_cast<float>(screen.width) / s, static_cast<float>(screen.height) / s}, strip.On(screen)};
}

namespace {
// `parent`'s rectangle less its rows under the reserved strip, in the parent's own space.
Rect ClearOfStrip(const LayoutFrame& parent) {
    // The strip is in pixels and the rectangle in local units, so edges are compared on the screen
    // and converted back. At scale 2 and origin 0, a height of 360 under a strip from 620 to 720
    // becomes 620 / 2 = 310.
    Rect r = parent.local;
    const Rect& strip = parent.reserved;
    if (strip.height <= 0 || !(parent.scale.y > 0)) return r;
    const float bottom = parent.origin.y + parent.scale.y * r.y;
    const float top = parent.origin.y + parent.scale.y * (r.y + r.height);
    // Half a pixel of slack absorbs rounding. A parent already cut to end at the strip fails the
    // second test, so nested elements are not trimmed twice.
    if (strip.y + strip.height >= top - 0.5f && strip.y < top) {  // a strip along the top edge
        const float newTop = std::max(bottom, strip.y);
        r.height = (newTop - parent.origin.y) / parent.scale.y - r.y;
    } else if (strip.y <= bottom + 0.5f && strip.y + strip.height > bottom) {  // along the bottom
        const float newBottom = std::min(top, strip.y + strip.height);
        const float localBottom = (newBottom - parent.origin.y) / parent.scale.y;
        // Must come before r.y moves, since it needs the old bottom.
        r.height -= localBottom - r.y;
        r.y = localBottom;
    }
    return r;
}
}  // namespace

LayoutFrame ChildFrame(const LayoutFrame& parent, const GameObject& child) {
    const RectTransform* rt = child.GetComponent<RectTransform>();
    // Without a RectTransform the object's own localScale is ignored too.
    if (!rt) return parent;
    const Rect area = rt->keepClearOfReservedStrip ? ClearOfStrip(parent) : parent.local;
    Vec2 parentSize = area.size();
    Vec2 size = Mul(parentSize, rt->anchorMax - rt->anchorMin) + rt->sizeDelta;
    Vec2 reference = area.min() + Mul(parentSize, Lerp(rt->anchorMin, rt->anchorMax, rt->pivot));
    Vec2 position = reference + rt->anchoredPosition;
    Vec3 scale3 = child.transform().localScale;
    LayoutFrame frame;
    // Uses the parent's scale alone; the element's own scale enters below, so it grows about its
    // pivot.
    frame.origin = parent.origin + Mul(parent.scale, position);
    frame.scale = Mul(parent.scale, {scale3.x, scale3.y});
    frame.local = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
    frame.reserved = parent.reserved;
    return frame;
}

LayoutFrame FrameOf(const GameObject& object, Screen screen, ReservedStrip strip) {
    const Canvas* canvas = OuterCanvas(object);
    const GameObject* top = canvas ? &canvas->gameObject() : nullptr;
    std::vector<const GameObject*> chain;  // from `object` up to, not including, `top`
    // The canvas's own object is left out, so its RectTransform has no effect; without a canvas
    // the chain includes the root.
    for (const Transform* t = &object.transform(); t && &t->gameObject() != top; t = t->parent())
        chain.push_back(&t->gameObject());
    LayoutFrame frame = canvas ? CanvasFrame(*canvas, screen, strip)
                               : LayoutFrame{{0, 0}, {1, 1}, {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)},
                                             strip.On(screen)};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) frame = ChildFrame(frame, **it);
    return frame;
}

Rect ScreenRectOf(const LayoutFrame& frame) {
    // A negative scale swaps the corners, hence the sorting below.
    Vec2 a = frame.origin + Mul(frame.scale, frame.local.min());
    Vec2 b = frame.origin + Mul(frame.scale, frame.local.max());
    return Rect::MinMax({std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)});
}

}  // namespace detail

Rect RectTransform::rect() const {
    return detail::FrameOf(gameObject(), ScreenOf(world()), ReservedStripOf(world())).local;
}

// Qualified because the member's name hides the free function.
Rect RectTransform::GetScreenRect() const { return engine::GetScreenRect(gameObject()); }

Rect GetScreenRect(const GameObject& object) {
    return detail::ScreenRectOf(detail::FrameOf(object, ScreenOf(object.world()), ReservedStripOf(object.world())));
}

Vec2 ScreenCenter(const RectTransform& element) { return element.GetScreenRect().center(); }
Vec2 ScreenCenter(const GameObject& object) { return GetScreenRect(object).center(); }

}  // namespace engine
