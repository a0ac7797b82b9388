/*
 * Checks the conversions between text and the ad enums, which use two vocabularies. OrinUtils
 * reads configuration keys and falls back to a fixed member when a text is unknown, whereas
 * ToString, PlaceholderNameFromMemberName and DomainNameFromString use the members' own names, and
 * the latter two report an unknown one as no value. Domain lookups also depend on the URL list
 * held by OrinConstants, which must be configured before them. Several numeric values and the
 * format of the attribution identifiers are fixed here as well.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/plugins/ads/OrinAdTypes.h"
#include "game/plugins/ads/OrinConstants.h"
#include "game/plugins/ads/OrinUtils.h"

namespace {

using game::AdNetworkName;
using game::BannerPosition;
using game::BannerSize;
using game::DomainName;
using game::OrinUtils;
using game::PlaceholderName;

// Spellings must match exactly: Applovin is known but AppLovin is not, and the space at the end of
// "Admob " is not trimmed. An unknown text becomes NONE.
TEST(OrinUtilsTest, NetworkNamesMatchWholeStringsCaseSensitively) {
    const std::pair<std::string, AdNetworkName> cases[] = {
        {"Admob", AdNetworkName::ADMOB},       {"Unity", AdNetworkName::UNITY},
        {"OrinAds", AdNetworkName::ORINADS},   {"Applovin", AdNetworkName::APPLOVIN},
        {"Facebook", AdNetworkName::FACEBOOK}, {"IronSource", AdNetworkName::IRONSOURCE},
        {"Vungle", AdNetworkName::VUNGLE},     {"Mopub", AdNetworkName::MOPUB},
        {"admob", AdNetworkName::NONE},        {"ADMOB", AdNetworkName::NONE},
        {"Admob ", AdNetworkName::NONE},       {"", AdNetworkName::NONE},
        {"AppLovin", AdNetworkName::NONE},     {"Ironsource", AdNetworkName::NONE},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(OrinUtils::GetNetworkNameEnumFromString(text), expected) << text;
}

// Config keys and member names are separate vocabularies, even where they look alike: GamePlayFail
// gives Game_Over and PauseBtn gives Pause, but the text Pause gives NONE. A few, such as HomeBtn,
// are the same in both.
TEST(OrinUtilsTest, PlaceholderConfigKeysMapToTheirMembers) {
    const std::pair<std::string, PlaceholderName> cases[] = {
        {"MainMenuPlay", PlaceholderName::MainMenu},
        {"LvlSelectNext", PlaceholderName::Level_Start},
        {"ItemSelectNext", PlaceholderName::Item_Store},
        {"GamePlayComplete", PlaceholderName::Level_Complete},
        {"GamePlayFail", PlaceholderName::Game_Over},
        {"SettingsBtn", PlaceholderName::Settings},
        {"HomeBtn", PlaceholderName::HomeBtn},
        {"RetryBtn", PlaceholderName::RetryBtn},
        {"PauseBtn", PlaceholderName::Pause},
        {"Location1", PlaceholderName::Location1},
        {"Location4", PlaceholderName::Location4},
        {"MainMenuRewarded", PlaceholderName::MainMenuRewarded},
        {"ItemSelectionRewarded", PlaceholderName::ItemSelectionRewarded},
        {"RewardedLocation3", PlaceholderName::RewardedLocation3},
        // member names are not config keys
        {"Level_Complete", PlaceholderName::NONE},
        {"Pause", PlaceholderName::NONE},
        {"Orin_Banner", PlaceholderName::NONE},
        {"Quit", PlaceholderName::NONE},
        {"gameplayfail", PlaceholderName::NONE},
        {"", PlaceholderName::NONE},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(OrinUtils::GetPlaceholderNameEnumFromString(text), expected) << text;
}

// Unlike networks and placeholders, an unknown text here yields a usable default and not NONE.
// Center and Bottom name members of the enum, yet as config text they fall back to Top, since the
// key for Bottom is BottomCentre.
TEST(OrinUtilsTest, BannerPositionAndSizeFallBackToTopAndBanner) {
    const std::pair<std::string, BannerPosition> positions[] = {
        {"TopCentre", BannerPosition::Top},       {"TopLeft", BannerPosition::TopLeft},
        {"TopRight", BannerPosition::TopRight},   {"BottomCentre", BannerPosition::Bottom},
        {"BottomLeft", BannerPosition::BottomLeft}, {"BottomRight", BannerPosition::BottomRight},
        {"Center", BannerPosition::Top},          {"Bottom", BannerPosition::Top},
        {"topleft", BannerPosition::Top},         {"", BannerPosition::Top},
    };
    for (const auto& [text, expected] : positions)
        EXPECT_EQ(OrinUtils::GetBannerPositionEnumFromString(text), expected) << text;
    const std::pair<std::string, BannerSize> sizes[] = {
        {"Banner", BannerSize::Banner},           {"IABBanner", BannerSize::IABBanner},
        {"Leaderboard", BannerSize::Leaderboard}, {"MediumRectangle", BannerSize::MediumRectangle},
        {"SmartBanner", BannerSize::SmartBanner}, {"", BannerSize::Banner},
        {"smartbanner", BannerSize::Banner},      {"NONE", BannerSize::Banner},
    };
    for (const auto& [text, expected] : sizes) EXPECT_EQ(OrinUtils::GetBannerSizeEnumFromString(text), expected) << text;
}

TEST(OrinUtilsTest, DomainStringsComeFromTheConfiguredURLs) {
    // The third URL is left empty to show that a gap stays in its place: DOMAIN_3 gives an empty
    // string and DOMAIN_4 still gets the fourth URL.
    game::OrinConstants::ConfigureDomainURLs({"http://one.test/", "http://two.test/", "", "http://four.test/"});
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::DOMAIN_1), "http://one.test/");
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::DOMAIN_2), "http://two.test/");
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::DOMAIN_3), "");
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::DOMAIN_4), "http://four.test/");
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::DOMAIN_5), "");
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(DomainName::NONE), "");
    EXPECT_EQ(OrinUtils::GetDomainStringFromEnum(static_cast<DomainName>(42)), "");
    // The configured URLs would outlive this test, so they are reset for those that run after it.
    game::OrinConstants::ConfigureDomainURLs({});
}

TEST(OrinAdTypesTest, ValuesAndTextForms) {
    EXPECT_EQ(static_cast<int>(PlaceholderName::NONE), -1);
    EXPECT_EQ(static_cast<int>(PlaceholderName::Location4), 12);
    EXPECT_EQ(static_cast<int>(PlaceholderName::Quit), 21);
    EXPECT_EQ(static_cast<int>(BannerSize::Banner), 1);
    EXPECT_EQ(static_cast<int>(AdNetworkName::MOPUB), 7);
    EXPECT_EQ(game::ToString(PlaceholderName::Level_Complete), "Level_Complete");
    EXPECT_EQ(game::ToString(PlaceholderName::MainMenuRewarded), "MainMenuRewarded");
    EXPECT_EQ(game::ToString(BannerPosition::Center), "Center");
    EXPECT_EQ(game::ToString(DomainName::DOMAIN_5), "DOMAIN_5");
    // every member's text form reads back as that member
    for (int v = -1; v <= 21; ++v) {
        // The loop covers the 23 values from NONE at -1 to Quit at 21; a member added after Quit
        // needs a higher limit. Two members sharing one text would fail, as it could read back as
        // only one of them.
        const auto p = static_cast<PlaceholderName>(v);
        EXPECT_EQ(game::PlaceholderNameFromMemberName(game::ToString(p)), p) << v;
    }
    // Reading a member name is case-sensitive, and a miss gives no value instead of NONE.
    EXPECT_FALSE(game::PlaceholderNameFromMemberName("level_complete"));
    EXPECT_EQ(game::DomainNameFromString("DOMAIN_3"), DomainName::DOMAIN_3);
    EXPECT_FALSE(game::DomainNameFromString("DOMAIN_6"));
}

TEST(OrinConstantsTest, AttributionListHas49DistinctLowerCaseIdentifiers) {
    const auto& ids = game::OrinConstants::IRONSOURCE_SKAN_ID_KEY();
    std::set<std::string> distinct(ids.begin(), ids.end());
    EXPECT_EQ(distinct.size(), 49u);
    for (const std::string& id : ids) {
        EXPECT_EQ(id.size(), 10u);
        // Each identifier is bare: ten characters from a to z or 0 to 9, so a capital, a dot or an
        // added suffix fails.
        for (char c : id) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << id;
    }
}

}  // namespace
