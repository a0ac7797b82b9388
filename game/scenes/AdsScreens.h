// Places the ad layer's components in the scenes, with their screens read from assets/scenes:
//   AdsManager.json  {"ui": element}: the canvas holding "adsLoadingPanel" (its first child the
//                    countdown label) and "rewardedVideoPanel" with the buttons
//                    "YesBtnForRewardedVideo" and "CloseRewardedVideoPanel" (declines).
//   TimedAd.json     {"adDelay": seconds (6 to 3600, default 90), "ui": element}: the canvas
//                    holding "adLoading" and "panel" with its "ResumeClick" button.
// (Element format: game/scenes/UiBuilder.h.) A missing or bad file is one error line; the
// component is still placed, without the screens it could not read (the countdown then runs
// without a label; a rewarded offer has no panel to confirm).
#pragma once

#include <filesystem>

#include "engine/core/World.h"
#include "game/boot/AppSettings.h"

namespace game {

class OrinAdsManager;
class DuringGameplayAdScript;

// The ad manager on a child "OrinAdsManager" of the plugin host, with the app key of
// `settings`, and its screens on the host.
OrinAdsManager& AddAdsManager(engine::World& world, engine::GameObject& host, const AppSettings& settings,
                              const std::filesystem::path& contentDir);

// The game scene's timed ad on a root object "DuringGameplayAdScript", with its screens.
DuringGameplayAdScript& AddTimedAd(engine::World& world, const std::filesystem::path& contentDir);

}  // namespace game
