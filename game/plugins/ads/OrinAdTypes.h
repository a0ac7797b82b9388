// The ad layer's vocabulary: placements, networks, banner positions and sizes, the choice of
// configuration server, the serialisable placement records and the rewarded-video callback.
// A member's name is its text form (ToString); for a PlaceholderName it is the placement name
// sent to the mediation SDK.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/plugins/ads/DomainName.h"

namespace game {

enum class PlaceholderName : int {
    NONE = -1,
    MainMenu = 0,
    Level_Start = 1,
    Item_Store = 2,
    Level_Complete = 3,
    Game_Over = 4,
    Settings = 5,
    HomeBtn = 6,
    RetryBtn = 7,
    Pause = 8,
    Location1 = 9,
    Location2 = 10,
    Location3 = 11,
    Location4 = 12,
    MainMenuRewarded = 13,
    LvlSelectionRewarded = 14,
    ItemSelectionRewarded = 15,
    LvlRetryRewarded = 16,
    RewardedLocation1 = 17,
    RewardedLocation2 = 18,
    RewardedLocation3 = 19,
    Orin_Banner = 20,
    Quit = 21,
};

enum class AdNetworkName : int { NONE = -1, ADMOB = 0, UNITY = 1, ORINADS = 2, APPLOVIN = 3, FACEBOOK = 4, IRONSOURCE = 5, VUNGLE = 6, MOPUB = 7 };

enum class BannerPosition : int { NONE = -1, Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// No member has the value 0.
enum class BannerSize : int { NONE = -1, Banner = 1, MediumRectangle = 2, IABBanner = 3, Leaderboard = 4, SmartBanner = 5 };

// The member's name; a value that names no member gives "".
std::string ToString(PlaceholderName value);
std::string ToString(AdNetworkName value);
std::string ToString(BannerPosition value);
std::string ToString(BannerSize value);
std::string ToString(DomainName value);

// The PlaceholderName member whose name is `name` exactly ("Level_Complete"), or nothing.
std::optional<PlaceholderName> PlaceholderNameFromMemberName(std::string_view name);

// One placement and the networks tried for it, in order.
struct PlaceHolder {
    PlaceholderName _placeholderName = PlaceholderName::NONE;
    std::vector<AdNetworkName> _adNetworkName;
};

// A native rectangle ad's configuration.
struct OrinNativeRectMediation {
    bool _isEnabled = false;
    BannerPosition _position = BannerPosition::NONE;
    BannerSize _size = BannerSize::NONE;
    std::vector<AdNetworkName> _adNetworkName;
};

// The rewarded-video callback: the reward is granted exactly when adState is
// "incentivized_result_complete".
inline constexpr std::string_view kRewardedVideoComplete = "incentivized_result_complete";
using OnRewardedComplete = std::function<void(const std::string& adState, const std::string& adTag)>;

}  // namespace game
