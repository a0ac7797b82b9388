/*
 * Takes analytics events on the caller's thread and, on one worker thread, stores them in an
 * EventQueue and posts them to a collector in batches. Enqueue only checks an event and puts it in
 * a list in memory; the worker moves that list into the queue, sends the oldest events once enough
 * have gathered or waited, and removes them after the collector has accepted them. A failed
 * attempt leaves them queued and starts a growing back-off. Flush and Stop reach the worker
 * through fields under one mutex; Stop has it store what is pending and end.
 */
#include "platform/analytics_delivery/AnalyticsDelivery.h"

#include "engine/core/Log.h"
#include "engine/net/HttpRequest.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cassert>
#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace platform::analytics_delivery {

namespace {

using Clock = std::chrono::steady_clock;
constexpr const char* kLogPrefix = "Analytics delivery: ";
constexpr Clock::time_point kNever = Clock::time_point::max();
// How often a worker waiting on a request looks at its hand-over list and its stop flag.
constexpr int kPollMs = 20;

// Makes an id fit for one log line: at most 80 bytes, with control characters written out, so a
// line feed becomes \x0A.
std::string Printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text.substr(0, 80)) {
        if (c < 0x20 || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return text.size() > 80 ? out + "..." : out;
}

// The reason Enqueue refuses an event, or nullptr.
const char* Refusal(std::string_view id, std::string_view line) {
    if (id.empty()) return "its id is empty";
    if (id.size() > AnalyticsDelivery::kMaxIdBytes) return "its id is longer than 128 bytes";
    if (line.size() > AnalyticsDelivery::kMaxLineBytes) return "its line is longer than 16 KiB";
    // SendBatch writes one event per line of the request body, so a break inside an event would
    // split it.
    if (line.find_first_of("\r\n") != std::string_view::npos) return "its line has a line break";
    // The line goes into the body as it is, unquoted, so it must be valid JSON by itself.
    if (!nlohmann::json::accept(line)) return "its line is not one JSON value";
    return nullptr;
}

enum class Answer { Delivered, Refused, Failed };

// Refused means the collector objects to the content, so SendBatch narrows the batch down; Failed
// covers everything else, a 500 for instance, and the same events are tried again.
Answer Classify(const engine::HttpRequest& request) {
    const long status = request.StatusCode();
    if (request.outcome() == engine::HttpOutcome::Success && status >= 200 && status <= 299) return Answer::Delivered;
    if (request.IsHttpError() && (status == 400 || status == 413 || status == 422)) return Answer::Refused;
    return Answer::Failed;
}

}  // namespace

// The worker's own fields are used without the mutex, so only code running on the worker may touch
// them once it has started; options is not changed after the constructor, and both sides read it.
struct AnalyticsDelivery::Impl {
    DeliveryOptions options;

    // Shared between the owner's thread and the worker, under mutex.
    mutable std::mutex mutex;
    std::condition_variable wakeWorker;
    std::condition_variable flushDone;
    std::vector<EventQueue::NewEvent> handedOver;
    bool handOverFull = false;  // dropping from handedOver (logged once until the worker takes it)
    bool stopping = false;
    bool started = false;
    std::uint64_t flushRequested = 0;
    std::uint64_t flushHandled = 0;
    bool flushLeftNothing = false;
    // Also read by SendBatch, so that a flush can cut short a request that was already running
    // when it was asked for.
    Clock::time_point flushDeadline = kNever;
    DeliveryStats stats;

    // The worker's own.
    std::thread worker;
    std::unique_ptr<EventQueue> queue;
    engine::HttpClient client;
    std::mt19937 random{std::random_device{}()};
    // kNever while nothing waits; the clock's zero point for events that need no further delay.
    Clock::time_point waitingSince = kNever;  // when the oldest unsent event started waiting
    Clock::time_point nextAttempt{};          // the back-off's end
    int failuresInARow = 0;
    // Events per request at present: halved when a batch is refused, back to maxBatchEvents after
    // a delivery.
    std::size_t batchLimit = 0;
    bool full = false;  // dropping past the cap (logged once per episode)

    void Run();
    // Commits what was handed over; true when something was.
    bool CommitHandedOver();
    // Sends the oldest batch; abandons it at `deadline`.
    Answer SendBatch(Clock::time_point deadline);
    void AfterFailure();
    void HandleFlush(std::uint64_t ticket, Clock::time_point deadline);
    void PublishQueued();
    bool SendIsDue(Clock::time_point now) const;
    Clock::time_point NextWake() const;
};

AnalyticsDelivery::AnalyticsDelivery(DeliveryOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->options.maxBatchEvents = std::max<std::size_t>(impl_->options.maxBatchEvents, 1);
    impl_->batchLimit = impl_->options.maxBatchEvents;
}

AnalyticsDelivery::~AnalyticsDelivery() { Stop(); }

const DeliveryOptions& AnalyticsDelivery::options() const { return impl_->options; }

// True means the event is in the list in memory; it reaches the queue when the worker next
// commits.
bool AnalyticsDelivery::Enqueue(std::string_view id, std::string_view line) {
    Impl& d = *impl_;
    if (const char* why = Refusal(id, line)) {
        engine::Log::Error(std::string(kLogPrefix) + "event \"" + Printable(id) + "\" refused: " + why);
        std::lock_guard lock(d.mutex);
        ++d.stats.refused;
        return false;
    }
    EventQueue::NewEvent event{std::string(id), std::string(line)};
    bool wake = false, stopped = false, overflowStarts = false;
    {
        std::lock_guard lock(d.mutex);
        stopped = d.stopping;
        if (stopped) {
            ++d.stats.refused;
        } else {
            // Only a worker that never started lets the list grow this far.
            if (d.handedOver.size() >= d.options.capacity) {
                d.handedOver.erase(d.handedOver.begin());
                ++d.stats.dropped;
                // exchange gives the old flag, so only the first drop of an episode is logged, and
                // that after the lock is released.
                overflowStarts = !std::exchange(d.handOverFull, true);
            }
            // A list that already holds something has had its notification, and the worker takes
            // the whole list at once.
            wake = d.handedOver.empty();
            d.handedOver.push_back(std::move(event));
            ++d.stats.accepted;
        }
    }
    if (stopped) {
        engine::Log::Error(std::string(kLogPrefix) + "event \"" + Printable(id) + "\" refused: delivery has stopped");
        return false;
    }
    if (overflowStarts)
        engine::Log::Error(std::string(kLogPrefix) + "the queue is full (" + std::to_string(d.options.capacity) +
                           " events waiting for the worker): the oldest are dropped");
    if (wake) d.wakeWorker.notify_one();
    return true;
}

void AnalyticsDelivery::Start() {
    Impl& d = *impl_;
    std::lock_guard lock(d.mutex);
    assert(!d.started && "AnalyticsDelivery::Start is called once");
    if (d.started || d.stopping) return;
    d.started = true;
    d.worker = std::thread([&d] { d.Run(); });
}

// Each call draws a ticket and waits until the worker reports that number or a higher one, so one
// pass can serve several callers. False also when the time runs out or the worker is not running.
bool AnalyticsDelivery::Flush(std::chrono::milliseconds budget) {
    Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    if (!d.started || d.stopping) return false;
    const Clock::time_point deadline = Clock::now() + budget;
    const std::uint64_t ticket = ++d.flushRequested;
    d.flushDeadline = deadline;
    d.wakeWorker.notify_one();
    const bool handled = d.flushDone.wait_until(lock, deadline, [&] { return d.flushHandled >= ticket; });
    return handled && d.flushLeftNothing;
}

void AnalyticsDelivery::Stop() {
    Impl& d = *impl_;
    {
        std::lock_guard lock(d.mutex);
        if (d.stopping) return;
        // Set under the same lock Enqueue uses: an event is either in the list before this, and
        // gets stored by the worker's last commit, or it is refused.
        d.stopping = true;
        // Never started: the worker still runs once, to commit what was handed over.
        if (!d.started) {
            d.started = true;
            d.worker = std::thread([&d] { d.Run(); });
        }
    }
    d.wakeWorker.notify_one();
    // Joined without holding the mutex, which the worker needs in order to finish.
    if (d.worker.joinable()) d.worker.join();
}

DeliveryStats AnalyticsDelivery::stats() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->stats;
}

// ---- The worker ----------------------------------------------------------------------------------

void AnalyticsDelivery::Impl::PublishQueued() {
    std::lock_guard lock(mutex);
    stats.queued = queue->size();
    // While the queue is still waiting for its file, it does not count as on disk.
    stats.queueOnDisk = queue->mode() == EventQueue::Mode::Disk && !queue->waitingForFile();
}

bool AnalyticsDelivery::Impl::CommitHandedOver() {
    std::vector<EventQueue::NewEvent> taken;
    {
        std::lock_guard lock(mutex);
        // The swap keeps the lock short: appending to the queue happens outside it, so Enqueue
        // never waits for storage.
        taken.swap(handedOver);
        handOverFull = false;
    }
    if (taken.empty()) return false;
    const bool wasEmpty = queue->size() == 0;
    const std::size_t dropped = queue->Append(taken);
    if (dropped > 0 && !full) {
        engine::Log::Error(std::string(kLogPrefix) + "the queue is full (" + std::to_string(queue->capacity()) +
                           " events): the oldest are dropped until it drains");
    }
    // Once set, the flag holds while the queue stays at capacity, so a queue hovering there logs
    // once. With a capacity of 100, an append that drops nothing and leaves 90 clears it, and the
    // next drop is logged again.
    full = dropped > 0 || (full && queue->size() >= queue->capacity());
    // Only the step from empty to non-empty starts the clock; later events do not push the send
    // back.
    if (wasEmpty && queue->size() > 0) waitingSince = Clock::now();
    std::lock_guard lock(mutex);
    stats.stored += taken.size();
    stats.dropped += dropped;
    stats.queued = queue->size();
    stats.queueOnDisk = queue->mode() == EventQueue::Mode::Disk && !queue->waitingForFile();
    return true;
}

bool AnalyticsDelivery::Impl::SendIsDue(Clock::time_point now) const {
    // The back-off holds back even a full batch. The kNever test must precede the sum below, which
    // would overflow.
    if (options.collectorUrl.empty() || queue->size() == 0 || waitingSince == kNever || now < nextAttempt) return false;
    // With a batchLimit of 50 and a delay of 10 seconds, the 50th event makes a send due at once,
    // while a single event waits its 10 seconds.
    return queue->size() >= batchLimit || now >= waitingSince + options.sendDelay;
}

Clock::time_point AnalyticsDelivery::Impl::NextWake() const {
    if (options.collectorUrl.empty() || queue->size() == 0 || waitingSince == kNever) return kNever;
    const Clock::time_point ripe = waitingSince + options.sendDelay;
    // The later of the two, as a send needs both to have passed. A batch filling up needs no
    // timer: the hand-over wakes the worker itself.
    return std::max(nextAttempt, ripe);
}

// Runs one request from start to end on the worker and settles the queue by its answer. The mutex
// is taken only for short spells, never across the network wait.
Answer AnalyticsDelivery::Impl::SendBatch(Clock::time_point deadline) {
    std::vector<EventQueue::Event> batch = queue->Oldest(batchLimit, options.maxBatchBytes);
    // Rows read back from the file are checked again: one that cannot be sent would have the
    // collector refuse every batch it is in.
    std::size_t setAside = 0;
    std::erase_if(batch, [&](const EventQueue::Event& e) {
        const char* why = Refusal(e.id, e.line);
        if (!why) return false;
        engine::Log::Error(std::string(kLogPrefix) + "queued event \"" + Printable(e.id) + "\" is set aside (" + why +
                           "); the others go on");
        queue->SetAside(e.seq);
        ++setAside;
        return true;
    });
    if (setAside > 0) {
        std::lock_guard lock(mutex);
        stats.setAside += setAside;
        stats.queued = queue->size();
    }
    if (batch.empty()) {
        // Nothing readable now while events wait (the file cannot be read): wait as after a failure.
        if (setAside == 0 && queue->size() > 0) AfterFailure();
        // Setting rows aside counts as progress though nothing was sent, so the loop in
        // HandleFlush goes on to the next batch.
        return setAside > 0 ? Answer::Delivered : Answer::Failed;
    }
    std::string body;
    for (const EventQueue::Event& e : batch) {
        // dump adds the quotes and escapes; the replace handler is there because the default one
        // throws on an id that is not valid UTF-8.
        const std::string id = nlohmann::json(e.id).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        body += "{\"id\":" + id + ",\"event\":" + e.line + "}\n";
    }
    engine::HttpRequest request = engine::HttpRequest::Post(options.collectorUrl, std::move(body), "application/x-ndjson");
    request.SetTimeout(options.requestTimeoutSeconds);
    request.SetConnectTimeout(std::min(options.requestTimeoutSeconds, 5));
    request.SetMaxBodyBytes(64 * 1024);
    if (!options.userAgent.empty()) request.SetUserAgent(options.userAgent);
    request.Start(client);
    while (!request.IsDone()) {
        client.Poll();
        if (request.IsDone()) break;
        // A slow request must not keep new events from being stored, so they are committed between
        // polls.
        CommitHandedOver();
        bool abandon;
        {
            std::lock_guard lock(mutex);
            // An ordinary send has no deadline of its own (kNever), yet a flush asked for
            // meanwhile still ends it in time through flushDeadline.
            abandon = stopping || Clock::now() >= std::min(deadline, flushDeadline);
        }
        if (abandon) {
            request.Abort();
            break;
        }
        client.WaitForActivity(kPollMs);
    }
    {
        std::lock_guard lock(mutex);
        ++stats.attempts;
    }

    const Answer answer = Classify(request);
    if (answer == Answer::Delivered) {
        queue->Remove(batch.front().seq, batch.back().seq);
        if (failuresInARow > 0)
            engine::Log::Info(std::string(kLogPrefix) + "the collector takes events again, after " +
                              std::to_string(failuresInARow) + " failed attempts");
        failuresInARow = 0;
        nextAttempt = {};
        batchLimit = options.maxBatchEvents;
        // What is left waited at least as long as this batch: it goes at once.
        waitingSince = queue->size() > 0 ? Clock::time_point{} : kNever;
        std::lock_guard lock(mutex);
        stats.delivered += batch.size();
        stats.queued = queue->size();
        return answer;
    }
    {
        std::lock_guard lock(mutex);
        ++stats.failures;
    }
    // Only a batch of one shows which event the collector objects to, so only then is it dropped.
    if (answer == Answer::Refused && batch.size() == 1) {
        queue->Remove(batch.front().seq, batch.front().seq);
        engine::Log::Error(std::string(kLogPrefix) + "the collector refused event \"" + Printable(batch.front().id) +
                           "\" (" + request.ErrorText() + "); it is dropped");
        std::lock_guard lock(mutex);
        ++stats.rejected;
        stats.queued = queue->size();
    } else if (answer == Answer::Refused) {
        // Closes in on the refused event: 50, 25, 12, 6, 3, 1. A delivery on the way restores the
        // full size.
        batchLimit = std::max<std::size_t>(1, batch.size() / 2);
    }
    // Only the first failure of a row is logged, so a long outage does not fill the log.
    if (failuresInARow == 0 && answer == Answer::Failed) {
        const std::string why =
            request.ErrorText().empty() ? "HTTP " + std::to_string(request.StatusCode()) : request.ErrorText();
        engine::Log::Error(std::string(kLogPrefix) + "sending to " + options.collectorUrl + " failed (" + why +
                           "); the events stay queued and are sent again later");
    }
    // Reached after a refusal too, so the smaller batch also waits out the back-off unless a flush
    // sends it.
    AfterFailure();
    return answer;
}

void AnalyticsDelivery::Impl::AfterFailure() {
    ++failuresInARow;
    double wait = double(options.initialBackoff.count());
    // Doubles once per earlier failure and stops at the maximum: with 1000 ms to start, the third
    // failure in a row gives 4000.
    for (int i = 1; i < failuresInARow && wait < double(options.maxBackoff.count()); ++i) wait *= 2;
    wait = std::min(wait, double(options.maxBackoff.count()));
    // The random factor keeps clients that failed together from all returning together. It comes
    // after the cap, so 4000 becomes 3200 to 4800, and a wait at the maximum may exceed it by a
    // fifth.
    wait *= std::uniform_real_distribution<double>(0.8, 1.2)(random);
    nextAttempt = Clock::now() + std::chrono::milliseconds(static_cast<long long>(wait));
}

void AnalyticsDelivery::Impl::HandleFlush(std::uint64_t ticket, Clock::time_point deadline) {
    CommitHandedOver();
    // One try for what waits, back-off or not: batches while the collector takes them.
    while (!options.collectorUrl.empty() && queue->size() > 0 && Clock::now() < deadline) {
        if (SendBatch(deadline) != Answer::Delivered) break;
        CommitHandedOver();
    }
    // Done before flushHandled is set, so a Flush that returns as handled finds the checkpoint
    // behind it.
    queue->Checkpoint();
    std::lock_guard lock(mutex);
    stats.queued = queue->size();
    flushLeftNothing = queue->size() == 0;
    flushHandled = ticket;
    // If another Flush came in meanwhile, the deadline is already that caller's and must stay for
    // the next round.
    if (flushHandled == flushRequested) flushDeadline = kNever;
    flushDone.notify_all();
}

// The worker's loop: commit, retry the file if it is awaited, then flush, send or sleep. The queue
// is created here, so opening its file does not hold up the caller of Start.
void AnalyticsDelivery::Impl::Run() {
    queue = options.queueFile.empty() ? std::make_unique<EventQueue>(options.capacity)
                                      : EventQueue::Open(options.queueFile, options.capacity);
    // What an earlier run left has waited long enough.
    if (queue->size() > 0) waitingSince = Clock::time_point{};
    PublishQueued();
    for (;;) {
        CommitHandedOver();
        if (queue->waitingForFile()) {
            queue->RetryWhenDue();
            PublishQueued();
        }
        // Tickets start at 1, so 0 means no flush was asked for.
        std::uint64_t ticket = 0;
        Clock::time_point deadline;
        {
            std::unique_lock lock(mutex);
            if (stopping) break;
            if (flushRequested > flushHandled) {
                ticket = flushRequested;
                deadline = flushDeadline;
            } else if (!SendIsDue(Clock::now()) && handedOver.empty()) {
                // Sleeps until a send falls due or the queue wants to retry its file, whichever is
                // first; stopping, new events and a flush end the sleep early.
                const Clock::time_point wake = std::min(NextWake(), queue->retryAt());
                const auto ready = [&] { return stopping || !handedOver.empty() || flushRequested > flushHandled; };
                // With nothing scheduled it waits without a time, rather than handing wait_until
                // the largest time point, which could overflow in a conversion.
                if (wake == kNever) wakeWorker.wait(lock, ready);
                else wakeWorker.wait_until(lock, wake, ready);
                // Starts over after waking, since new events must be committed before deciding
                // whether a send is due.
                continue;
            }
        }
        // Runs after the lock is released, because both calls take the mutex themselves.
        if (ticket) HandleFlush(ticket, deadline);
        else if (SendIsDue(Clock::now())) SendBatch(kNever);
    }
    // Catches events accepted between the last commit and the stop; Enqueue refuses from then on,
    // so nothing can follow.
    CommitHandedOver();
    PublishQueued();
}

std::filesystem::path QueueFileBeside(const std::filesystem::path& prefsFile) {
    // For a bare file name the parent path is empty, and the result is relative to the working
    // directory.
    return prefsFile.parent_path() / "analytics-queue.sqlite";
}

}  // namespace platform::analytics_delivery
