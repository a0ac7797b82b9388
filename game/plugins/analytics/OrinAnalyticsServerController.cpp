/*
 * Fetches the analytics configuration, checks it and writes it into the manager. A download that
 * fails in transport or with an HTTP error goes on to the manager's packaged file, whose text
 * comes back here for parsing. Both sources end in populateOrinAnalyticsParamsFromResponse, which
 * fills the manager first and raises the event last, so handlers see complete settings. The
 * handler list is static, shared through Handlers, and has no lock. Since the download blocks and
 * raises the event itself, handlers must be subscribed before it starts.
 */
#include "game/plugins/analytics/OrinAnalyticsServerController.h"
#include "engine/json/JsonParse.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/HttpRequest.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/ads/OrinUtils.h"
#include "game/plugins/analytics/NumberText.h"
#include "game/plugins/analytics/OrinAnalyticConstants.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "game/plugins/analytics/OrinLogsManager.h"

namespace game {
namespace {

using nlohmann::json;

constexpr const char* kFormatError = "Error in json response format";

// A function-local static is built on first use, so subscribing works however early it happens.
// Each entry pairs an id with its handler, in subscription order.
std::vector<std::pair<int, OnPopulateOrinAdsParm>>& Handlers() {
    static std::vector<std::pair<int, OnPopulateOrinAdsParm>> handlers;
    return handlers;
}

// The member `key` of an object when it has the wanted type; null when absent or of another type.
const json* Member(const json& doc, const char* key, json::value_t type) {
    if (!doc.is_object()) return nullptr;
    auto it = doc.find(key);
    // The type must match exactly, with no conversion: a 1 where a boolean is wanted counts as
    // absent.
    if (it == doc.end() || it->type() != type) return nullptr;
    // Points into doc, so it is valid only while doc lives and is not changed.
    return &*it;
}

// The error line for a document that is JSON but not an object: every key reads as absent.
std::string NotAnObject(const std::string& what, const json& doc) {
    return what + " is a JSON " + doc.type_name() + ", not an object; analytics stay disabled";
}

std::string StringMember(const json& doc, const char* key) {
    const json* value = Member(doc, key, json::value_t::string);
    return value ? value->get<std::string>() : std::string();
}

}  // namespace

OrinAnalyticsServerController& OrinAnalyticsServerController::Instance() {
    static OrinAnalyticsServerController controller;
    return controller;
}

void OrinAnalyticsServerController::DownloadAllJsonData(OrinAnalyticsManager& manager) {
    engine::World& world = manager.world();
    const OrinAllPluginsDonotDestroy* host = OrinAllPluginsDonotDestroy::instance(world);
    // Assigned afresh on each download, so the folder appended below does not pile up. Without a
    // plugin host the lookup uses NONE.
    baseURL = OrinUtils::GetDomainStringFromEnum(host ? host->_domianNameURL : DomainName::NONE);
    // Cleared before the first exit, so a download that sends no request does not leave the
    // previous URL behind.
    lastRequestURL_.clear();
    if (baseURL.empty()) {
        OrinLogsManager::DebugLogError(*this, "Dear Developer Select Domain Name");
        // No server selected ends the download here; the packaged copy is not read in this case.
        return;
    }
    baseURL += OrinAnalyticsURL;
    packagesURL = world.application().identifier + ".json";
    const float random = world.random().Range(0.0f, 100.0f);
    // For the identifier com.example.game the part after the base URL is
    // OrinAnalytics/com.example.game.json?random= followed by the number.
    lastRequestURL_ = baseURL + packagesURL + "?random=" + SingleText(random);

    engine::HttpRequest request(lastRequestURL_);
    // The limit must be set before GetAdsJson, which sends the request and returns only when it is
    // done.
    request.SetMaxBodyBytes(manager.maxDocumentBytes);
    manager.GetAdsJson(request);

    // The HTTP error test comes first: an answer with an error status is never a network error.
    if (request.IsHttpError()) {
        OrinLogsManager::DebugLogError(manager.gameObject(), engine::PrintableText(request.ErrorText()));
        OrinLogsManager::DebugLogError(*this, "Package Name: " + engine::PrintableText(packagesURL) + " not Found On Server");
        manager.ReadJsonAdsDataFromFile();
        return;
    }
    if (request.IsNetworkError()) {
        OrinLogsManager::DebugLogError(*this, engine::PrintableText(request.ErrorText()));
        manager.ReadJsonAdsDataFromFile();
        return;
    }
    const std::string& text = request.Text();
    OrinLogsManager::DebugLog(manager.gameObject(), "AllJsonData: " + engine::PrintableText(text));
    const engine::ParsedJson parsed = engine::ParseJson(text);
    const json& doc = parsed.value;
    // Tested apart from other parse failures so that the parser's own message can be added to the
    // line. An answer that arrived but cannot be used does not lead to the packaged copy; the
    // manager is left as it was.
    if (parsed.fault == engine::JsonFault::TooDeep) {
        OrinLogsManager::DebugLogError(manager.gameObject(),
                                       std::string(kFormatError) + ": " + engine::PrintableText(parsed.error));
        return;
    }
    // nlohmann marks the result of a failed parse as discarded; it must not be read as a document.
    if (doc.is_discarded()) {
        OrinLogsManager::DebugLogError(manager.gameObject(), kFormatError);
        return;
    }
    if (!doc.is_object())
        OrinLogsManager::DebugLogError(*this, NotAnObject("the configuration from " + engine::PrintableText(lastRequestURL_), doc));
    // Also reached by a document that is not an object: Member then finds no key, and the call
    // ends on the disabled path.
    populateOrinAnalyticsParamsFromResponse(doc, manager);
}

void OrinAnalyticsServerController::populateOrinAnalyticsParamsFromResponse(const json& responseDic,
                                                                            OrinAnalyticsManager& manager) {
    const json* enabled = Member(responseDic, OrinAnalyticConstants::KEY_AnalyticsEnabled, json::value_t::boolean);
    // Absent, of the wrong type and false are treated alike: one log line, nothing written to the
    // manager and no event.
    if (!enabled || !enabled->get<bool>()) {
        OrinLogsManager::DebugLog(manager, "Analytics are Disabled From Server Side");
        return;
    }
    // Must be set before the event is raised, because the manager's handler calls
    // IntializeNetworks, which returns at once while this is false.
    manager._AnalyticsEnabled = true;
    OrinLogsManager::DebugLog(manager, "Analytics are enabled From Server Side");
    // Without a valid DebugMode the manager keeps its present value.
    if (const json* debug = Member(responseDic, OrinAnalyticConstants::KEY_DebugMode, json::value_t::boolean))
        manager._DebugMode = debug->get<bool>();
    if (const json* ids = Member(responseDic, OrinAnalyticConstants::KEY_AnalyticsIDs, json::value_t::object)) {
        // A new record is filled and then swapped in, so anyone still holding the old shared
        // pointer keeps consistent old ids. A missing id becomes an empty string.
        auto record = std::make_shared<OrinAdAnalyticsIDS>();
        record->_FlurryID = StringMember(*ids, OrinAnalyticConstants::KEY_FlurryID);
        record->_OneSignalID = StringMember(*ids, OrinAnalyticConstants::KEY_OneSignalID);
        manager._adAnalyticsIDS = std::move(record);
    } else {
        // Missing ids are reported but do not stop anything: analytics stay enabled, the earlier
        // record remains and the event is still raised.
        OrinLogsManager::DebugLogError(*this, kFormatError);
    }
    RaiseOnPopulate();
}

// Unlike the download, a text that cannot be parsed here actively resets the manager, since no
// further source is left to try.
void OrinAnalyticsServerController::populateOrinAnalyticsParamsFromFile(const std::string& jsonAdsDataString,
                                                                        OrinAnalyticsManager& manager) {
    const engine::ParsedJson parsed = engine::ParseJson(jsonAdsDataString);
    const json& doc = parsed.value;
    const std::string what = std::string("the packaged copy ") + OrinAnalyticConstants::FILE_PATH_AnalyticData;
    if (parsed.fault == engine::JsonFault::TooDeep) {
        OrinLogsManager::DebugLogError(*this, std::string(kFormatError) + ": " + engine::PrintableText(parsed.error));
        PopulateOrinAnalyticsParamsEmpty(manager);
        return;
    }
    if (doc.is_discarded()) {
        OrinLogsManager::DebugLogError(*this, what + " is not JSON; analytics stay disabled");
        PopulateOrinAnalyticsParamsEmpty(manager);
        return;
    }
    if (!doc.is_object()) OrinLogsManager::DebugLogError(*this, NotAnObject(what, doc));
    populateOrinAnalyticsParamsFromResponse(doc, manager);
}

// Raises no event, so the networks are not started from here.
void OrinAnalyticsServerController::PopulateOrinAnalyticsParamsEmpty(OrinAnalyticsManager& manager) {
    manager._AnalyticsEnabled = false;
    manager._DebugMode = false;
    manager._adAnalyticsIDS = std::make_shared<OrinAdAnalyticsIDS>();
}

int OrinAnalyticsServerController::add_onPopulateOrinAdsParmsCallback(OnPopulateOrinAdsParm handler) {
    static int nextId = 0;
    // Ids count up from 1 and are not reused after removal, so an old id cannot remove a newer
    // handler and 0 stays free to mean none.
    Handlers().emplace_back(++nextId, std::move(handler));
    return nextId;
}

void OrinAnalyticsServerController::remove_onPopulateOrinAdsParmsCallback(int id) {
    auto& handlers = Handlers();
    // An id that is not in the list, 0 included, removes nothing.
    std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
}

int OrinAnalyticsServerController::onPopulateOrinAdsParmsCallbackCount() { return static_cast<int>(Handlers().size()); }

void OrinAnalyticsServerController::RaiseOnPopulate() {
    // A copy: a handler may subscribe or unsubscribe while the event runs.
    const auto handlers = Handlers();
    // Because of the copy, a handler removed during the run is still called this time, and one
    // added waits for the next event. Empty functions are skipped, as calling one would throw.
    for (const auto& [id, handler] : handlers)
        if (handler) handler();
}

}  // namespace game
