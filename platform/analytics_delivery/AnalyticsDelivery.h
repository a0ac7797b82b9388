// Durable delivery of accepted analytics events to the maker's collector.
//
// The analytics service hands over each event it accepted as (id, one serialized JSON line).
// Events wait in an EventQueue file (beside the preference store: QueueFileBeside) and go to the
// collector in batches: one HTTP POST of newline-delimited JSON (Content-Type
// application/x-ndjson), one line per event, {"id":ID,"event":LINE}, oldest first. The id is
// what lets the collector tell an event sent again (after a lost answer) from a new one: an event
// may arrive more than once, never with another id.
//
// When batches go (real time, on a worker thread):
// - once the oldest waiting event has waited sendDelay (2 s), or a full batch (maxBatchEvents or
//   maxBatchBytes) is waiting; while the collector takes them, batches follow one another at once;
// - after a failed attempt, not before the back-off: initialBackoff (1 s), doubled for every
//   further failure up to maxBackoff (30 s), each wait drawn within ±20 % so that many games do
//   not retry in step; the first success ends the back-off;
// - Flush (pause and quit): one more try now, whatever the back-off, within its budget.
// What the answers mean:
// - 2xx: the batch leaves the queue. Only this (and the cap below) takes events out of it.
// - 400, 413, 422 (the collector will not take this batch as it is): the next batches are half
//   as large; a single event refused with one of these is dropped with one log line, as sending
//   it again cannot change the answer.
// - anything else (5xx, 408, 429, other statuses, no connection, a time-out, an answer cut
//   short): the batch stays and is sent again after the back-off. The first failure of a run of
//   them is logged, and the return of delivery after it.
// The queue holds at most `capacity` events (10,000): past it the oldest are dropped, with one
// log line when dropping starts (again only after the queue has gone below the cap).
//
// Bad input: Enqueue refuses an empty id, an id over kMaxIdBytes, and a line that is not one
// JSON value on one line of at most kMaxLineBytes, with one log line each; nothing is queued.
// Rows read back from the queue file get the same check before they are sent: a bad one (the
// file edited or damaged) is set aside in the file (EventQueue::SetAside) with one log line,
// counted in stats().setAside, and the rest go on.
//
// Thread model:
// - Enqueue: any thread (in the game the main thread, during a frame). It checks the event,
//   copies it into a hand-over list under a mutex held only for the append, and wakes the worker
//   when the list was empty. No file or network access, never a wait for the worker.
// - Start, Flush, Stop, stats: the owner's thread (the main thread). Flush blocks its caller up
//   to its budget; Stop for as long as the worker takes to notice (it looks every 20 ms while a
//   batch is in flight) and its last write to the queue.
// - The worker thread does everything else: opens the queue file, commits handed-over events
//   (as soon as it wakes when idle, every 20 ms while a batch is in flight), trims to the
//   cap, sends, removes delivered batches, and writes every log line but Enqueue's.
// An event is durable (survives kill -9) once the worker has committed it; stats().stored counts
// those, while stats().queueOnDisk holds (a queue waiting for a locked file holds them in memory
// until the file takes them: EventQueue.h). Only the worker touches the queue and the HTTP client, so they need no locks.
#pragma once

#include "platform/analytics_delivery/EventQueue.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform::analytics_delivery {

struct DeliveryOptions {
    std::filesystem::path queueFile;  // empty: the queue lives in memory
    std::string collectorUrl;         // empty: events are queued and never sent
    std::size_t capacity = EventQueue::kDefaultCapacity;
    std::size_t maxBatchEvents = 200;
    std::size_t maxBatchBytes = 256 * 1024;
    std::chrono::milliseconds sendDelay{2000};
    std::chrono::milliseconds initialBackoff{1000};
    std::chrono::milliseconds maxBackoff{30000};
    int requestTimeoutSeconds = 10;   // one POST, the connection included
    std::string userAgent;            // empty sends none
};

struct DeliveryStats {
    std::uint64_t accepted = 0;   // events Enqueue took
    std::uint64_t refused = 0;    // events Enqueue refused (bad input, or after Stop)
    std::uint64_t stored = 0;     // events taken into the queue (or found already queued): committed
                                  // to its file while queueOnDisk, else held in memory
    std::uint64_t delivered = 0;  // events in batches answered with 2xx
    std::uint64_t dropped = 0;    // oldest events dropped past the cap
    std::uint64_t rejected = 0;   // single events the collector refused (400, 413, 422)
    std::uint64_t setAside = 0;   // queued rows read back unfit to send (not JSON, a line break …)
    std::uint64_t attempts = 0;   // POSTs sent
    std::uint64_t failures = 0;   // POSTs without a 2xx answer
    std::size_t queued = 0;       // events in the queue after the worker's last step
    bool queueOnDisk = false;     // the queue file takes writes (false: in memory, or waiting for the file)
};

class AnalyticsDelivery {
public:
    static constexpr std::size_t kMaxIdBytes = 128;
    static constexpr std::size_t kMaxLineBytes = 16 * 1024;

    explicit AnalyticsDelivery(DeliveryOptions options);
    // Stops the worker (Stop).
    ~AnalyticsDelivery();
    AnalyticsDelivery(const AnalyticsDelivery&) = delete;
    AnalyticsDelivery& operator=(const AnalyticsDelivery&) = delete;

    // Hands one accepted event over for delivery; false (with one log line) when refused.
    // Events handed over before Start wait for it.
    bool Enqueue(std::string_view id, std::string_view line);
    // Starts the worker: it opens the queue, then sends what an earlier run left. Once only.
    void Start();
    // For pause and quit: commits every handed-over event, makes the queue file durable, and
    // tries once to send what waits, ignoring the back-off; returns within budget (a request
    // still in flight then is abandoned and sent again later). True when nothing is left to send.
    bool Flush(std::chrono::milliseconds budget);
    // Commits every handed-over event (also when Start never came) and ends the worker; later
    // Enqueue calls are refused. Nothing more is sent: Flush first at quit.
    void Stop();

    DeliveryStats stats() const;
    const DeliveryOptions& options() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The queue file of a game whose preference store is prefsFile: "analytics-queue.sqlite" in
// the same folder.
std::filesystem::path QueueFileBeside(const std::filesystem::path& prefsFile);

}  // namespace platform::analytics_delivery
