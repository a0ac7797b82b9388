// The three cross-promotion displays built in a test world the way the scene builds them: each
// component on its own root object with a canvas, its panel a child, the buttons and images
// below the panel. Lists of apps are made from small in-memory pictures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/media/Texture.h"
#include "engine/ui/UI.h"
#include "game/plugins/crosspromo/AppDetails.h"
#include "game/plugins/crosspromo/CrossPromoBanner.h"
#include "game/plugins/crosspromo/CrossPromoClientController.h"
#include "game/plugins/crosspromo/CrossPromoInterstitial.h"

namespace hrtest {

inline constexpr const char* kStorePrefix = "https://store.example/store/apps/details?id=";

// Apps named as given, each with its own picture (a texture of width 10 + i).
inline game::AppDetailsList AppsNamed(const std::vector<std::string>& packages) {
    auto list = std::make_shared<std::vector<game::AppDetails>>();
    int i = 0;
    for (const std::string& package : packages) {
        auto texture = std::make_shared<engine::Texture>(10 + i++, 8);
        list->emplace_back(kStorePrefix + package, engine::Sprite::CreateWhole(texture), package);
    }
    return list;
}

inline engine::GameObject& UiChild(engine::World& world, const std::string& name, engine::Transform& parent) {
    auto& object = world.CreateObject(name, &parent);
    object.AddComponent<engine::RectTransform>();
    return object;
}

inline engine::GameObject& CanvasRoot(engine::World& world, const std::string& name, int sortingOrder = 0) {
    auto& root = world.CreateObject(name);
    root.AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
    return root;
}

// Anchored at `anchor` of the screen, `offset` from it.
inline void Place(engine::GameObject& object, engine::Vec2 anchor, engine::Vec2 offset) {
    auto* rect = object.GetComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = anchor;
    rect->anchoredPosition = offset;
}

// Built inside a batch, so the fields are wired before Awake.
inline game::CrossPromoClientController& BuildIcon(engine::World& world) {
    world.BeginBatch();
    auto& root = CanvasRoot(world, "CrossPromoClientController");
    auto* icon = root.AddComponent<game::CrossPromoClientController>();
    auto& panel = UiChild(world, "_CrossPromoPannel", root.transform());
    Place(panel, {0, 1}, {80, -80});
    auto& button = UiChild(world, "_crossPromoBtn", panel.transform());
    button.AddComponent<engine::Image>();
    auto& badge = UiChild(world, "_Bagde", panel.transform());
    auto& hide = UiChild(world, "_hideButton", panel.transform());
    auto* hideRect = hide.GetComponent<engine::RectTransform>();
    hideRect->anchorMin = hideRect->anchorMax = {1, 1};
    hideRect->sizeDelta = {20, 20};
    hide.AddComponent<engine::Image>();
    icon->_CrossPromoPannel = engine::HandleOf(&panel);
    icon->_crossPromoBtn = engine::HandleOf(button.AddComponent<engine::Button>());
    icon->_Bagde = engine::HandleOf(badge.AddComponent<engine::Image>());
    icon->_Bagde->raycastTarget = false;  // drawn over the icon, taps go through
    icon->_hideButton = engine::HandleOf(&hide);
    icon->storeBaseURL = kStorePrefix;
    world.EndBatch();
    return *icon;
}

inline game::CrossPromoInterstitial& BuildInterstitial(engine::World& world) {
    world.BeginBatch();
    auto& root = CanvasRoot(world, "CrossPromoInterstitial", /*sortingOrder=*/10);
    auto* ad = root.AddComponent<game::CrossPromoInterstitial>();
    auto& panel = UiChild(world, "_interstitialPanel", root.transform());
    auto* fill = panel.GetComponent<engine::RectTransform>();
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    fill->sizeDelta = {0, 0};
    panel.AddComponent<engine::Image>();  // the full-screen backdrop takes every tap
    auto& image = UiChild(world, "_adImage", panel.transform());
    auto& install = UiChild(world, "_installButton", panel.transform());
    install.AddComponent<engine::Image>();
    ad->_interstitialPanel = engine::HandleOf(&panel);
    ad->_adImage = engine::HandleOf(image.AddComponent<engine::Image>());
    ad->_installButton = engine::HandleOf(install.AddComponent<engine::Button>());
    ad->storeBaseURL = kStorePrefix;
    panel.SetActive(false);
    world.EndBatch();
    return *ad;
}

inline game::CrossPromoBanner& BuildBanner(engine::World& world) {
    world.BeginBatch();
    auto& root = CanvasRoot(world, "CrossPromoBanner");
    auto* banner = root.AddComponent<game::CrossPromoBanner>();
    auto& panel = UiChild(world, "_CrossPromoPannel", root.transform());
    Place(panel, {0.5f, 0}, {0, 60});
    auto& button = UiChild(world, "_crossPromoBtn", panel.transform());
    button.AddComponent<engine::Image>();
    banner->_CrossPromoPannel = engine::HandleOf(&panel);
    banner->_crossPromoBtn = engine::HandleOf(button.AddComponent<engine::Button>());
    banner->storeBaseURL = kStorePrefix;
    world.EndBatch();
    return *banner;
}

}  // namespace hrtest
