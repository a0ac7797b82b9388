/*
 * Downloads the lists of apps to promote, with their pictures, and hands them to the displays
 * through three per-world events. Enabling the component starts a chain of coroutines: the group
 * name and an on/off switch are fetched first, then the document that maps groups to packages,
 * then the pictures. The icon, interstitial and banner loaders run side by side over one shared
 * package array, and each raises its event at most once, with the complete list. A failure before
 * the loaders ends the chain with a log line, while a failed picture costs just that one entry.
 */
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "engine/json/JsonParse.h"

#include <exception>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpPollSystem.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/ads/OrinUtils.h"
#include "game/plugins/analytics/NumberText.h"
#include "game/plugins/analytics/OrinLogsManager.h"
#include "game/plugins/crosspromo/CrossPromoLinks.h"
#include "game/session/GameSession.h"

namespace game {
namespace {

using nlohmann::json;

bool Failed(const engine::HttpRequest& request) { return request.IsHttpError() || request.IsNetworkError(); }

struct LoaderTexts {
    const char* startMessage;
    const char* errorMessage;
    const char* picture;  // what a loader asks for, in its error lines
};

// What was asked, from where, and what happened, on one line.
std::string FailureLine(const std::string& what, const engine::HttpRequest& request, const std::string& happened,
                        const char* outcome) {
    return what + " from " + engine::PrintableText(request.url()) + " " + happened + "; " + outcome;
}

}  // namespace

namespace {
struct LoadedEvents {
    CrossPromoEvent<AppDetailsList> icon, interstitial, banner;
};
LoadedEvents& Events(engine::World& world) { return GameSession::Of(world).Shared<LoadedEvents>(); }
}  // namespace

CrossPromoEvent<AppDetailsList>& CrossPromotionServerController::onCrossPromoIconLoaded(engine::World& world) {
    return Events(world).icon;
}
CrossPromoEvent<AppDetailsList>& CrossPromotionServerController::onInterstitialLoaded(engine::World& world) {
    return Events(world).interstitial;
}
CrossPromoEvent<AppDetailsList>& CrossPromotionServerController::onCrossPromoBannerLoaded(engine::World& world) {
    return Events(world).banner;
}

// LoadPictures builds its store links from this value. The displays open a link only if it starts
// with their own storeBaseURL, so the two must match.
void CrossPromotionServerController::Awake() { storeBaseURL = googleStoreBaseURL; }

void CrossPromotionServerController::OnEnable() {
    const OrinAllPluginsDonotDestroy* host = OrinAllPluginsDonotDestroy::instance(world());
    // Without a plugin host the domain is taken as DomainName::NONE. An empty domain text stops
    // here, before baseURL is set or anything is requested.
    const std::string server = OrinUtils::GetDomainStringFromEnum(host ? host->_domianNameURL : DomainName::NONE);
    if (server.empty()) {
        OrinLogsManager::DebugLogError(*this, "Dear Developer Select Domain Name For Cross Promotion");
        return;
    }
    baseURL = server + crossPromoURL;
    GetApps();
}

void CrossPromotionServerController::GetApps() {
    // Covers what is thrown while StartCoroutine runs; steps resumed after GetApps has returned
    // are outside this try.
    try {
        StartCoroutine(GetGroup());
    } catch (const std::exception& e) {
        engine::Log::Info(engine::PrintableText(e.what()));
    }
}

// Used as a changing query value, so that an HTTP cache does not answer with an older copy of the
// same address.
std::string CrossPromotionServerController::RandomText() { return SingleText(world().random().Range(0.0f, 100.0f)); }

// Runs one request to its end, successful or not, so callers must still test Failed. `started` is
// false only when the world has no HTTP client and there is no answer to look at. The request is
// held by reference: it has to live in the caller's frame until this routine is finished, which
// co_await ensures.
engine::Routine CrossPromotionServerController::Fetch(engine::HttpRequest& request, bool& started) {
    started = false;
    auto* http = world().GetSystem<engine::HttpPollSystem>();
    if (!http) {
        OrinLogsManager::DebugLogError(*this, "no HTTP client in this world; " + engine::PrintableText(request.url()) +
                                                  " not requested");
        co_return;
    }
    request.SetTimeout(requestTimeoutSeconds);
    request.Start(http->client());
    started = true;
    co_await engine::WaitUntil([&request] { return request.IsDone(); });
}

// Asks two questions about this game, one after the other: which group it belongs to and whether
// promotion is on. Both answers are needed before the larger document is fetched.
engine::Routine CrossPromotionServerController::GetGroup() {
    const std::string self = EncodeUrlComponent(world().application().identifier);
    engine::HttpRequest groupRequest(baseURL + controllerName + self);
    engine::HttpRequest switchRequest(baseURL + controllerName2 + self);
    groupRequest.SetMaxBodyBytes(maxAnswerBytes);
    switchRequest.SetMaxBodyBytes(maxAnswerBytes);

    bool started = false;
    co_await Fetch(groupRequest, started);
    if (!started) co_return;
    co_await Fetch(switchRequest, started);

    if (Failed(groupRequest)) {
        OrinLogsManager::DebugLogError(*this, engine::PrintableText(groupRequest.ErrorText()));
        co_return;
    }
    group = groupRequest.Text();
    // A failed switch request becomes an empty text, which is not "1", so promotion is off
    // whenever the switch cannot be read.
    IsEnabled = Failed(switchRequest) ? std::string() : switchRequest.Text();

    // Accepts any text containing "Group", but GetJSON then uses the whole text as a key: "Group2"
    // must match a member exactly, and a trailing line break would make it miss.
    if (group.find("Group") == std::string::npos) {
        OrinLogsManager::DebugLogError(*this, "Package name missmatch");
        co_return;
    }
    // The comparison is exact, so "true" or "1" followed by a line break also counts as off. The
    // extra error line below tells a failed request from a switch that was really turned off.
    if (IsEnabled != "1") {
        if (Failed(switchRequest))
            OrinLogsManager::DebugLogError(
                *this, FailureLine("the switch answer", switchRequest,
                                   "failed: " + engine::PrintableText(switchRequest.ErrorText()), "it reads as off"));
        OrinLogsManager::DebugLog(*this, "Cross Promotion Is Disabled From Server Side");
        co_return;
    }
    co_await GetJSON();
}

engine::Routine CrossPromotionServerController::GetJSON() {
    engine::HttpRequest request(baseURL + packagesURL + "?random=" + RandomText());
    request.SetMaxBodyBytes(maxDocumentBytes);
    bool started = false;
    co_await Fetch(request, started);
    if (!started) co_return;
    if (Failed(request)) {
        engine::Log::Info(engine::PrintableText(request.ErrorText()));
        OrinLogsManager::DebugLogError(*this, FailureLine("the apps document", request,
                                                          "failed: " + engine::PrintableText(request.ErrorText()),
                                                          "nothing to promote"));
        co_return;
    }

    engine::ParsedJson parsed = engine::ParseJson(request.Text());
    json& doc = parsed.value;
    const std::string where = packagesURL + ": ";
    // Handled before the general check so that the log carries the parser's own reason instead of
    // "not JSON".
    if (parsed.fault == engine::JsonFault::TooDeep) {
        OrinLogsManager::DebugLogError(*this, where + parsed.error + "; nothing to promote");
        co_return;
    }
    if (doc.is_discarded()) {
        OrinLogsManager::DebugLogError(*this, where + "not JSON; nothing to promote");
        co_return;
    }
    // find() on a value that is not an object also returns end(), so without this test such a
    // document would be logged as lacking the group.
    if (!doc.is_object()) {
        OrinLogsManager::DebugLogError(*this, where + "not a JSON object; nothing to promote");
        co_return;
    }
    const auto it = doc.find(group);
    if (it == doc.end()) {
        OrinLogsManager::DebugLogError(*this, where + "no group \"" + engine::PrintableText(group) + "\"; nothing to promote");
        co_return;
    }
    if (!it->is_array()) {
        OrinLogsManager::DebugLogError(*this, where + "group \"" + engine::PrintableText(group) +
                                                  "\" is not an array; nothing to promote");
        co_return;
    }
    // The loaders go on after this routine has ended and its document is gone, so the array is
    // moved into shared, read-only ownership that lasts until the last loader is done.
    const auto packages = std::make_shared<const json>(std::move(*it));
    // Started, not awaited: the three loaders advance independently, and their events may come in
    // any order.
    StartCoroutine(LoadIcons(packages, group));
    StartCoroutine(LoadInterstitials(packages, group));
    StartCoroutine(LoadBanner(packages, group));
}

engine::Routine CrossPromotionServerController::LoadIcons(std::shared_ptr<const json> node, std::string) {
    co_await LoadPictures(Picture::Icon, std::move(node));
}

engine::Routine CrossPromotionServerController::LoadInterstitials(std::shared_ptr<const json> node, std::string) {
    co_await LoadPictures(Picture::Interstitial, std::move(node));
}

engine::Routine CrossPromotionServerController::LoadBanner(std::shared_ptr<const json> node, std::string) {
    co_await LoadPictures(Picture::Banner, std::move(node));
}

// Loads the pictures of one kind, one download at a time, so the list keeps the order of the group
// with the skipped entries left out. For example, 5 names of which one is this game and one has a
// broken picture give a list of 3.
engine::Routine CrossPromotionServerController::LoadPictures(Picture kind, std::shared_ptr<const json> node) {
    // Indexed by the value of `kind`, so the rows must stay in the order of the Picture
    // enumerators.
    static constexpr LoaderTexts kTexts[] = {
        {"icon Loading start For Package .... ", "Load Cross Promo Icon Error: ", "icon"},
        {"interstitial Loading start For Package .... ", "LoadInterstitials: ", "interstitial"},
        {"Banner Loading start For Package .... ", "Load Cross Promo Banner Error: ", "banner"},
    };
    const LoaderTexts& texts = kTexts[static_cast<int>(kind)];
    const std::string& folder = kind == Picture::Icon ? iconsURL : kind == Picture::Interstitial ? InterStitialURL : BannerURL;
    const std::string& extension =
        kind == Picture::Icon ? iconsExtention : kind == Picture::Interstitial ? InterStitialExtention : BannerExtention;
    CrossPromoEvent<AppDetailsList>& event = kind == Picture::Icon           ? onCrossPromoIconLoaded(world())
                                             : kind == Picture::Interstitial ? onInterstitialLoaded(world())
                                                                             : onCrossPromoBannerLoaded(world());

    auto list = std::make_shared<std::vector<AppDetails>>();
    const std::string self = world().application().identifier;
    // Stays valid across the waits because `node`, taken by value, is kept in this coroutine's
    // frame.
    const json& packages = *node;
    for (std::size_t i = 0; i < packages.size(); ++i) {
        // get<std::string>() throws on any other JSON type, so a stray number or null is skipped
        // here and the rest of the group still loads.
        if (!packages[i].is_string()) {
            OrinLogsManager::DebugLogError(*this, std::string(texts.errorMessage) + "element " + std::to_string(i) +
                                                      " of the group is not a string; skipped");
            continue;
        }
        const std::string package = packages[i].get<std::string>();
        // The game does not promote itself.
        if (package == self) continue;
        OrinLogsManager::DebugLog(*this, texts.startMessage + engine::PrintableText(package));
        const std::string what = std::string("the ") + texts.picture + " picture of " + engine::PrintableText(package);
        const std::string outcome = std::string("left out of the ") + texts.picture + " list";

        engine::HttpRequest request(baseURL + folder + EncodeUrlComponent(package) + extension + "?random=" + RandomText());
        request.SetMaxBodyBytes(maxPictureBytes);
        bool started = false;
        co_await Fetch(request, started);
        // Without an HTTP client the remaining names would fail too, so the loader ends without
        // raising its event.
        if (!started) co_return;
        if (Failed(request)) {
            const std::string error = engine::PrintableText(request.ErrorText());
            OrinLogsManager::DebugLog(*this, texts.errorMessage + error);
            OrinLogsManager::DebugLogError(*this, FailureLine(what, request, "failed: " + error, outcome.c_str()));
            continue;
        }
        // A new texture for each app, since the sprite made below takes it over.
        auto texture = std::make_shared<engine::Texture>();
        if (!texture->LoadImage(request.Bytes(), pictureLimits)) {
            OrinLogsManager::DebugLogError(
                *this, FailureLine(what, request, "was refused: " + engine::PrintableText(texture->error()), outcome.c_str()));
            continue;
        }
        // The link carries the encoded name, which is the form IsStoreLink accepts; the package is
        // kept as received, for the analytics event names.
        list->emplace_back(storeBaseURL + EncodeUrlComponent(package), engine::Sprite::CreateWhole(std::move(texture)),
                           package);
    }
    // The event does not store the list: a display that subscribes after this moment gets nothing
    // from this load. An empty list is not announced, so displays keep what they have.
    if (!list->empty() && event.count() > 0) event.Raise(std::move(list));
}

}  // namespace game
