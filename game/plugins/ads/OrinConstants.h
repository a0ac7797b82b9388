// The plugin layer's constant table: the key names of the ad section of the maker's
// configuration format, the names the converters of OrinUtils accept, and the base URLs of
// the four configuration servers (deployment settings: the host sets them once at launch from
// the per-app settings, before any scene is built; they are read-only afterwards).
#pragma once

#include <array>
#include <string>

namespace game {

// One shared copy of each configuration name, so that code and converters compare against the same
// text. The value of a constant is what counts: renaming a constant affects only the code, while
// changing its text stops it from matching documents already written with the old text. Nothing
// here is created as an object; every member is static.
struct OrinConstants {
    static inline const std::string KEY_OrinLogs = "OrinLogs";
    static inline const std::string KEY_AllEnabled = "AllEnabled";
    static inline const std::string KEY_TestMode = "TestMode";
    static inline const std::string KEY_ADTYPE = "AdType";
    static inline const std::string KEY_AdIDs = "AdIDs";
    // This text is the beginning of the next key's text, so the two can be told apart only by
    // comparing whole keys, not prefixes.
    static inline const std::string KEY_BanerAd = "BanerAd";
    static inline const std::string KEY_BanerAd2 = "BanerAd2";
    static inline const std::string KEY_Interstitial = "Interstitial";
    static inline const std::string KEY_Rewarded = "Rewarded";
    static inline const std::string KEY_NativeRect = "NativeRect";
    static inline const std::string KEY_Enabled = "Enabled";
    static inline const std::string KEY_Position = "Position";
    static inline const std::string KEY_Size = "Size";
    static inline const std::string KEY_Network = "Network";
    static inline const std::string KEY_placeholder = "placeholder";

    // Base URLs of configuration servers 1 … 4: absolute URLs of a server root ending in "/",
    // or empty when the deployment gives none.
    static const std::string& KEY_DOMAIN_1() { return domains()[0]; }
    // Server n sits at index n - 1, so server 2 reads element 1. The caller gets a reference into
    // the shared array: setting the URLs again changes the text behind it, so code that needs the
    // old value must copy it.
    static const std::string& KEY_DOMAIN_2() { return domains()[1]; }
    static const std::string& KEY_DOMAIN_3() { return domains()[2]; }
    static const std::string& KEY_DOMAIN_4() { return domains()[3]; }
    // Sets the four base URLs (DOMAIN_1 first); the host calls it once at launch.
    static void ConfigureDomainURLs(const std::array<std::string, 4>& urls) { domains() = urls; }

    // The converter maps the two centre names to the plain edge positions: "TopCentre" gives
    // BannerPosition::Top and "BottomCentre" gives BannerPosition::Bottom. The corner names keep
    // their own enumerators. The British spelling is part of the text, so "TopCenter" matches
    // nothing and ends in the fallback.
    static inline const std::string KEY_BannerPos_TopRight = "TopRight";
    static inline const std::string KEY_BannerPos_TopLeft = "TopLeft";
    static inline const std::string KEY_BannerPos_TopCentre = "TopCentre";
    static inline const std::string KEY_BannerPos_BottomRight = "BottomRight";
    static inline const std::string KEY_BannerPos_BottomLeft = "BottomLeft";
    static inline const std::string KEY_BannerPos_BottomCentre = "BottomCentre";

    // "Banner" is both a valid size name and the size returned for unknown text, so the
    // converter's result alone does not show whether the name was recognised. It is also the tail
    // of "IABBanner" and "SmartBanner", which a search for part of the text would confuse with it.
    static inline const std::string KEY_BannerSize_Banner = "Banner";
    static inline const std::string KEY_BannerSize_MediumRectangle = "MediumRectangle";
    static inline const std::string KEY_BannerSize_IABBanner = "IABBanner";
    static inline const std::string KEY_BannerSize_Leaderboard = "Leaderboard";
    static inline const std::string KEY_BannerSize_SmartBanner = "SmartBanner";

    // GetNetworkNameEnumFromString knows these eight names. A new network needs a constant here,
    // an enumerator and a table row there; without the row its name converts to NONE.
    static inline const std::string KEY_Admob = "Admob";
    static inline const std::string KEY_Unity = "Unity";
    static inline const std::string KEY_OrinAds = "OrinAds";
    static inline const std::string KEY_Facebook = "Facebook";
    static inline const std::string KEY_IronSource = "IronSource";
    static inline const std::string KEY_Applovin = "Applovin";
    static inline const std::string KEY_Vungle = "Vungle";
    static inline const std::string KEY_Mopub = "Mopub";

    // These are key names under which ids are looked up, not ids themselves. Some are prefixes of
    // others, as "AdmobInterstitialID" is of "AdmobInterstitialIDHigh", so they too need whole-key
    // comparison.
    static inline const std::string KEY_AdmobAppID = "AdmobAppID";
    static inline const std::string KEY_AdmobBannerID = "AdmobBannerID";
    static inline const std::string KEY_AdmobBannerID2 = "AdmobBannerID2";
    static inline const std::string KEY_AdmobInterstitialID = "AdmobInterstitialID";
    static inline const std::string KEY_AdmobInterstitialIDHigh = "AdmobInterstitialIDHigh";
    static inline const std::string KEY_AdmobRewardedID = "AdmobRewardedID";
    static inline const std::string KEY_AdmobNativeRectID = "AdmobNativeRectID";

    static inline const std::string KEY_UnityAppID = "UnityAppID";
    static inline const std::string KEY_FBBannerID = "FBBannerID";
    static inline const std::string KEY_FBInterID = "FBInterID";
    static inline const std::string KEY_FBRewardedID = "FBRewardedID";
    static inline const std::string KEY_ISAPPID = "ISAPPID";
    static inline const std::string KEY_AppLovinSDKKey = "AppLovinSDKKey";
    static inline const std::string KEY_VungleAppID = "VungleAppID";
    static inline const std::string KEY_MopubBannerID = "MopubBannerID";
    static inline const std::string KEY_MopubInterstitialID = "MopubInterstitialID";
    static inline const std::string KEY_MopubRewardedID = "MopubRewardedID";

    // Placement names as text differ from the enumerators they convert to: "MainMenuPlay" gives
    // MainMenu, "LvlSelectNext" gives Level_Start and "GamePlayFail" gives Game_Over. Writing an
    // enumerator's name in a configuration therefore does not work in general; "Level_Start" as
    // text converts to NONE.
    static inline const std::string KEY_PHMainMenuPlay = "MainMenuPlay";
    static inline const std::string KEY_PHLvlSelectNext = "LvlSelectNext";
    static inline const std::string KEY_PHItemSelectNext = "ItemSelectNext";
    static inline const std::string KEY_PHGamePlayComplete = "GamePlayComplete";
    static inline const std::string KEY_PHGamePlayFail = "GamePlayFail";
    static inline const std::string KEY_PHSettingsBtn = "SettingsBtn";
    static inline const std::string KEY_PHHomeBtn = "HomeBtn";
    static inline const std::string KEY_PHRetryBtn = "RetryBtn";
    static inline const std::string KEY_PHPauseBtn = "PauseBtn";
    static inline const std::string KEY_PHLocation1 = "Location1";
    static inline const std::string KEY_PHLocation2 = "Location2";
    static inline const std::string KEY_PHLocation3 = "Location3";
    static inline const std::string KEY_PHLocation4 = "Location4";
    static inline const std::string KEY_PHMainMenuRewarded = "MainMenuRewarded";
    static inline const std::string KEY_PHLvlSelectionRewarded = "LvlSelectionRewarded";
    static inline const std::string KEY_PHItemSelectionRewarded = "ItemSelectionRewarded";
    static inline const std::string KEY_PHLvlRetryRewarded = "LvlRetryRewarded";
    // The text contains "Location1", which is a separate placement, so the two stay distinct only
    // under whole-string comparison.
    static inline const std::string KEY_PHRewardedLocation1 = "RewardedLocation1";
    static inline const std::string KEY_PHRewardedLocation2 = "RewardedLocation2";
    static inline const std::string KEY_PHRewardedLocation3 = "RewardedLocation3";

    // Ad-network attribution identifiers for the platform build's settings; the game never
    // reads them.
    static const std::array<std::string, 61>& IRONSOURCE_SKAN_ID_KEY();

    static inline const std::string FILE_PATH_ADSDATA = "AdsData";

private:
    // Holds the only copy of the URLs, created on first use with four empty strings. Creating it
    // is thread-safe, but the later assignment takes no lock, so the URLs must be set before
    // another thread can read them.
    static std::array<std::string, 4>& domains() {
        static std::array<std::string, 4> urls;
        return urls;
    }
};

}  // namespace game
