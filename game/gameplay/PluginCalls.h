// The calls the level makes into the ad manager and the analytics manager. Each goes to the
// manager's `Instance` when one exists in the world and is skipped otherwise, so the game runs
// without either. Every request, made or skipped, is kept in a list (for tests, the scenario
// runner and the developer overlay) until cleared: the most recent kRecentRequests of them, so a
// long session stays within a fixed size.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/RecentList.h"
#include "game/plugins/ads/OrinAdTypes.h"

namespace engine {
class World;
}

namespace game {

struct PluginRequest {
    enum class Kind { Interstitial, ShowBanner, HideBanner, Event, FrameRateEvent, RewardedVideo };
    Kind kind;
    // the placement of an interstitial or a rewarded video, the name of an event; empty otherwise
    std::string name;
    bool delivered;    // a manager took it
    bool operator==(const PluginRequest&) const = default;
};

// Asks the ad manager for an interstitial at `placement` (a PlaceholderName member's name,
// "Level_Complete"; a name that is no member is logged and skipped).
void ShowInterstitial(engine::World& world, std::string_view placement);
void ShowBanner(engine::World& world);
// Offers a rewarded video at `placement` ("MainMenuRewarded"); the ad manager calls `callback`
// when the video earned its reward. Without an ad manager nothing is offered and the callback is
// never called.
void ShowRewardedVideo(engine::World& world, std::string_view placement, OnRewardedComplete callback);
void HideBanner(engine::World& world);
// Asks the analytics manager to log the event `name`.
void LogEvent(engine::World& world, std::string_view name);
// Asks the analytics manager to measure and report the frame rate.
void LogFPSEvent(engine::World& world);

// How many requests, and rewarded-video callbacks, the lists keep.
inline constexpr std::size_t kRecentRequests = 1024;
inline constexpr std::size_t kRecentRewardedCallbacks = 64;

// The requests since the last clear, in order: the most recent kRecentRequests of them.
const engine::RecentList<PluginRequest>& PluginRequests();
void ClearPluginRequests();
// How many times the list was cleared (so a reader of it can tell a cleared and refilled list
// from the one it read).
int PluginRequestClears();
// The names of the interstitials / events requested, in order.
std::vector<std::string> RequestedInterstitials();
std::vector<std::string> LoggedEvents();
std::vector<std::string> RequestedRewardedVideos();
// The callbacks passed with the rewarded videos requested since the last clear, in order (the
// most recent kRecentRewardedCallbacks), so a test can answer an offer as the ad manager would.
const engine::RecentList<OnRewardedComplete>& RewardedVideoCallbacks();

}  // namespace game
