/*
 * Places the objective marker afresh each frame and keeps it inside its permitted area. LateUpdate
 * takes the target from CurrentObjective and the active view's pose, projects a point above the
 * target to screen pixels, and has PlaceObjectiveMarker turn that into a centre and an arrow
 * angle. The result goes back into canvas units before it is written to the marker's transform. A
 * missing target or view, or a view driven by the Brain, hides the marker instead.
 */
#include "game/gameplay/ObjectiveMarker.h"

#include <algorithm>
#include <cmath>

#include "game/gameplay/PikUpAndDropCheck.h"
#include "platform/minimap/Minimap.h"

namespace game {
namespace {

constexpr float kDegreesPerRadian = 57.29577951f;

// An object counts as shown only if its parents are active too; an empty handle counts as not
// shown.
bool Shown(const engine::Handle<engine::GameObject>& object) { return object && object->activeInHierarchy(); }

}  // namespace

// The pick-up is tested first, so it wins if both objects are active at once.
std::optional<ObjectiveTarget> CurrentObjective(const PikUpAndDropCheck& mission) {
    if (Shown(mission.pickObject)) return ObjectiveTarget{mission.pickObject->transform().position(), kPickUpTargetColour, false};
    if (Shown(mission.dropObject)) return ObjectiveTarget{mission.dropObject->transform().position(), kDropTargetColour, true};
    return std::nullopt;
}

PikUpAndDropCheck* MissionInPlay(const engine::World& world) {
    for (auto* mission : world.FindObjectsOfType<PikUpAndDropCheck>())
        if (mission->isActiveAndEnabled()) return mission;
    return nullptr;
}

MarkerPlacement PlaceObjectiveMarker(const platform::active_view::ScreenProjection& projection, engine::Vec2 screenCentre,
                                     engine::Rect area, engine::Vec2 half) {
    // The centre may move inside the area shrunk by the marker's half size (a line or a point
    // when the area is smaller than the marker).
    const float minX = area.x + std::min(half.x, area.width * 0.5f), maxX = area.x + area.width - std::min(half.x, area.width * 0.5f);
    // Capping the inset at half the area keeps the minimum from passing the maximum, which
    // std::clamp requires: an area 60 high with a half size of 50 is inset by 30, leaving one
    // line.
    const float minY = area.y + std::min(half.y, area.height * 0.5f), maxY = area.y + area.height - std::min(half.y, area.height * 0.5f);
    const engine::Vec2 p = projection.point;
    MarkerPlacement out;
    if (projection.inFront && p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY) {
        out.centre = p;
        return out;
    }
    // For a box of 50..1870 by 50..1030, centre (960, 540) and point (2960, 1040), d is (2000,
    // 500). The right side is met at t = 0.455 and the top at 0.98, so the marker sits at (1870,
    // 767.5) with the arrow turned about 76 degrees clockwise.
    out.clamped = true;
    // The area need not contain the screen's centre, so the ray starts from the nearest point
    // inside the box.
    const engine::Vec2 c{std::clamp(screenCentre.x, minX, maxX), std::clamp(screenCentre.y, minY, maxY)};
    engine::Vec2 d{p.x - screenCentre.x, p.y - screenCentre.y};
    // A point within half a pixel of the centre gives no usable direction; pointing down also
    // guarantees that a side below sets t.
    if (std::fabs(d.x) < 0.5f && std::fabs(d.y) < 0.5f) d = {0, -1};
    // Where the ray from c along d leaves the box.
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (maxX - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (minX - c.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (maxY - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (minY - c.y) / d.y);
    out.centre = {std::clamp(c.x + d.x * t, minX, maxX), std::clamp(c.y + d.y * t, minY, maxY)};
    // Turning "up" (0, 1) counter-clockwise by a gives (-sin a, cos a).
    out.arrowDegrees = std::atan2(-d.x, d.y) * kDegreesPerRadian;
    return out;
}

// Halves round away from zero, so 12.5 gives "13 m"; negative input gives "0 m".
std::string FormatDistance(float metres) {
    const long whole = std::lround(std::max(metres, 0.0f));
    return std::to_string(whole) + " m";
}

void ObjectiveMarker::Hide() {
    if (marker && marker->activeSelf()) marker->SetActive(false);
}

void ObjectiveMarker::LateUpdate() {
    if (!marker) return;
    // The hero (and its mission) is put away while the vehicle drives: the mission found while
    // the hero was in play stays the one followed.
    if (!mission_) mission_ = engine::HandleOf(MissionInPlay(world()));
    const auto target = mission_ ? CurrentObjective(*mission_) : std::nullopt;
    const auto view = platform::active_view::FindActiveView(world());
    // Mission and view are looked up again each frame, so the marker returns by itself once both
    // allow it.
    if (!target || !view || view->source == platform::active_view::ViewSource::Brain) return Hide();
    if (!marker->activeSelf()) marker->SetActive(true);

    auto* root = marker->GetComponent<engine::RectTransform>();
    if (!root) return;
    const engine::Screen screen = engine::UISystem::Of(world()).screen();
    const engine::Rect now = engine::GetScreenRect(*marker);
    // Screen pixels per canvas unit, from the marker's own laid-out size.
    const float scale = root->sizeDelta.x > 0 && now.width > 0 ? now.width / root->sizeDelta.x : 1.0f;
    const engine::Rect bounds = area ? engine::GetScreenRect(*area)
                                     : engine::Rect{0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    // Only the projected point is raised; the distance below is measured to the target's own
    // position.
    const engine::Vec3 aim = target->position + engine::Vec3{0, heightAbove, 0};
    const auto projection = platform::active_view::ProjectToScreen(view->pose, aim, static_cast<float>(screen.width),
                                                                   static_cast<float>(screen.height));
    const MarkerPlacement place =
        PlaceObjectiveMarker(projection, {static_cast<float>(screen.width) * 0.5f, static_cast<float>(screen.height) * 0.5f},
                             bounds, {now.width * 0.5f, now.height * 0.5f});
    // Layout works in canvas units: at 1.5 pixels per unit, a centre at pixel 960 becomes 640.
    root->anchoredPosition = {place.centre.x / scale, place.centre.y / scale};

    for (auto [icon, shown] : {std::pair{pickUpIcon.Get(), !target->drop}, std::pair{dropIcon.Get(), target->drop}})
        if (icon && icon->activeSelf() != shown) icon->SetActive(shown);
    if (arrow) {
        arrow->color = target->colour;
        arrow->rotationDegrees = place.arrowDegrees;
        if (arrow->gameObject().activeSelf() != place.clamped) arrow->gameObject().SetActive(place.clamped);
        if (auto* rt = arrow->gameObject().GetComponent<engine::RectTransform>()) {
            // The arrow orbits the marker's centre on the side it points to: at 90 degrees it sits
            // arrowOffset units to the left.
            const float a = place.arrowDegrees / kDegreesPerRadian;
            rt->anchoredPosition = {-std::sin(a) * arrowOffset, std::cos(a) * arrowOffset};
        }
    }
    if (distanceText) {
        // Without a followed object, the distance is measured from the camera.
        const engine::GameObject* from = player ? player->target() : nullptr;
        const engine::Vec3 at = from ? from->transform().position() : view->pose.position;
        const engine::Vec3 d = target->position - at;
        distanceText->text = FormatDistance(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z));
    }
}

}  // namespace game
