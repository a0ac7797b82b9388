// Stand-in for the analytics service SDK: an asynchronous readiness check, a data-collection
// switch and events logged by name. The game's analytics manager is its only caller.
//
// Readiness: CheckAndFixDependenciesAsync runs the check on a worker thread; after the
// configured delay the worker calls the caller's completion with the configured status name
// ("Available", or a failure name such as "UnavailableMissing"). The completion runs on the
// worker thread, so whatever it writes must be safe to read from the main thread (an atomic).
// ReadinessMode::AtOnce completes on the worker before the call returns (a service whose
// dependencies were already resolved; deterministic for scripts); ReadinessMode::Never never
// completes (the check stays pending for the run).
//
// Events: LogEvent accepts an event while data collection is switched on (the switch is off
// until SetAnalyticsCollectionEnabled(true)) and drops it otherwise. Each accepted event gets a
// unique id ("<launch token>-<sequence>") and the real and game time of the world, is kept in
// memory (events(): the most recent kRecentEvents; Count counts them all), is serialised once to one JSON line
//   {"id":"3f…-1","name":"GameLaunch_com.orin.herorescue","realTime":0,"gameTime":0}
// and that line goes to the events file (when one is set) and to the accepted-event sink (when
// one is set; durable delivery hooks in there). The file is opened for appending (O_APPEND) and
// each line goes out whole, line break included, in one write as the event is accepted, so a
// kill -9 leaves every accepted event in the file as one whole line. A file found ending in the
// middle of a line (an earlier run stopped mid-write) gets that line ended first, with one error
// line, so new events start on a line of their own. Flush syncs the file to the medium (the host
// calls it at pause and quit). A file that cannot be opened or written is one error line in the
// engine log; events are then kept in memory only.
//
// Threads: everything but the readiness completion runs on the main thread. The collection
// switch is atomic because the completion sets it from the worker.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/RecentList.h"
#include "engine/core/WorldSystem.h"

namespace engine {
class World;
}

namespace platform::analytics_service {

// The status name of a successful readiness check.
inline constexpr std::string_view kStatusAvailable = "Available";

enum class ReadinessMode {
    Delayed,  // completes on the worker after `delaySeconds` of real time
    AtOnce,   // completes on the worker before CheckAndFixDependenciesAsync returns
    Never,    // never completes
};

struct ServiceSettings {
    ReadinessMode readiness = ReadinessMode::Delayed;
    double delaySeconds = 0.25;
    std::string status = std::string(kStatusAvailable);
};

struct AcceptedEvent {
    std::string id;
    std::string name;
    double realTime = 0;  // the world's unscaled seconds since launch
    double gameTime = 0;  // the world's game seconds since launch
};

// The service's default application object (the SDK's app handle).
struct AnalyticsApp {
    std::string name = "[DEFAULT]";
};

class AnalyticsService : public engine::WorldSystem {
public:
    AnalyticsService(engine::World& world, ServiceSettings settings = {});
    // Cancels a pending check (its completion is not called), then syncs and closes the events file.
    ~AnalyticsService() override;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Starts the readiness check; `onComplete(status)` runs on the worker thread. A second call
    // waits for the first check's worker, then starts another.
    void CheckAndFixDependenciesAsync(std::function<void(const std::string& status)> onComplete);
    // The default application object.
    const AnalyticsApp& DefaultInstance() const { return app_; }
    // Switches data collection; may be called from the readiness completion's thread.
    void SetAnalyticsCollectionEnabled(bool enabled) { collecting_.store(enabled); }
    bool collectionEnabled() const { return collecting_.load(); }

    // Logs an event by name; accepted only while collection is on. Returns whether it was.
    bool LogEvent(std::string_view name);

    // How many accepted events events() keeps (the most recent).
    static constexpr std::size_t kRecentEvents = 4096;
    // Accepted events since the start or the last ClearEvents: the most recent kRecentEvents.
    const engine::RecentList<AcceptedEvent>& events() const { return events_; }
    // How many events `name` were accepted since the start or the last ClearEvents (all of them,
    // also those events() no longer keeps).
    int Count(std::string_view name) const;
    void ClearEvents();

    // Appends accepted events to `path` from now on (empty: no file), ending a cut-short last
    // line first. False, after one error line, when it cannot be opened.
    bool SetEventsFile(const std::string& path);
    const std::string& eventsFile() const { return eventsPath_; }
    // Syncs the events file to the medium (its lines are written as they come).
    void Flush();

    // Receives (id, JSON line) of each accepted event, on the main thread.
    using AcceptedSink = std::function<void(const std::string& id, const std::string& line)>;
    void SetAcceptedSink(AcceptedSink sink) { sink_ = std::move(sink); }

    // The one JSON line (without the line break) of an event.
    static std::string Serialize(const AcceptedEvent& event);

    const ServiceSettings& settings() const { return settings_; }

private:
    void JoinWorker();
    void WriteLine(const std::string& line);
    void CloseEventsFile();
    void ReportFileError(const char* what);

    engine::World& world_;
    ServiceSettings settings_;
    AnalyticsApp app_;
    std::atomic<bool> collecting_{false};

    std::thread worker_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;  // guarded by stopMutex_

    std::string launchToken_;
    unsigned long long sequence_ = 0;
    engine::RecentList<AcceptedEvent> events_{kRecentEvents};
    std::map<std::string, int, std::less<>> counts_;  // by name; one entry a distinct name
    AcceptedSink sink_;

    std::string eventsPath_;
    int eventsFd_ = -1;
};

}  // namespace platform::analytics_service
