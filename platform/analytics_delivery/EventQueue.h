// The analytics events waiting for delivery, oldest first, in their own SQLite file (beside the
// preference store): each an id and one serialized JSON line, kept until the collector has
// taken it. Every Append commits at once (WAL, synchronous=NORMAL), so a kill -9 or a crash of
// the game loses nothing appended; Checkpoint makes the file durable against power loss too.
//
// Bounded: past `capacity` events the oldest are dropped (Append says how many).
// An id that is already queued is not queued again.
//
// A file that cannot be used never stops the game; one error line, then:
// - not an SQLite database, or our queue failing its quick check: renamed to
//   "<path>.corrupt-<UTC time>" (with its -wal and -shm), and a fresh queue made at the path;
// - a database of another program (tables, none of them ours): left untouched, queue in memory;
// - cannot be opened or written (also a write failing mid-run): queue in memory, holding what it
//   held; events already on disk stay there for the next launch.
// A queue in memory keeps the same rules for this run only.
//
// NOTE: not thread-safe: one thread opens and uses a queue (AnalyticsDelivery's worker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

namespace platform::analytics_delivery {

class EventQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 10000;

    struct NewEvent {
        std::string id;
        std::string line;
    };
    struct Event {
        std::int64_t seq = 0;  // order of arrival; grows with every append
        std::string id;
        std::string line;
    };
    enum class Mode { Disk, Memory };

    // Opens the queue at path, creating the file and its folders. Never fails (see above).
    static std::unique_ptr<EventQueue> Open(const std::filesystem::path& path, std::size_t capacity = kDefaultCapacity);
    // An empty queue in memory.
    explicit EventQueue(std::size_t capacity = kDefaultCapacity);
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    // Appends the events in order, in one transaction; skips ids already queued; then drops the
    // oldest past the capacity. Returns how many were dropped.
    std::size_t Append(std::span<const NewEvent> events);
    // The oldest events, at most maxEvents, their lines adding up to at most maxBytes (but at
    // least one event when any is queued).
    std::vector<Event> Oldest(std::size_t maxEvents, std::size_t maxBytes);
    // Removes the events with first <= seq <= last.
    void Remove(std::int64_t first, std::int64_t last);
    // Writes the file through to the medium (a WAL checkpoint); nothing in memory mode.
    void Checkpoint();

    std::size_t size() const;
    std::size_t capacity() const { return capacity_; }
    Mode mode() const { return disk_ ? Mode::Disk : Mode::Memory; }

private:
    struct Disk;
    std::size_t TrimToCapacity();
    void FallBackToMemory(const std::string& what);

    std::size_t capacity_;
    std::unique_ptr<Disk> disk_;
    std::filesystem::path path_;
    // Memory mode only.
    std::deque<Event> memory_;
    std::unordered_set<std::string> memoryIds_;
    std::int64_t nextSeq_ = 1;
};

}  // namespace platform::analytics_delivery
