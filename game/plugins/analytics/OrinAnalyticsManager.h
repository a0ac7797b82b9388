// The analytics gateway. On its first frame it downloads the remote configuration
// (OrinAnalyticsServerController; synchronous, at most requestTimeoutSeconds), starts the
// analytics networks when the configuration enables analytics, and sends GameLaunch_<package>
// and VersionNo_<version>. Every event then goes through LogEvent, which refuses it on a manager
// that has not run its creation step, drops it while analytics are disabled, echoes it to the
// log in debug mode and hands it to the analytics service once the service reported ready.
// While the service's readiness check is still under way (it takes about 0.25 s, so the launch
// events always come first) an event is held, up to kHeldEventsMax of them in order, and handed
// to the service, before any later event, as soon as the main thread sees it ready (at the next
// LogEvent or the manager's next frame); a failed check drops what is held (its failure line is
// the one said). Without a check under way (no service, or none started) an event not ready is
// dropped. LogFPSEvent measures the frame rate for 10 s of game time and sends "FPS_" + the rate
// rounded half to even (not held: it is sent 10 s later, ready or not).
//
// The manager sits on the persistent plugin host; other code reaches it through Instance and
// skips its call when there is none. The service is the world's
// platform::analytics_service::AnalyticsService system; without one the networks never become
// ready and events are dropped.
//
// Threads: the service's readiness completion runs on its worker thread and writes only
// isFirebaseReady and readinessFailed (atomics: the main thread reads them without a lock) and
// the service's own atomic collection switch. Everything else, the held events included, is
// main-thread only.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/net/HttpRequest.h"
#include "game/plugins/analytics/OrinAdAnalyticsIDS.h"

namespace game {

// The predefined events, in declaration order; getStringFromEventType gives their names.
enum class OrinAnalyticsEvent {
    DomainName, VersionNo, GameLaunch, PlayBtn, SettingsBtn, RateUsBtn, RateUsInGame, RateUsYes, RateUsNo,
    MoreGamesBtn, ExitBtn, HelpBtn, ShopOpen, WatchVideoUnlockLvl, WatchVideoEarnCoins, PlayerPurchased,
    PlayerSelect, VehiclePurchased, VehicleSelect, WeaponPurchased, WeaponSelect, ToolPurchased, ToolSelect,
    ItemPurchased, ItemSelect, LevelPlay, LevelFailed, LevelComplete, GameModeSelected, OnApplicationPause,
    OnApplicationResume, OnApplicationQuit,
};

class OrinAnalyticsManager : public engine::Component {
public:
    // ---- State (written by the configuration and the service) ----
    bool isFromAwake = false;        // the creation step ran; events to a manager without it are refused
    bool _AnalyticsEnabled = false;  // master switch, set by the configuration
    bool _DebugMode = false;         // echo each event name to the log
    // The service reported ready; written by the readiness completion on the service's worker.
    static std::atomic<bool> isFirebaseReady;
    // The readiness check completed with a failure; written by the completion on the worker.
    static std::atomic<bool> readinessFailed;
    // Events held while the readiness check is under way.
    static constexpr std::size_t kHeldEventsMax = 32;
    std::shared_ptr<OrinAdAnalyticsIDS> _adAnalyticsIDS = std::make_shared<OrinAdAnalyticsIDS>();
    bool isCalculatingDeltaTime = false;
    float deltaTime = 0;  // smoothed frame time in seconds; kept between measurements

    // ---- Settings made on the component ----
    // Folder of the app's packaged text resources (the packaged copy "AnalyticsData" is
    // AnalyticsData.json there).
    std::filesystem::path resourcesFolder;
    // Whole-transfer time-out of the configuration request. Tests shorten it; the game keeps 10.
    int requestTimeoutSeconds = 10;
    // Largest configuration document accepted; a longer answer is a network error.
    std::size_t maxDocumentBytes = 1024 * 1024;

    // The live manager of `world`; searched for (and cached) when the cached one is unset or gone.
    static OrinAnalyticsManager* Instance(engine::World& world);

    // Sends one named event.
    void LogEvent(const std::string& EventName);
    // Sends getStringFromEventType(event, 0).
    void LogEvent(OrinAnalyticsEvent event);
    // Sends getStringFromEventType(event, |number|).
    void LogEvent(OrinAnalyticsEvent event, int number);
    // The event's name; members with a number put it between prefix and suffix; a value outside
    // the enumeration gives "unrecognized".
    static std::string getStringFromEventType(OrinAnalyticsEvent event, int number);
    // Measures the frame rate for 10 s of game time and sends "FPS_" + the rounded rate.
    void LogFPSEvent();
    // "FPS_" + rate rounded half to even.
    static std::string FPSEventName(float rate);
    // _AnalyticsEnabled; logs "Analytics are disabled From Server" when it is false.
    bool ShouldProceedForAnalytics();
    // ShouldProceedForAnalytics() and the service is ready.
    bool ShouldProceedForFireBase();
    // Starts the networks; the handler of the configuration's enabled event.
    void IntializeNetworks();

    // Support of the configuration download: sets the time-out, sends, blocks until done.
    engine::HttpRequest& GetAdsJson(engine::HttpRequest& request);
    // Loads the packaged copy and hands it to the controller.
    void ReadJsonAdsDataFromFile();

    // A manager freed without being disabled first (its world torn down) unsubscribes too.
    ~OrinAnalyticsManager() override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;

    // The events held until the service is ready, oldest first.
    const std::vector<std::string>& heldEvents() const { return heldEvents_; }

private:
    engine::Routine CalculateDeltaTime();
    engine::Routine WaitAndSendFPS();
    // The handler subscribed as OrinAnalyticsServerController_onPopulateOrinAdsParmsCallback.
    void OrinAnalyticsServerController_onPopulateOrinAdsParmsCallback();

    // Once the readiness check has ended: hands the held events to the service, or drops them.
    void SettleHeldEvents();

    int subscription_ = 0;
    bool readinessPending_ = false;  // a check was started and has not been seen to end
    std::vector<std::string> heldEvents_;
    bool heldOverflowSaid_ = false;
};

}  // namespace game
