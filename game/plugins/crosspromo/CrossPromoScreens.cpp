/*
 * Matches the scene's name against the configured entries and passes the result to the icon and
 * the banner, once at start and again after later scene loads. A display that does not exist in
 * the world is skipped.
 */
#include "game/plugins/crosspromo/CrossPromoScreens.h"

#include "engine/core/World.h"
#include "game/plugins/crosspromo/CrossPromoBanner.h"
#include "game/plugins/crosspromo/CrossPromoClientController.h"

namespace game {

void CrossPromoScreens::Apply(const std::string& sceneName) {
    const SceneDisplay* display = nullptr;
    // The search runs to the end, so the last of several entries with the same name counts.
    for (const SceneDisplay& d : scenes)
        if (d.scene == sceneName) display = &d;
    if (CrossPromoClientController* icon = CrossPromoClientController::Instance(world())) {
        // Icon and banner are decided separately: an entry without an icon layout but with banner
        // set hides the one and shows the other.
        if (display && display->icon) icon->ShowIcons(*display->icon);
        else icon->HideIcons();
    }
    if (CrossPromoBanner* banner = CrossPromoBanner::Instance(world())) {
        if (display && display->banner) banner->ShowCrossPromoBanner();
        else banner->HideCrossPromoBanner();
    }
}

void CrossPromoScreens::Start() {
    Apply(world().activeSceneName());
    world().AddSceneLoadedListener(*this, [this](const std::string& scene) { Apply(scene); });
}

}  // namespace game
