/*
 * Runs the game's analytics events through a series of gates and decides for each whether it is
 * sent, held or dropped. OnEnable subscribes before Start runs the blocking configuration
 * download, because the download raises the event that leads to IntializeNetworks. That call
 * starts the service's readiness check, whose worker thread answers through two static atomics.
 * The main thread polls them in SettleHeldEvents, from LogEvent and from Update, so the held list
 * needs no lock. Frame rate measurement is a separate path: two coroutines share deltaTime and a
 * running flag, and their result goes to the service without passing through LogEvent.
 */
#include "game/plugins/analytics/OrinAnalyticsManager.h"

#include <cmath>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/plugins/analytics/NumberText.h"
#include "game/plugins/analytics/OrinAnalyticConstants.h"
#include "game/plugins/analytics/OrinAnalyticsServerController.h"
#include "game/plugins/analytics/OrinLogsManager.h"
#include "game/session/SingleInstance.h"
#include "platform/analytics_service/AnalyticsService.h"

namespace game {

// Static, so the completion can write them without holding a manager. They outlive any one
// manager, which is why Awake resets both.
std::atomic<bool> OrinAnalyticsManager::isFirebaseReady{false};
std::atomic<bool> OrinAnalyticsManager::readinessFailed{false};

namespace {

// Declared here because the members above its definition call it. It takes the number as text, so
// each caller decides how a sign is shown.
std::string EventNameWith(OrinAnalyticsEvent event, const std::string& n);

constexpr const char* kNotFromSplash = "LOAD SPLASH SCREEN ANALYTICS NOT WORKING...";
constexpr double kFPSMeasureSeconds = 10;

// Reads a packaged text resource; false when there is none.
bool LoadTextResource(const std::filesystem::path& folder, const std::string& name, std::string& text) {
    // Binary mode keeps the bytes as stored, with no line-end translation before the text reaches
    // the JSON parser.
    std::ifstream in(folder / (name + ".json"), std::ios::binary);
    if (!in) return false;
    std::ostringstream content;
    // For an empty file this insertion sets the fail bit on content, not on in, so the function
    // still returns true with an empty text.
    content << in.rdbuf();
    if (in.bad()) return false;
    // Assigned only on success; after a false result the caller's string is unchanged.
    text = content.str();
    return true;
}

}  // namespace

OrinAnalyticsManager* OrinAnalyticsManager::Instance(engine::World& world) {
    return SingleInstance<OrinAnalyticsManager>::Instance(world);
}

// The guard makes Replace run once per manager, even if Awake is called again. The flag set here
// is what LogEvent and LogFPSEvent require before they accept a call.
void OrinAnalyticsManager::Awake() {
    if (!isFromAwake) SingleInstance<OrinAnalyticsManager>::Replace(*this);
    isFromAwake = true;
    isFirebaseReady.store(false);
    readinessFailed.store(false);
}

void OrinAnalyticsManager::OnEnable() {
    // The subscription captures a handle, not this: if the manager is gone when the event is
    // raised, Get gives null and the handler does nothing.
    engine::Handle<OrinAnalyticsManager> self = engine::HandleOf(this);
    subscription_ = OrinAnalyticsServerController::add_onPopulateOrinAdsParmsCallback([self] {
        if (OrinAnalyticsManager* manager = self.Get()) manager->OrinAnalyticsServerController_onPopulateOrinAdsParmsCallback();
    });
}

void OrinAnalyticsManager::OnDisable() {
    OrinAnalyticsServerController::remove_onPopulateOrinAdsParmsCallback(subscription_);
    // Subscription ids start at 1, so 0 means not subscribed and the destructor has nothing left
    // to remove.
    subscription_ = 0;
}

OrinAnalyticsManager::~OrinAnalyticsManager() {
    if (subscription_) OrinAnalyticsServerController::remove_onPopulateOrinAdsParmsCallback(subscription_);
}

void OrinAnalyticsManager::Start() {
    // Nothing the download meets may stop the launch.
    try {
        OrinAnalyticsServerController::Instance().DownloadAllJsonData(*this);
    } catch (const std::exception& e) {
        OrinLogsManager::DebugLogError(*this, std::string("configuration download failed: ") + engine::PrintableText(e.what()));
    }
    // These events must follow the download. Before it _AnalyticsEnabled is still false and
    // LogEvent would drop them; after it a readiness check may be pending, and then they are held.
    // An identifier com.example.game gives GameLaunch_com.example.game.
    const engine::Application& application = world().application();
    LogEvent(getStringFromEventType(OrinAnalyticsEvent::GameLaunch, 0) + "_" + application.identifier);
    LogEvent(getStringFromEventType(OrinAnalyticsEvent::VersionNo, 0) + "_" + application.version);
}

// Polls each frame so that held events go out even when no further event is logged.
void OrinAnalyticsManager::Update() { SettleHeldEvents(); }

void OrinAnalyticsManager::OnApplicationQuit() { LogEvent(OrinAnalyticsEvent::OnApplicationQuit); }

void OrinAnalyticsManager::OrinAnalyticsServerController_onPopulateOrinAdsParmsCallback() { IntializeNetworks(); }

void OrinAnalyticsManager::IntializeNetworks() {
    if (!ShouldProceedForAnalytics()) return;
    // An empty id is only reported; the readiness check below starts all the same.
    if (!_adAnalyticsIDS || _adAnalyticsIDS->_FlurryID.empty()) OrinLogsManager::DebugLog(*this, "Flurry Id empty");
    auto* service = world().GetSystem<platform::analytics_service::AnalyticsService>();
    if (!service) {
        OrinLogsManager::DebugLog(*this, "no analytics service in this world; events are not sent");
        return;
    }
    // Runs on the service's worker thread: touches only the atomic flag, the service's atomic
    // switch and the (thread-safe) engine log; never the manager, which may be gone by then.
    readinessFailed.store(false);
    // From here on LogEvent holds events instead of dropping them. SettleHeldEvents clears the
    // flag once it sees either atomic set.
    readinessPending_ = true;
    service->CheckAndFixDependenciesAsync([service](const std::string& status) {
        if (status == platform::analytics_service::kStatusAvailable) {
            (void)service->DefaultInstance();
            // Collection is switched on before the ready flag is stored, so a main thread that
            // reads true can send at once.
            service->SetAnalyticsCollectionEnabled(true);
            isFirebaseReady.store(true);
        } else {
            isFirebaseReady.store(false);
            engine::Log::Error("Could not resolve all Firebase dependencies: " + engine::PrintableText(status));
            // Stored last, after the error line, so the held events are dropped only once the
            // reason is in the log.
            readinessFailed.store(true);
        }
    });
}

// Logs on every refused call, so each event dropped for this reason leaves one line.
bool OrinAnalyticsManager::ShouldProceedForAnalytics() {
    if (!_AnalyticsEnabled) OrinLogsManager::DebugLog(*this, "Analytics are disabled From Server");
    return _AnalyticsEnabled;
}

bool OrinAnalyticsManager::ShouldProceedForFireBase() { return ShouldProceedForAnalytics() && isFirebaseReady.load(); }

// The order of the gates matters: a manager without Awake is an error, disabled analytics end the
// call, and the debug echo comes before the readiness test. An echoed name therefore shows that
// the event was requested, not that it was sent.
void OrinAnalyticsManager::LogEvent(const std::string& EventName) {
    if (!isFromAwake) {
        OrinLogsManager::DebugLogError(*this, kNotFromSplash);
        return;
    }
    if (!ShouldProceedForAnalytics()) return;
    if (_DebugMode) OrinLogsManager::DebugLog(*this, "OrinAnalytics EVENT: " + engine::PrintableText(EventName));
    // Older held events must reach the service before this one, so they are settled first. This
    // may also clear readinessPending_, which the tests below rely on.
    SettleHeldEvents();
    if (isFirebaseReady.load()) {
        if (auto* service = world().GetSystem<platform::analytics_service::AnalyticsService>()) service->LogEvent(EventName);
        return;
    }
    // Not ready and no check pending means nothing would ever release the event, so it is dropped
    // instead of stored.
    if (!readinessPending_) return;
    if (heldEvents_.size() < kHeldEventsMax) {
        heldEvents_.push_back(EventName);
    } else if (!std::exchange(heldOverflowSaid_, true)) {
        // exchange returns the previous value, so only the first event refused by a full list, the
        // 33rd of an unsettled run, writes this line. The flag is not reset, which keeps it to one
        // line per manager.
        OrinLogsManager::DebugLog(*this, "the analytics service is not ready yet and " + std::to_string(kHeldEventsMax) +
                                             " events are held for it; later ones are dropped until it is");
    }
}

// Does nothing until the check has an outcome. Ready sends the held names oldest first, failed
// discards them, and both end the pending state, so a later call returns at the first test.
void OrinAnalyticsManager::SettleHeldEvents() {
    if (!readinessPending_) return;
    if (isFirebaseReady.load()) {
        readinessPending_ = false;
        // The service is looked up again rather than kept from IntializeNetworks; if the world no
        // longer has one, the names are discarded.
        auto* service = world().GetSystem<platform::analytics_service::AnalyticsService>();
        for (const std::string& name : heldEvents_)
            if (service) service->LogEvent(name);
    } else if (readinessFailed.load()) {
        readinessPending_ = false;  // dropped: the failure was logged when the check ended
    } else {
        return;
    }
    heldEvents_.clear();
    // clear keeps the capacity; this asks for the memory back, as holding is normally needed only
    // around launch.
    heldEvents_.shrink_to_fit();
}

void OrinAnalyticsManager::LogEvent(OrinAnalyticsEvent event) { LogEvent(getStringFromEventType(event, 0)); }

void OrinAnalyticsManager::LogEvent(OrinAnalyticsEvent event, int number) {
    // The magnitude, also of the smallest int (whose negation does not fit in an int).
    LogEvent(EventNameWith(event, std::to_string(std::llabs(static_cast<long long>(number)))));
}

// Keeps the sign, unlike the LogEvent overload with a number: LevelPlay with -3 gives
// level_-3_play here and level_3_play there.
std::string OrinAnalyticsManager::getStringFromEventType(OrinAnalyticsEvent event, int number) {
    return EventNameWith(event, std::to_string(number));
}

namespace {

std::string EventNameWith(OrinAnalyticsEvent event, const std::string& n) {
    // There is no default label, so a compiler with switch warnings on can point out an enumerator
    // added without a name. Values cast from outside the enumeration fall through to the last
    // return.
    switch (event) {
        case OrinAnalyticsEvent::DomainName: return "DomainName";
        case OrinAnalyticsEvent::VersionNo: return "VersionNo";
        case OrinAnalyticsEvent::GameLaunch: return "GameLaunch";
        case OrinAnalyticsEvent::PlayBtn: return "play_btn_click";
        case OrinAnalyticsEvent::SettingsBtn: return "settings_btn_click";
        case OrinAnalyticsEvent::RateUsBtn: return "rateus_btn_click";
        case OrinAnalyticsEvent::RateUsInGame: return "rateus_in_game";
        case OrinAnalyticsEvent::RateUsYes: return "rateus_yes";
        case OrinAnalyticsEvent::RateUsNo: return "rateus_no";
        case OrinAnalyticsEvent::MoreGamesBtn: return "moregames_btn_click";
        case OrinAnalyticsEvent::ExitBtn: return "exit_btn_click";
        case OrinAnalyticsEvent::HelpBtn: return "help_ban_click";
        case OrinAnalyticsEvent::ShopOpen: return "shop_open";
        case OrinAnalyticsEvent::WatchVideoUnlockLvl: return "watch_video_UnlockLVL";
        case OrinAnalyticsEvent::WatchVideoEarnCoins: return "watch_video_EarnCoins";
        // From here to GameModeSelected the number is part of the name: PlayerPurchased with 3
        // gives player_3_purchased. The other names ignore it.
        case OrinAnalyticsEvent::PlayerPurchased: return "player_" + n + "_purchased";
        case OrinAnalyticsEvent::PlayerSelect: return "player_" + n + "_selected";
        case OrinAnalyticsEvent::VehiclePurchased: return "vehicle_" + n + "_purchased";
        case OrinAnalyticsEvent::VehicleSelect: return "vehicle_" + n + "_selected";
        case OrinAnalyticsEvent::WeaponPurchased: return "weapon_" + n + "_purchased";
        case OrinAnalyticsEvent::WeaponSelect: return "weapon_" + n + "_selected";
        case OrinAnalyticsEvent::ToolPurchased: return "tool_" + n + "_purchased";
        case OrinAnalyticsEvent::ToolSelect: return "tool_" + n + "_selected";
        case OrinAnalyticsEvent::ItemPurchased: return "item_" + n + "_purchased";
        case OrinAnalyticsEvent::ItemSelect: return "item_" + n + "_selected";
        case OrinAnalyticsEvent::LevelPlay: return "level_" + n + "_play";
        case OrinAnalyticsEvent::LevelFailed: return "level_" + n + "_failed";
        case OrinAnalyticsEvent::LevelComplete: return "level_" + n + "_complete";
        case OrinAnalyticsEvent::GameModeSelected: return "gamemode_" + n + "_selected";
        case OrinAnalyticsEvent::OnApplicationPause: return "OnApplicationPause";
        case OrinAnalyticsEvent::OnApplicationResume: return "OnApplicationResume";
        case OrinAnalyticsEvent::OnApplicationQuit: return "OnApplicationQuit";
    }
    return "unrecognized";
}

}  // namespace

std::string OrinAnalyticsManager::FPSEventName(float rate) {
    // A tie goes to the even neighbour: 59.5 gives FPS_60, and 60.5 also gives FPS_60.
    const double rounded = RoundHalfToEven(static_cast<double>(rate));
    // A smoothed frame time of 0 makes the caller's 1 / deltaTime infinite; such values are
    // formatted by SingleText instead of the integer format below.
    if (!std::isfinite(rounded)) return "FPS_" + SingleText(static_cast<float>(rounded));
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", rounded);
    return std::string("FPS_") + text;
}

void OrinAnalyticsManager::LogFPSEvent() {
    if (!isFromAwake) {
        OrinLogsManager::DebugLogError(*this, kNotFromSplash);
        return;
    }
    if (!ShouldProceedForAnalytics()) return;
    // The first coroutine samples for as long as isCalculatingDeltaTime is true; the second waits,
    // clears that flag and sends the result.
    StartCoroutine(CalculateDeltaTime());
    StartCoroutine(WaitAndSendFPS());
}

engine::Routine OrinAnalyticsManager::CalculateDeltaTime() {
    isCalculatingDeltaTime = true;
    while (isCalculatingDeltaTime) {
        // Unscaled time, so slowing down or speeding up the game does not distort the measured
        // rate.
        const float frame = static_cast<float>(world().time().unscaledDeltaTime);
        // Moves a tenth of the way to the newest frame time, which damps single slow frames. From
        // 0, frames of 0.02 s give 0.002, then 0.0038, and so on towards 0.02.
        deltaTime += (frame - deltaTime) * 0.1f;
        co_await engine::WaitForEndOfFrame();
    }
}

engine::Routine OrinAnalyticsManager::WaitAndSendFPS() {
    co_await engine::WaitForSeconds(kFPSMeasureSeconds);
    // Ends the sampling loop at its next test; a smoothed time of 0.02 s then gives FPS_50.
    isCalculatingDeltaTime = false;
    const std::string name = FPSEventName(1.0f / deltaTime);
    if (_DebugMode) OrinLogsManager::DebugLog(*this, "OrinAnalytics EVENT: " + name);
    // Checked again because the state may have changed during the wait. LogEvent is bypassed, so
    // nothing is held here and the debug echo above is this method's own.
    if (ShouldProceedForFireBase())
        if (auto* service = world().GetSystem<platform::analytics_service::AnalyticsService>()) service->LogEvent(name);
}

engine::HttpRequest& OrinAnalyticsManager::GetAdsJson(engine::HttpRequest& request) {
    // Has to precede Send, which does not return before the transfer has ended. The caller reads
    // the outcome from the same request object.
    request.SetTimeout(requestTimeoutSeconds);
    // Send blocks until the request is done: the launch waits, without yielding a frame, at most
    // the time-out.
    request.Send();
    return request;
}

void OrinAnalyticsManager::ReadJsonAdsDataFromFile() {
    std::string text;
    if (!LoadTextResource(resourcesFolder, OrinAnalyticConstants::FILE_PATH_AnalyticData, text)) {
        OrinLogsManager::DebugLogError(*this, "ReadJsonAdsDataFromFile() Analytics Json Data Not Found");
        // Nothing has been applied and no event raised, so the manager keeps the settings it had.
        return;
    }
    OrinLogsManager::DebugLog(*this, "jsonString: " + engine::PrintableText(text));
    OrinAnalyticsServerController::Instance().populateOrinAnalyticsParamsFromFile(text, *this);
}

}  // namespace game
