/*
 * Lays roads, a player arrow and an objective icon over the minimap. DrawMinimap is plain
 * arithmetic: it maps world positions through the map's view to shapes in screen pixels, cut or
 * clamped to the picture, and touches no UI object. LateUpdate gathers its input each frame, calls
 * it, and moves, recolours, shows or hides existing images to match. Place converts from screen
 * pixels to the frame's own units, so the shapes and the frame's rectangle must come from the same
 * screen space.
 */
#include "game/gameplay/MinimapGuide.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/PikUpAndDropCheck.h"

namespace game {
namespace {

constexpr float kDegreesPerRadian = 57.29577951f;

// Cuts the line a-b to the box [lo, hi] (Liang-Barsky); false when nothing of it is inside.
bool Clip(engine::Vec2& a, engine::Vec2& b, engine::Vec2 lo, engine::Vec2 hi) {
    // t0 and t1 bound the part kept, as fractions of the line. With x running from -10 to 30 and a
    // box from 0 to 20, the left edge gives 10/40 = 0.25 and the right edge 30/40 = 0.75, which
    // leaves x from 0 to 20.
    float t0 = 0, t1 = 1;
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float p[4] = {-dx, dx, -dy, dy};
    const float q[4] = {a.x - lo.x, hi.x - a.x, a.y - lo.y, hi.y - a.y};
    for (int i = 0; i < 4; ++i) {
        // The line runs parallel to this edge, so there is no crossing to divide for: it is either
        // outside altogether or not limited by the edge.
        if (std::fabs(p[i]) < 1e-9f) {
            if (q[i] < 0) return false;
            continue;
        }
        const float t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both ends are measured from the old `a`, which the next line overwrites.
    const engine::Vec2 start = a;
    a = {start.x + dx * t0, start.y + dy * t0};
    b = {start.x + dx * t1, start.y + dy * t1};
    return true;
}

// The distance on the ground (x, z) from `p` to the segment a-b.
float DistanceToSegment(engine::Vec2 p, engine::Vec2 a, engine::Vec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    // t is the nearest point's place along the segment, held to its ends; a segment of no length
    // counts as the point `a`.
    const float t = lengthSquared > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return std::hypot(p.x - (a.x + dx * t), p.y - (a.y + dy * t));
}

void Place(engine::Image& image, const MinimapShape& shape, engine::Rect frame, float scale) {
    if (auto* rt = image.gameObject().GetComponent<engine::RectTransform>()) {
        // Positions count from the frame's x, y corner in unscaled units: a centre at 150 with the
        // frame at 100 and a scale of 2 gives 25.
        rt->anchoredPosition = {(shape.centre.x - frame.x) / scale, (shape.centre.y - frame.y) / scale};
        rt->sizeDelta = {shape.size.x / scale, shape.size.y / scale};
    }
    image.rotationDegrees = shape.degrees;
}

void Show(engine::GameObject& o, bool shown) {
    if (o.activeSelf() != shown) o.SetActive(shown);
}

}  // namespace

MinimapPicture DrawMinimap(const platform::minimap::MapView& view, engine::Rect picture,
                           const std::vector<MinimapRoad>& roads, engine::Vec3 playerPosition,
                           engine::Vec3 playerForward, const std::optional<ObjectiveTarget>& target,
                           float iconPixels, float minRoadPixels) {
    MinimapPicture out;
    // Pixels per metre: a picture 200 pixels high over a half height of 50 metres gives 2.
    const float perMetre = view.halfHeight > 0 ? picture.height * 0.5f / view.halfHeight : 1.0f;
    const engine::Vec2 c = picture.center();
    const platform::minimap::MapView::Turn turn = view.turn();
    const auto toPicture = [&](engine::Vec3 world) {
        const engine::Vec2 o = turn.Offset(world);
        return engine::Vec2{c.x + o.x * perMetre, c.y + o.y * perMetre};
    };
    // Every point of the picture lies within `reach` metres of the view's centre: a road whose
    // strip (each point within its width of the centre line) stays farther is cut away whole, and
    // is passed over without working it out (with metres to spare for rounding).
    const float reach = std::hypot(picture.width, picture.height) * 0.5f / perMetre;
    const engine::Vec2 centre{view.centre.x, view.centre.z};
    for (const MinimapRoad& road : roads) {
        const float width = std::max(road.width * perMetre, minRoadPixels);
        // The width is turned back into metres because minRoadPixels may have widened the strip.
        // The test is passed over when perMetre is not positive, as for a picture without height,
        // since `reach` is then no usable distance.
        if (perMetre > 0 && DistanceToSegment(centre, road.from, road.to) > reach + width / perMetre + 5.0f) continue;
        // A road point's y is the world's z; the height is taken from the view's centre.
        engine::Vec2 a = toPicture({road.from.x, view.centre.y, road.from.y});
        engine::Vec2 b = toPicture({road.to.x, view.centre.y, road.to.y});
        const float length = std::hypot(b.x - a.x, b.y - a.y);
        // Must come before the division by length below.
        if (length < 1e-3f) continue;
        const engine::Vec2 along{(b.x - a.x) / length, (b.y - a.y) / length};
        // Each end runs on by half the width, so strips that meet at an angle cover the corner
        // between them. A strip 10 wide from 0 to 100 becomes -5 to 105.
        a = {a.x - along.x * width * 0.5f, a.y - along.y * width * 0.5f};
        b = {b.x + along.x * width * 0.5f, b.y + along.y * width * 0.5f};
        const bool horizontal = std::fabs(along.y) < 1e-3f, vertical = std::fabs(along.x) < 1e-3f;
        MinimapShape s;
        if (horizontal || vertical) {
            // A straight strip stays an unturned rectangle: cut it to the picture.
            const float x0 = std::max(std::min(a.x, b.x) - (vertical ? width * 0.5f : 0), picture.x);
            const float x1 = std::min(std::max(a.x, b.x) + (vertical ? width * 0.5f : 0), picture.x + picture.width);
            const float y0 = std::max(std::min(a.y, b.y) - (horizontal ? width * 0.5f : 0), picture.y);
            const float y1 = std::min(std::max(a.y, b.y) + (horizontal ? width * 0.5f : 0), picture.y + picture.height);
            // Also catches a strip wholly outside the picture, whose cut extent comes out
            // negative.
            if (x1 - x0 < 0.5f || y1 - y0 < 0.5f) continue;
            s.centre = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f};
            s.size = {x1 - x0, y1 - y0};
        } else {
            // NOTE: a slanting strip is cut along its centre line, so its corners may reach up to
            // half its width past the picture's edge.
            if (!Clip(a, b, picture.min(), picture.max())) continue;
            const float shown = std::hypot(b.x - a.x, b.y - a.y);
            if (shown < 0.5f) continue;
            s.centre = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
            s.size = {shown, width};
            s.degrees = std::atan2(along.y, along.x) * kDegreesPerRadian;
        }
        out.roads.push_back(s);
    }
    const engine::Vec2 heading = turn.Direction(playerForward);
    out.player.centre = toPicture(playerPosition);
    out.player.size = {iconPixels, iconPixels};
    // Zero degrees points up the picture and angles grow anticlockwise: a heading to the right,
    // (1, 0), gives -90. A heading with almost no length on the map has no angle, so the default
    // stays.
    if (std::fabs(heading.x) + std::fabs(heading.y) > 1e-6f) out.player.degrees = std::atan2(-heading.x, heading.y) * kDegreesPerRadian;
    if (target) {
        // The icon's centre keeps half an icon away from the edge so that all of it shows. Capping
        // by half the picture's width keeps lo.x from passing hi.x, which std::clamp requires.
        const float half = std::min(iconPixels * 0.5f, picture.width * 0.5f);
        const engine::Vec2 lo{picture.x + half, picture.y + half}, hi{picture.x + picture.width - half, picture.y + picture.height - half};
        engine::Vec2 p = toPicture(target->position);
        if (p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y) {
            // Along the line from the picture's centre, to the edge.
            const engine::Vec2 d{p.x - c.x, p.y - c.y};
            // The smaller t belongs to the edge met first. With the centre at (100, 100), limits
            // 90 away on each side and a target at (280, 145), x gives 0.5 and y gives 2, so the
            // icon lands at (190, 122.5).
            float t = 1;
            if (std::fabs(d.x) > 1e-6f) t = std::min(t, (d.x > 0 ? hi.x - c.x : lo.x - c.x) / d.x);
            if (std::fabs(d.y) > 1e-6f) t = std::min(t, (d.y > 0 ? hi.y - c.y : lo.y - c.y) / d.y);
            p = {std::clamp(c.x + d.x * t, lo.x, hi.x), std::clamp(c.y + d.y * t, lo.y, hi.y)};
            out.targetOnEdge = true;
        }
        out.target = MinimapShape{p, {iconPixels, iconPixels}, 0};
        out.targetColour = target->colour;
    }
    return out;
}

void MinimapGuide::LateUpdate() {
    platform::minimap::Minimap* map = minimap.Get();
    if (!map || !frame || !frame->activeInHierarchy()) return;
    const engine::GameObject* followed = map->target();
    auto* rt = frame->GetComponent<engine::RectTransform>();
    if (!followed || !rt) return;
    // Looked up again only while the handle is empty, so a mission that appears later is still
    // found.
    if (!mission_) mission_ = engine::HandleOf(MissionInPlay(world()));
    const auto objective = mission_ ? CurrentObjective(*mission_) : std::nullopt;

    const engine::Rect screen = engine::GetScreenRect(*frame);
    // Screen pixels per unit of the frame: 200 units shown 400 pixels wide give 2.
    const float scale = rt->sizeDelta.x > 0 && screen.width > 0 ? screen.width / rt->sizeDelta.x : 1.0f;
    const float inset = map->pictureInset;
    const engine::Rect picture{screen.x + inset, screen.y + inset, screen.width - 2 * inset, screen.height - 2 * inset};
    const float iconSide = std::max(picture.height * 0.1f, 8.0f);
    const MinimapPicture shapes =
        DrawMinimap(map->view(), picture, roads, followed->transform().position(),
                    followed->transform().rotation() * engine::Vec3{0, 0, 1}, objective, iconSide);

    // A road that was cut away adds no shape, so image i need not stand for road i. Images beyond
    // the last shape are hidden, or they would keep showing an earlier frame's strip.
    for (std::size_t i = 0; i < roadImages.size(); ++i) {
        engine::Image* image = roadImages[i].Get();
        if (!image) continue;
        const bool shown = i < shapes.roads.size();
        if (shown) Place(*image, shapes.roads[i], screen, scale);
        Show(image->gameObject(), shown);
    }
    if (engine::Image* arrow = player.Get()) Place(*arrow, shapes.player, screen, scale);
    if (engine::Image* icon = target.Get()) {
        if (shapes.target) {
            Place(*icon, *shapes.target, screen, scale);
            icon->color = shapes.targetColour;
        }
        // With no objective the icon is hidden and keeps its last place and colour.
        Show(icon->gameObject(), shapes.target.has_value());
    }
}

}  // namespace game
