#include "platform/analytics_service/AnalyticsService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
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

// Writes all of `data` at the end of fd; false with errno set when that fails.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// True when the regular file open at fd has bytes after its last line break (a line cut short
// by a crash or a full disk); false for an empty file, a whole last line or no regular file.
bool EndsMidLine(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return false;
    char last = 0;
    return ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
}

}  // namespace

AnalyticsService::AnalyticsService(engine::World& world, ServiceSettings settings)
    : world_(world), settings_(std::move(settings)), launchToken_(MakeLaunchToken()) {}

AnalyticsService::~AnalyticsService() {
    JoinWorker();
    CloseEventsFile();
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
    AcceptedEvent event{launchToken_ + "-" + std::to_string(++sequence_), std::string(name),
                        world_.time().unscaledTime, world_.time().time};
    const std::string line = Serialize(event);
    const std::string id = event.id;
    if (auto it = counts_.find(event.name); it != counts_.end()) ++it->second;
    else counts_.emplace(event.name, 1);
    events_.push_back(std::move(event));
    WriteLine(line);
    if (sink_) sink_(id, line);
    return true;
}

int AnalyticsService::Count(std::string_view name) const {
    const auto it = counts_.find(name);
    return it == counts_.end() ? 0 : it->second;
}

void AnalyticsService::ClearEvents() {
    events_.clear();
    counts_.clear();
}

std::string AnalyticsService::Serialize(const AcceptedEvent& event) {
    nlohmann::ordered_json line = {
        {"id", event.id}, {"name", event.name}, {"realTime", event.realTime}, {"gameTime", event.gameTime}};
    // Names may carry bytes that are not UTF-8 (an identifier from the settings): replaced, never thrown.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool AnalyticsService::SetEventsFile(const std::string& path) {
    CloseEventsFile();
    eventsPath_ = path;
    if (path.empty()) return true;
    // O_APPEND: each line lands whole at the end, also beside another writer of the same file
    // (read as well: the last byte tells a line cut short).
    eventsFd_ = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (eventsFd_ < 0) {
        ReportFileError("cannot be opened");
        return false;
    }
    // Blocking from here on (O_NONBLOCK only kept a FIFO without a reader from holding up the open).
    if (const int flags = ::fcntl(eventsFd_, F_GETFL); flags >= 0) ::fcntl(eventsFd_, F_SETFL, flags & ~O_NONBLOCK);
    if (EndsMidLine(eventsFd_)) {
        // What an earlier run left cut short stays as it is, ended, so the next event starts a line.
        if (!WriteAll(eventsFd_, "\n", 1)) {
            ReportFileError("cannot be written");
            return false;
        }
        engine::Log::Error("Analytics events file " + eventsPath_ +
                           " ended in the middle of a line (an earlier run stopped while writing it); that line "
                           "is ended and new events start on the next");
    }
    return true;
}

void AnalyticsService::WriteLine(const std::string& line) {
    if (eventsFd_ < 0) return;
    // One write of the whole line: a kill -9 leaves every accepted event in the file, whole.
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line).push_back('\n');
    if (!WriteAll(eventsFd_, whole.data(), whole.size())) ReportFileError("cannot be written");
}

void AnalyticsService::Flush() {
    if (eventsFd_ < 0) return;
    // Every line is with the system already; this makes it outlive a power loss too. Files that
    // cannot be synced (a device, a pipe) have nothing more to do.
    if (::fdatasync(eventsFd_) != 0 && errno != EINVAL && errno != EROFS) ReportFileError("cannot be written");
}

void AnalyticsService::CloseEventsFile() {
    Flush();
    if (eventsFd_ >= 0) ::close(eventsFd_);
    eventsFd_ = -1;
}

void AnalyticsService::ReportFileError(const char* what) {
    engine::Log::Error("Analytics events file " + eventsPath_ + " " + what + ": " + std::strerror(errno) +
                       "; events are kept in memory only");
    if (eventsFd_ >= 0) ::close(eventsFd_);
    eventsFd_ = -1;
}

}  // namespace platform::analytics_service
