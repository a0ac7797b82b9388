/*
 * Turns configuration text into enumerators by searching small tables of name and value pairs, and
 * turns a server choice back into its URL text. The functions keep no state of their own; the URL
 * lookup depends on the URLs having been set in OrinConstants beforehand, while the other
 * conversions work at any time.
 */
#include "game/plugins/ads/OrinUtils.h"

#include <utility>

#include "game/plugins/ads/OrinConstants.h"

namespace game {

using C = OrinConstants;

AdNetworkName OrinUtils::GetNetworkNameEnumFromString(const std::string& NameStr) {
    // The pairs hold references to the constants, so building the table on each call copies no
    // strings.
    const std::pair<const std::string&, AdNetworkName> table[] = {
        {C::KEY_Admob, AdNetworkName::ADMOB},         {C::KEY_Unity, AdNetworkName::UNITY},
        {C::KEY_OrinAds, AdNetworkName::ORINADS},     {C::KEY_Applovin, AdNetworkName::APPLOVIN},
        {C::KEY_Facebook, AdNetworkName::FACEBOOK},   {C::KEY_IronSource, AdNetworkName::IRONSOURCE},
        {C::KEY_Vungle, AdNetworkName::VUNGLE},       {C::KEY_Mopub, AdNetworkName::MOPUB},
    };
    for (const auto& [key, value] : table)
        if (NameStr == key) return value;
    // Also the result for an empty string, since no network name is empty.
    return AdNetworkName::NONE;
}

PlaceholderName OrinUtils::GetPlaceholderNameEnumFromString(const std::string& str) {
    using P = PlaceholderName;
    // The row order does not matter because the names are all different. A placement missing from
    // this table cannot be chosen from text, even if its enumerator and its constant exist.
    const std::pair<const std::string&, P> table[] = {
        {C::KEY_PHMainMenuPlay, P::MainMenu},
        {C::KEY_PHLvlSelectNext, P::Level_Start},
        {C::KEY_PHItemSelectNext, P::Item_Store},
        {C::KEY_PHGamePlayComplete, P::Level_Complete},
        {C::KEY_PHGamePlayFail, P::Game_Over},
        {C::KEY_PHSettingsBtn, P::Settings},
        {C::KEY_PHHomeBtn, P::HomeBtn},
        {C::KEY_PHRetryBtn, P::RetryBtn},
        {C::KEY_PHPauseBtn, P::Pause},
        {C::KEY_PHLocation1, P::Location1},
        {C::KEY_PHLocation2, P::Location2},
        {C::KEY_PHLocation3, P::Location3},
        {C::KEY_PHLocation4, P::Location4},
        {C::KEY_PHMainMenuRewarded, P::MainMenuRewarded},
        {C::KEY_PHLvlSelectionRewarded, P::LvlSelectionRewarded},
        {C::KEY_PHItemSelectionRewarded, P::ItemSelectionRewarded},
        {C::KEY_PHLvlRetryRewarded, P::LvlRetryRewarded},
        {C::KEY_PHRewardedLocation1, P::RewardedLocation1},
        {C::KEY_PHRewardedLocation2, P::RewardedLocation2},
        {C::KEY_PHRewardedLocation3, P::RewardedLocation3},
    };
    for (const auto& [key, value] : table)
        if (str == key) return value;
    return P::NONE;
}

BannerPosition OrinUtils::GetBannerPositionEnumFromString(const std::string& PosStr) {
    // The centre names map to Top and Bottom: "BottomCentre" gives BannerPosition::Bottom.
    const std::pair<const std::string&, BannerPosition> table[] = {
        {C::KEY_BannerPos_TopCentre, BannerPosition::Top},
        {C::KEY_BannerPos_TopLeft, BannerPosition::TopLeft},
        {C::KEY_BannerPos_TopRight, BannerPosition::TopRight},
        {C::KEY_BannerPos_BottomCentre, BannerPosition::Bottom},
        {C::KEY_BannerPos_BottomLeft, BannerPosition::BottomLeft},
        {C::KEY_BannerPos_BottomRight, BannerPosition::BottomRight},
    };
    for (const auto& [key, value] : table)
        if (PosStr == key) return value;
    // A misspelt position gives the same result as "TopCentre", so the caller cannot detect the
    // mistake from the return value.
    return BannerPosition::Top;
}

BannerSize OrinUtils::GetBannerSizeEnumFromString(const std::string& SizeStr) {
    const std::pair<const std::string&, BannerSize> table[] = {
        {C::KEY_BannerSize_Banner, BannerSize::Banner},
        {C::KEY_BannerSize_IABBanner, BannerSize::IABBanner},
        {C::KEY_BannerSize_Leaderboard, BannerSize::Leaderboard},
        {C::KEY_BannerSize_MediumRectangle, BannerSize::MediumRectangle},
        {C::KEY_BannerSize_SmartBanner, BannerSize::SmartBanner},
    };
    for (const auto& [key, value] : table)
        if (SizeStr == key) return value;
    // Unknown text and the name "Banner" end in the same value.
    return BannerSize::Banner;
}

// Returns a copy, so the result keeps its text if the URLs are set again later.
std::string OrinUtils::GetDomainStringFromEnum(DomainName domainName) {
    switch (domainName) {
        case DomainName::DOMAIN_1: return C::KEY_DOMAIN_1();
        case DomainName::DOMAIN_2: return C::KEY_DOMAIN_2();
        case DomainName::DOMAIN_3: return C::KEY_DOMAIN_3();
        case DomainName::DOMAIN_4: return C::KEY_DOMAIN_4();
        // A server whose URL was never set also yields an empty string, so callers need only one
        // check for "no server".
        default: return {};
    }
}

}  // namespace game
