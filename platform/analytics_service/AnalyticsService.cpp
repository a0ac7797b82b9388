/*
 * Turns each event logged while collection is on into one JSON line, which goes to memory, then
 * the events file, then the sink. A readiness check runs beside this on one worker thread, which
 * waits on a condition variable so that a new check or the destructor can cancel it. The first
 * file error closes the file, and later lines skip it until SetEventsFile opens one again.
 */
#include "platform/analytics_service/AnalyticsService.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace platform::analytics_service {

namespace {

// Two 32-bit draws fill 64 bits, and zero padding keeps the token at 16 digits: 0x1f gives
// 000000000000001f.
std::string MakeLaunchToken() {
    std::random_device device;
    std::uint64_t value = (std::uint64_t{device()} << 32) ^ device();
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

AnalyticsService::AnalyticsService(engine::World& world, ServiceSettings settings)
    : world_(world), settings_(std::move(settings)), launchToken_(MakeLaunchToken()) {}

AnalyticsService::~AnalyticsService() {
    // Joined first, so no completion can run while the members are being destroyed.
    JoinWorker();
    Flush();
    if (eventsFile_) std::fclose(eventsFile_);
}

// A check still waiting ends without its completion; a completion already running is waited for.
// Must not be called from the worker, which cannot join itself.
void AnalyticsService::JoinWorker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    worker_.join();
    std::lock_guard lock(stopMutex_);
    // Cleared again, or the next worker would see it and quit at once.
    stopping_ = false;
}

void AnalyticsService::CheckAndFixDependenciesAsync(std::function<void(const std::string& status)> onComplete) {
    JoinWorker();
    if (settings_.readiness == ReadinessMode::Never) return;
    const bool atOnce = settings_.readiness == ReadinessMode::AtOnce;
    const auto delay = std::chrono::duration<double>(atOnce ? 0.0 : std::max(0.0, settings_.delaySeconds));
    worker_ = std::thread([this, delay, status = settings_.status, onComplete = std::move(onComplete)] {
        {
            std::unique_lock lock(stopMutex_);
            // The predicate is tested before sleeping too, so a stop raised before the worker gets
            // here still cancels.
            if (stopSignal_.wait_for(lock, delay, [this] { return stopping_; })) return;
        }
        if (onComplete) onComplete(status);
    });
    if (atOnce) worker_.join();
}

bool AnalyticsService::LogEvent(std::string_view name) {
    if (!collecting_.load()) return false;
    // Dropped events use no number and ClearEvents does not restart the count, so an id is not
    // reused within a launch.
    AcceptedEvent event{launchToken_ + "-" + std::to_string(++sequence_), std::string(name),
                        world_.time().unscaledTime, world_.time().time};
    const std::string line = Serialize(event);
    events_.push_back(std::move(event));
    WriteLine(line);
    if (sink_) sink_(events_.back().id, line);
    return true;
}

int AnalyticsService::Count(std::string_view name) const {
    int count = 0;
    for (const AcceptedEvent& e : events_) count += e.name == name;
    return count;
}

std::string AnalyticsService::Serialize(const AcceptedEvent& event) {
    nlohmann::ordered_json line = {
        {"id", event.id}, {"name", event.name}, {"realTime", event.realTime}, {"gameTime", event.gameTime}};
    // Names may carry bytes that are not UTF-8 (an identifier from the settings): replaced, never thrown.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool AnalyticsService::SetEventsFile(const std::string& path) {
    // Flushed before the path changes, so a write error names the old file.
    Flush();
    if (eventsFile_) std::fclose(eventsFile_);
    eventsFile_ = nullptr;
    eventsPath_ = path;
    if (path.empty()) return true;
    eventsFile_ = std::fopen(path.c_str(), "a");
    if (!eventsFile_) {
        ReportFileError("cannot be opened");
        return false;
    }
    return true;
}

void AnalyticsService::WriteLine(const std::string& line) {
    if (!eventsFile_) return;
    if (std::fputs(line.c_str(), eventsFile_) < 0 || std::fputc('\n', eventsFile_) == EOF) ReportFileError("cannot be written");
}

void AnalyticsService::Flush() {
    if (eventsFile_ && std::fflush(eventsFile_) != 0) ReportFileError("cannot be written");
}

void AnalyticsService::ReportFileError(const char* what) {
    // Built before fclose, which may change errno.
    engine::Log::Error("Analytics events file " + eventsPath_ + " " + what + ": " + std::strerror(errno) +
                       "; events are kept in memory only");
    if (eventsFile_) std::fclose(eventsFile_);
    eventsFile_ = nullptr;
}

}  // namespace platform::analytics_service
