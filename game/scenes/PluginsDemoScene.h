// Builds the plugin test panel (scene "PluginsDemo", by name only): a developer's screen with a
// button per operation of OrinAllPluginsDemo. When it is the first scene of a run (`--scene
// PluginsDemo`) it first builds the persistent plugin host as the splash does (PluginHost.h,
// with the splash's pluginHost settings), so the ad manager, the analytics manager, the
// cross-promotion displays and the SDK start as on a launch; the rest of the splash is not run.
//
//   scenes/PluginsDemo.json {
//     "eventButtons": ["Level_1_Play", …],  // buttons that send an analytics event of their name
//     "ui": <element, see UiBuilder.h>       // the panel: "totalCoins" (a label),
//   }                                        // "loadingPanel", and the buttons
//
// Every other button is named after the operation it calls (showBanner, hideBanner,
// destroyBanner, IntegrationTesting, showInterstitialMainMenu, showInterstitialExit,
// showInterstitialStore, showInterstitialLvlSelect, showInterstitialGameComplete,
// showInterstitialSettings, showCrossPromoInterstitial, ShowCrossPromoiconsWithXButton,
// showRewardedMainMenuVideo, showRewardedStoreVideo, GoToHome, and the ones that do nothing:
// requestInterstitial, showInterstitialCallback, requestRewardedVideo, showNativeRect,
// hideNativeRect, destroyNativeRect), and the native services' demo buttons: "showPopup"
// (OrinNativePopup_Example on the button) and "openNativeRateUs" (OrinNativeRateUs). A missing
// button or label is one error line and the panel goes without it; without a "ui" element an
// empty canvas "PluginsDemoCanvas" is made.
#pragma once

#include <filesystem>

#include "engine/core/World.h"
#include "game/boot/AppSettings.h"

namespace game {

void BuildPluginsDemo(engine::World& world, const AppSettings& settings, const std::filesystem::path& contentDir);

}  // namespace game
