/*
 * Works out each frame's main view and the minimap's view and rectangle. Pick asks for the active
 * camera and stores its view in last_; without one it returns the stored view, and before any was
 * stored it builds an overview from the draw list's bounds. source_ records which of these paths
 * the latest Pick took. PickMinimap is independent of Pick and keeps no state.
 */
#include "apps/herorescue/ActiveCamera.h"

#include <algorithm>

#include "platform/active_view/ActiveView.h"
#include "platform/minimap/Minimap.h"

namespace app {
namespace {

// The side of the minimap's square when the UI has no place for it, in screen pixels.
constexpr float kCornerMinimapSide = 220;
constexpr float kCornerMargin = 16;

engine::render::ViewSetup ViewOf(const engine::GameObject& camera) {
    engine::render::ViewSetup v;
    v.position = camera.transform().position();
    v.rotation = camera.transform().rotation();
    return v;
}

// A target under an inactive parent counts as out of play, even if it is itself active.
bool InPlay(const engine::GameObject* target) { return target && target->activeInHierarchy(); }

}  // namespace

engine::render::ViewSetup ActiveCamera::Pick(const engine::World& world, const engine::render::SceneDrawList& list) {
    if (const auto active = platform::active_view::FindActiveView(world)) {
        switch (active->source) {
            case platform::active_view::ViewSource::Brain: source_ = Source::Brain; break;
            case platform::active_view::ViewSource::Orbit: source_ = Source::Orbit; break;
            case platform::active_view::ViewSource::Vehicle: source_ = Source::Vehicle; break;
        }
        engine::render::ViewSetup v;
        v.position = active->pose.position;
        v.rotation = active->pose.rotation;
        const engine::Screen screen = engine::ScreenOf(world);
        // The angle depends on the window's shape, so it is worked out again on each call with an
        // active camera; a held view keeps its last angle.
        v.verticalFovDegrees = platform::active_view::VerticalFovOn(active->pose, static_cast<float>(screen.width),
                                                                     static_cast<float>(screen.height));
        last_ = v;
        return *last_;
    }
    if (last_) {
        source_ = Source::Held;
        return *last_;
    }
    // The overview is not stored in last_, so it follows the bounds until a real camera appears.
    source_ = Source::Overview;
    engine::render::ViewSetup v;
    if (!list.empty()) {
        const engine::Vec3 centre = (list.boundsMin + list.boundsMax) * 0.5f;
        // The wider horizontal side sets the distance, with a floor of 20 so a tiny scene does not
        // put the camera on top of it. Bounds of 100 by 40 place it 35 above and 45 behind the
        // centre.
        const float reach = std::max({list.boundsMax.x - list.boundsMin.x, list.boundsMax.z - list.boundsMin.z, 20.0f});
        v.position = centre + engine::Vec3{0, reach * 0.35f, -reach * 0.45f};
        v.rotation = engine::Quat::LookRotation(centre - v.position);
    } else {
        v.rotation = engine::Quat::LookRotation(engine::Vec3{0, 0, 0} - v.position);
    }
    return v;
}

std::optional<MinimapView> PickMinimap(const engine::World& world) {
    const platform::minimap::Minimap* map = nullptr;
    // The first enabled minimap whose target is in play wins.
    for (const auto* m : world.FindObjectsOfType<platform::minimap::Minimap>())
        if (m->isActiveAndEnabled() && InPlay(m->target())) {
            map = m;
            break;
        }
    if (!map) return std::nullopt;
    MinimapView out;
    out.view = ViewOf(map->gameObject());
    out.inset = map->pictureInset;
    out.view.orthographic = true;
    out.view.orthographicHalfHeight = map->viewSize;
    out.view.nearPlane = 0.5f;
    out.view.farPlane = map->height + 200;
    const auto all = world.FindAllByName("miniMap", true);
    const engine::GameObject* place = nullptr;
    // Objects of that name without a RectTransform are not UI and are passed over; of several that
    // have one, the last is used.
    for (const engine::GameObject* o : all)
        if (o->GetComponent<engine::RectTransform>()) place = o;
    if (place) {
        // A hidden element means no minimap at all; the corner is used only when the element does
        // not exist.
        if (!place->activeInHierarchy()) return std::nullopt;
        out.screenRect = engine::GetScreenRect(*place);
    } else {
        const engine::Screen screen = engine::ScreenOf(world);
        // The origin is bottom-left, so on a 1920 by 1080 screen the square starts at (1684, 844),
        // 16 pixels from the top and right edges.
        out.screenRect = {static_cast<float>(screen.width) - kCornerMinimapSide - kCornerMargin,
                          static_cast<float>(screen.height) - kCornerMinimapSide - kCornerMargin, kCornerMinimapSide,
                          kCornerMinimapSide};
    }
    return out;
}

}  // namespace app
