// Builds the cross-promotion client and its three displays under the persistent plugin host,
// from assets/scenes/CrossPromotion.json:
//
//   {
//     "icon":         <element (UiBuilder.h)> holding "_CrossPromoPannel" with "_crossPromoBtn"
//                     (image + button), "_Bagde" (image) and "_hideButton" (button),
//     "layouts":      [{"screen": "MainMenu", "hideButton": "YES", "anchor": "TopLeft",
//                       "position": [x, y], "size": [w, h]}, …]   (entry s serves screen s),
//     "interstitial": <element> holding "_interstitialPanel" with "_adImage" (image),
//                     "_installButton" (button) and "hideInterstitial" (the close button),
//     "banner":       <element> holding "_CrossPromoPannel" with "_crossPromoBtn",
//     "scenes":       [{"scene": "MainMenu", "icon": "MainMenu", "banner": true}, …]
//                     (CrossPromoScreens: where the icon shows, with which screen's layout,
//                      and where the banner shows; a scene not listed shows neither)
//   }
//
// Each display's component sits on its element's root (give it a canvas); a missing element or
// part is logged and that display is built without it. Screen, hideButton and anchor take the
// names of ScreeName, StatusOfCrossButtonShow and AnchorPresets; a bad value is logged and keeps
// the record's default. Store links open with the settings' store web address +
// "/store/apps/details?id=" (the Play store's address when the settings give none).
#pragma once

#include <filesystem>

#include "engine/core/World.h"
#include "game/boot/AppSettings.h"

namespace game {

void BuildCrossPromotion(engine::World& world, const AppSettings& settings, const std::filesystem::path& contentDir,
                         engine::Transform& host);

}  // namespace game
