// The game as a player launches it, independent of the front end: the world with every
// scene registered, the preference store bound, the application's identity from the
// settings. The headless runner and the windowed front end drive it frame by frame.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/boot/AppSettings.h"
#include "platform/analytics_delivery/AnalyticsDelivery.h"
#include "platform/analytics_service/AnalyticsService.h"
#include "platform/mediation/MediationSdk.h"

namespace app {

// Where the calendar clock starts when a script plays: 2027-01-01 12:00:00 UTC, so every run
// of a script sees the same dates (midnight, a new calendar day, comes 12 hours in).
inline constexpr double kScriptCalendarStart = 1'798'804'800;

struct HostConfig {
    game::AppSettings settings;
    std::string prefsPath;  // empty: an in-memory store
    std::optional<unsigned long long> seed;
    std::string startScene;  // empty: scene 0
    // Pins the calendar clock to start at this many seconds since the epoch (UTC days), moved
    // by the frames' real time and MoveCalendarForward; empty: the system clock, with days
    // counted in the machine's time zone (its offset from UTC at launch).
    std::optional<double> calendarStart;
    // 1..the levels of the content: LevelController.SelectedLevel before the first scene is built, and the first play
    // marked as made, so the level controller builds that level and not the first-play level 1.
    int level = 0;
    // The analytics service stand-in: when its readiness check completes and how.
    platform::analytics_service::ServiceSettings analytics;
    // The file accepted analytics events are appended to (one JSON object a line); empty: none.
    std::string eventsPath;
    // The ad SDK simulator's behaviour at launch (scripts start with ScriptAdSettings()).
    platform::mediation::MediationSettings ads;
    // Where the player's input is recorded as a script (InputRecorder.h), with frames of
    // recordFrameSeconds and the header's comment lines; empty: not recorded.
    std::string recordPath;
    double recordFrameSeconds = 1.0 / 60.0;
    std::string recordHeader;
    // Registers further scenes beside the game's (tests use it for scenes of their own).
    std::function<void(engine::World&)> extraScenes;
};

class InputRecorder;

class GameHost {
public:
    explicit GameHost(HostConfig config);
    ~GameHost();
    GameHost(const GameHost&) = delete;
    GameHost& operator=(const GameHost&) = delete;

    // Loads the first scene. False (with a one-line error) when the start scene is unknown.
    bool Launch(std::string& error);
    // One frame of `realSeconds`.
    void Frame(double realSeconds);
    // Moves the calendar clock the game reads forward by `hours` (0 or more), running no frame.
    void MoveCalendarForward(double hours);
    // The application's pause notice; pausing flushes the store and the analytics events file,
    // and tries once more to deliver the waiting events (for about a second at most).
    void SetPaused(bool paused);
    // Quits as the platform does: quitting notices, then the store and the events file flushed
    // and one last delivery try of about a second at most.
    void Quit();
    // Called after every frame, whoever drives it (the headless runner or the real clock): the
    // windowed front end draws the frame there. Empty: nothing is called.
    void SetFrameObserver(std::function<void()> observer) { frameObserver_ = std::move(observer); }

    engine::World& world() { return *world_; }
    engine::PreferenceStore& prefs() { return *store_; }
    platform::analytics_service::AnalyticsService& analytics() { return *analytics_; }
    const HostConfig& config() const { return config_; }

private:
    HostConfig config_;
    std::unique_ptr<engine::PreferenceStore> store_;
    std::unique_ptr<engine::ScopedPlayerPrefs> binding_;
    std::unique_ptr<engine::World> world_;
    platform::analytics_service::AnalyticsService* analytics_ = nullptr;  // a system of world_
    // Sends the events the service accepts to the collector; outlives world_.
    std::unique_ptr<platform::analytics_delivery::AnalyticsDelivery> delivery_;
    bool quit_ = false;
    std::function<void()> frameObserver_;
    std::unique_ptr<InputRecorder> recorder_;  // observes world_; goes before it
};

// The folder holding the game's content: $HERORESCUE_ASSETS, ./assets, else the first assets/ (or
// share/herorescue/assets/) found beside the program or in a folder above it.
std::string FindAssetsDir();
// The default events file: events.ndjson beside the default preference store.
std::string DefaultEventsPath();
// The default location of the preference store: $XDG_DATA_HOME/herorescue/prefs.sqlite
// (or ~/.local/share/herorescue/prefs.sqlite).
std::string DefaultPrefsPath();

}  // namespace app
