// One promoted app, ready for display: its store link, its package identifier as the server
// listed it, and one downloaded picture (icon, interstitial or banner, after the list it is in).
// Lists of these go from CrossPromotionServerController to the three display components.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/media/Texture.h"
#include "engine/ui/UI.h"

namespace game {

struct AppDetails {
    std::string url;
    // The sprite covers the whole decoded picture, pivot at its centre.
    std::shared_ptr<const engine::Sprite> icon;
    std::string packageName;

    AppDetails(std::string url, std::shared_ptr<const engine::Sprite> icon, std::string packageName)
        : url(std::move(url)), icon(std::move(icon)), packageName(std::move(packageName)) {}
};

// A list as the loaders hand it over: made once, shared by every subscriber that keeps it.
using AppDetailsList = std::shared_ptr<const std::vector<AppDetails>>;

// The app's picture for an Image; nothing when it has none.
inline engine::UISprite UISpriteOf(const AppDetails& app) {
    if (!app.icon || !app.icon->texture()) return {};
    return {app.icon, app.icon->texture()->width(), app.icon->texture()->height()};
}

}  // namespace game
