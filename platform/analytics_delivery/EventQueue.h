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
// - not a regular file (a link, a folder, a device), or a companion (-wal, -shm, -journal) that is
//   not one: refused, left untouched, queue in memory; nothing is created outside the folder;
// - cannot be opened: queue in memory.
// A queue in memory keeps the same rules for this run only.
//
// A write that fails mid-run (a lock another process holds longer than the 1 s busy wait, a
// full disk) never moves the queue off its file: one error line, then new events wait in memory
// and delivered (or dropped) ones are hidden, and the file is tried again after 0.25 s, doubled
// up to 8 s, and at every Checkpoint; the first write that succeeds stores what waited and
// removes what was delivered meanwhile (one information line). So a committed row is never lost
// and a removed one is never handed out again. Only a file that stays locked until the queue is
// destroyed (which tries once more, and says so) loses the events waiting in memory and keeps the
// rows delivered meanwhile, which the next launch sends again (the collector counts an id once).
//
// Rows that cannot be sent as they are (SetAside: the caller checks what it reads) move to the
// file's `aside` table, out of the queue.
//
// NOTE: not thread-safe: one thread opens and uses a queue (AnalyticsDelivery's worker).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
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
    // Moves the event `seq` out of the queue into the file's aside table.
    void SetAside(std::int64_t seq);
    // Writes the file through to the medium (a WAL checkpoint), after trying a file that failed
    // a write again at once; nothing in memory mode.
    void Checkpoint();
    // Tries a file that failed a write again: now, whatever the back-off / once the back-off is over.
    void RetryNow();
    void RetryWhenDue();
    // When RetryWhenDue next tries the file (time_point::max() when nothing waits for it).
    std::chrono::steady_clock::time_point retryAt() const;

    std::size_t size() const;
    std::size_t capacity() const { return capacity_; }
    Mode mode() const { return disk_ ? Mode::Disk : Mode::Memory; }
    // The file failed a write and changes wait in memory for it.
    bool waitingForFile() const { return stalled_; }

private:
    struct Disk;
    std::size_t TrimToCapacity();
    // A write or read of the file failed: from now on changes wait in memory (one error line).
    void Stall(const std::string& what, int rc);
    // Writes what waits in memory to the file, when the back-off is over (or `now`).
    void Recover(bool now);
    // The row is out of the queue but still in the file (waiting for it).
    bool Hidden(std::int64_t seq) const;

    std::size_t capacity_;
    std::unique_ptr<Disk> disk_;
    std::filesystem::path path_;
    std::int64_t nextSeq_ = 1;
    // Events not in the file: the whole queue without a file, else those that came while waiting.
    std::deque<Event> pending_;
    std::unordered_set<std::string> pendingIds_;
    // While waiting for the file: rows removed from the queue but still in it.
    bool stalled_ = false;
    std::vector<std::pair<std::int64_t, std::int64_t>> unremoved_;
    std::vector<std::int64_t> asidePending_;
    std::size_t hiddenOnDisk_ = 0;
    std::chrono::steady_clock::time_point retryAt_{};
    std::chrono::milliseconds retryDelay_{0};
};

}  // namespace platform::analytics_delivery
