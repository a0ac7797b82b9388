// The configuration download: asks the maker's configuration server for the app's document
//   <server base URL>OrinAnalytics/<package identifier>.json?random=<0..100>
// (the changing query keeps caches from answering), applies it to the analytics manager, and
// falls back to the packaged copy "AnalyticsData" when the server cannot be reached or answers
// with an HTTP error. Nothing is cached on disk.
//
// The document: {"AnalyticsEnabled": bool, "DebugMode": bool,
//                "AnalyticsIDs": {"FlurryID": string, "OneSignalID": string}}
// A value of another JSON type than the one shown counts as absent: "AnalyticsEnabled": "yes"
// leaves analytics disabled, "AnalyticsIDs": [] is a missing ids object, "FlurryID": 7 an empty
// id. A document that is JSON but not an object has every key absent.
//
// A plain object created on first use of Instance and kept for the life of the process. The
// manager is the only caller; every message goes through OrinLogsManager.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Object.h"

namespace game {

class OrinAnalyticsManager;

// Handler of the "configuration enabled analytics" event: no arguments, no result.
using OnPopulateOrinAdsParm = std::function<void()>;

class OrinAnalyticsServerController : public engine::Object {
public:
    // The folder of the documents on the server.
    static constexpr const char* kFolder = "OrinAnalytics/";

    // The server's base URL, then that URL followed by the folder.
    std::string baseURL;
    // The document's file name: package identifier + ".json".
    std::string packagesURL;
    std::string OrinAnalyticsURL = kFolder;

    // The single controller, created on first use.
    static OrinAnalyticsServerController& Instance();

    // The whole download, parse and fallback; returns when it is finished (at most the
    // manager's request time-out later).
    void DownloadAllJsonData(OrinAnalyticsManager& manager);
    // Copies the document's values into the manager; raises the event when it enabled analytics.
    void populateOrinAnalyticsParamsFromResponse(const nlohmann::json& responseDic, OrinAnalyticsManager& manager);
    // Parses text: a JSON value goes to populateOrinAnalyticsParamsFromResponse, anything else
    // to PopulateOrinAnalyticsParamsEmpty.
    void populateOrinAnalyticsParamsFromFile(const std::string& jsonAdsDataString, OrinAnalyticsManager& manager);
    // Analytics disabled, no debug echo, a fresh record with both ids empty; no event.
    void PopulateOrinAnalyticsParamsEmpty(OrinAnalyticsManager& manager);

    // The request URL of the last download ("" before one, or when no server was configured).
    const std::string& lastRequestURL() const { return lastRequestURL_; }

    // Subscribes a handler of onPopulateOrinAdsParmsCallback; handlers run in subscription
    // order. Returns the id that removes it.
    static int add_onPopulateOrinAdsParmsCallback(OnPopulateOrinAdsParm handler);
    static void remove_onPopulateOrinAdsParmsCallback(int id);
    static int onPopulateOrinAdsParmsCallbackCount();

private:
    OrinAnalyticsServerController() = default;
    static void RaiseOnPopulate();

    std::string lastRequestURL_;
};

}  // namespace game
