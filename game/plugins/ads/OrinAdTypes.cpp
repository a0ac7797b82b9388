/*
 * Turns the ad enums into text and back with one constant table of value and name pairs per enum.
 * The ToString overloads search a table by value through NameOf, and the two parsers search the
 * same tables by text, so for PlaceholderName and DomainName both directions agree. A new enum
 * member needs a row in its table, or its text form is empty and, where a parser exists, its name
 * is not recognised.
 */
#include "game/plugins/ads/OrinAdTypes.h"

#include <array>
#include <utility>

namespace game {
namespace {

template <class E, std::size_t N>
std::string NameOf(const std::array<std::pair<E, const char*>, N>& table, E value) {
    for (const auto& [member, name] : table)
        if (member == value) return name;
    return {};
}

using P = PlaceholderName;
// The size must equal the number of rows. A larger size compiles, but the spare pairs are
// zero-filled: value 0, which is MainMenu, with a null name that the text comparison in
// PlaceholderNameFromMemberName would read.
constexpr std::array<std::pair<P, const char*>, 23> kPlaceholderNames{{
    {P::NONE, "NONE"}, {P::MainMenu, "MainMenu"}, {P::Level_Start, "Level_Start"}, {P::Item_Store, "Item_Store"},
    {P::Level_Complete, "Level_Complete"}, {P::Game_Over, "Game_Over"}, {P::Settings, "Settings"},
    {P::HomeBtn, "HomeBtn"}, {P::RetryBtn, "RetryBtn"}, {P::Pause, "Pause"}, {P::Location1, "Location1"},
    {P::Location2, "Location2"}, {P::Location3, "Location3"}, {P::Location4, "Location4"},
    {P::MainMenuRewarded, "MainMenuRewarded"}, {P::LvlSelectionRewarded, "LvlSelectionRewarded"},
    {P::ItemSelectionRewarded, "ItemSelectionRewarded"}, {P::LvlRetryRewarded, "LvlRetryRewarded"},
    {P::RewardedLocation1, "RewardedLocation1"}, {P::RewardedLocation2, "RewardedLocation2"},
    {P::RewardedLocation3, "RewardedLocation3"}, {P::Orin_Banner, "Orin_Banner"}, {P::Quit, "Quit"},
}};

using N = AdNetworkName;
constexpr std::array<std::pair<N, const char*>, 9> kNetworkNames{{
    {N::NONE, "NONE"}, {N::ADMOB, "ADMOB"}, {N::UNITY, "UNITY"}, {N::ORINADS, "ORINADS"}, {N::APPLOVIN, "APPLOVIN"},
    {N::FACEBOOK, "FACEBOOK"}, {N::IRONSOURCE, "IRONSOURCE"}, {N::VUNGLE, "VUNGLE"}, {N::MOPUB, "MOPUB"},
}};

using BP = BannerPosition;
constexpr std::array<std::pair<BP, const char*>, 8> kPositionNames{{
    {BP::NONE, "NONE"}, {BP::Top, "Top"}, {BP::Bottom, "Bottom"}, {BP::TopLeft, "TopLeft"}, {BP::TopRight, "TopRight"},
    {BP::BottomLeft, "BottomLeft"}, {BP::BottomRight, "BottomRight"}, {BP::Center, "Center"},
}};

using BS = BannerSize;
// Value 0 has no row, so it gives "", while NONE at -1 gives "NONE".
constexpr std::array<std::pair<BS, const char*>, 6> kSizeNames{{
    {BS::NONE, "NONE"}, {BS::Banner, "Banner"}, {BS::MediumRectangle, "MediumRectangle"}, {BS::IABBanner, "IABBanner"},
    {BS::Leaderboard, "Leaderboard"}, {BS::SmartBanner, "SmartBanner"},
}};

using D = DomainName;
constexpr std::array<std::pair<D, const char*>, 6> kDomainNames{{
    {D::NONE, "NONE"}, {D::DOMAIN_1, "DOMAIN_1"}, {D::DOMAIN_2, "DOMAIN_2"}, {D::DOMAIN_3, "DOMAIN_3"},
    {D::DOMAIN_4, "DOMAIN_4"}, {D::DOMAIN_5, "DOMAIN_5"},
}};

}  // namespace

std::string ToString(PlaceholderName value) { return NameOf(kPlaceholderNames, value); }
std::string ToString(AdNetworkName value) { return NameOf(kNetworkNames, value); }
std::string ToString(BannerPosition value) { return NameOf(kPositionNames, value); }
std::string ToString(BannerSize value) { return NameOf(kSizeNames, value); }
std::string ToString(DomainName value) { return NameOf(kDomainNames, value); }

std::optional<PlaceholderName> PlaceholderNameFromMemberName(std::string_view name) {
    for (const auto& [member, text] : kPlaceholderNames)
        if (name == text) return member;
    return std::nullopt;
}

// The match is exact and case-sensitive: "domain_3" gives nothing. "NONE" gives the member NONE,
// not an empty result, so a caller has to test for both.
std::optional<DomainName> DomainNameFromString(std::string_view name) {
    for (const auto& [member, text] : kDomainNames)
        if (name == text) return member;
    return std::nullopt;
}

}  // namespace game
