// The cross-promotion server client. Each time it is enabled it asks the maker's server
// (the plugin host's domain) which group this app belongs to and whether promotion is on for
// it, downloads the group's list of apps ("MoreApps.json") and, for every app but this one, an
// icon, an interstitial picture and a banner picture, and hands the three lists to the display
// components through three static events. Nothing is stored on the device.
//
// Requests, below B = server base URL + "CrossPromotion/" (P this app's package identifier,
// Q a listed app's, r a fresh uniform random number 0..100 in single-precision text):
//   B + "GroupsController.php?unique_identifier=" + P     group name ("Group1")
//   B + "EnableController.php?unique_identifier=" + P     "1" exactly means on
//   B + "MoreApps.json?random=" + r                        {"Group1": ["com.a", "com.b"], …}
//   B + "Icons/" + Q + ".png?random=" + r, "Interstitials/" + Q + ".jpg…", "Banner/" + Q + ".jpg…"
// Identifiers are percent-encoded as one URL component (a no-op for real identifiers).
//
// Outcomes, each logged through OrinLogsManager unless noted: no server configured (error
// "Dear Developer Select Domain Name For Cross Promotion"); group request failed (error: its
// error text); a group answer without "Group" (error "Package name missmatch"); a switch answer
// other than "1", a failed switch request included ("Cross Promotion Is Disabled From Server
// Side"); the apps document failed (its error text, on the engine log); a document that is not
// JSON, not an object, or whose group value is not an array (one error line; nothing loaded);
// an element that is not a string (one line; skipped); a picture that fails to download or is
// refused by the decoder (the loader's error message + why; that app is left out of that list
// only). A list with at least one app raises its event; an empty one raises nothing.
//
// Bodies are capped (maxAnswerBytes, maxDocumentBytes, maxPictureBytes: a longer answer is a
// failed request) and pictures are decoded under pictureLimits. Requests keep the engine's
// time limits, so a stalling server ends as a failed request. Requests go through the world's
// HttpPollSystem; routines wait for them without blocking the frame, the three loaders side by
// side, one picture at a time each.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/media/PictureDecoder.h"
#include "engine/net/HttpRequest.h"
#include "game/plugins/crosspromo/AppDetails.h"
#include "game/plugins/crosspromo/CrossPromoEvent.h"

namespace game {

using OnCrossPromoIconLoaded = CrossPromoEvent<AppDetailsList>::Handler;
using OnInterstitialLoaded = CrossPromoEvent<AppDetailsList>::Handler;
using OnCrossPromoBannerLoaded = CrossPromoEvent<AppDetailsList>::Handler;

class CrossPromotionServerController : public engine::Component {
public:
    // The store link prefix when the settings give no store address.
    static constexpr const char* kDefaultStoreBaseURL = "https://play.google.com/store/apps/details?id=";

    // ---- Settings, fixed at construction
    std::string crossPromoURL = "CrossPromotion/";
    std::string controllerName = "GroupsController.php?unique_identifier=";
    std::string controllerName2 = "EnableController.php?unique_identifier=";
    std::string packagesURL = "MoreApps.json";
    std::string iconsURL = "Icons/", iconsExtention = ".png";
    std::string InterStitialURL = "Interstitials/", InterStitialExtention = ".jpg";
    std::string BannerURL = "Banner/", BannerExtention = ".jpg";
    // The store's web address + "/store/apps/details?id="; the scene builder sets it from the
    // per-app settings before the component is created.
    std::string googleStoreBaseURL = kDefaultStoreBaseURL;

    // ---- Limits on what the server may send
    std::size_t maxAnswerBytes = 4 * 1024;             // group and switch answers
    std::size_t maxDocumentBytes = 256 * 1024;         // MoreApps.json
    std::size_t maxPictureBytes = 8 * 1024 * 1024;     // one picture
    engine::PictureLimits pictureLimits;
    // Whole-transfer time-out of every request; the engine's default unless a test shortens it.
    int requestTimeoutSeconds = engine::HttpRequest::kDefaultTimeoutSeconds;

    // ---- State
    std::string baseURL;       // server base URL + crossPromoURL
    std::string storeBaseURL;  // the store link prefix in use, from googleStoreBaseURL
    std::string group;         // the group answer, as received
    std::string IsEnabled;     // the switch answer, as received ("" when that request failed)

    // ---- Events of `world`, each raised with the loader's list; handlers run in subscription
    // order. Kept in the world's GameSession.
    static CrossPromoEvent<AppDetailsList>& onCrossPromoIconLoaded(engine::World& world);
    static CrossPromoEvent<AppDetailsList>& onInterstitialLoaded(engine::World& world);
    static CrossPromoEvent<AppDetailsList>& onCrossPromoBannerLoaded(engine::World& world);

    // Starts GetGroup; a failure to start it is written to the engine log.
    void GetApps();

    // storeBaseURL = googleStoreBaseURL.
    void Awake() override;
    // Starts a complete fetch, every time the component is enabled.
    void OnEnable() override;

private:
    enum class Picture { Icon, Interstitial, Banner };

    engine::Routine GetGroup();
    engine::Routine GetJSON();
    // The three loaders share the group's list of packages (`node`, a JSON array) and read it
    // in place: a routine outlives GetJSON's document, so it holds the list, never copies it.
    engine::Routine LoadIcons(std::shared_ptr<const nlohmann::json> node, std::string groupName);
    engine::Routine LoadInterstitials(std::shared_ptr<const nlohmann::json> node, std::string groupName);
    engine::Routine LoadBanner(std::shared_ptr<const nlohmann::json> node, std::string groupName);
    engine::Routine LoadPictures(Picture kind, std::shared_ptr<const nlohmann::json> node);
    // Starts the request on the world's client and waits until it is done. Without an
    // HttpPollSystem the request is never sent and `started` stays false.
    engine::Routine Fetch(engine::HttpRequest& request, bool& started);
    std::string RandomText();
};

}  // namespace game
