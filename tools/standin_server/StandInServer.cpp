// The stand-in server's threads: reading loops that accept connections and read request heads
// (and collector bodies) without blocking, answering at once what needs no waiting; workers for
// everything else; and the public interface.
#include "tools/standin_server/StandInServer.h"

#include "tools/standin_server/detail/Answer.h"
#include "tools/standin_server/detail/Collector.h"
#include "tools/standin_server/detail/ContentFolder.h"
#include "tools/standin_server/detail/Fd.h"
#include "tools/standin_server/detail/GetAnswers.h"
#include "tools/standin_server/detail/HttpMessage.h"
#include "tools/standin_server/detail/Listener.h"
#include "tools/standin_server/detail/Sending.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

namespace herorescue::server {

using namespace detail;

namespace {

// How long a worker waits for the next request on a kept-alive connection before handing it back.
constexpr int kLingerMs = 20;
// How long a closing connection's late bytes are read (so closing does not reset the answer away).
constexpr int kDrainMs = 200;
// Connections one loop accepts per wake-up, so the others get their share.
constexpr int kAcceptsPerWake = 16;
constexpr int kMaxLoops = 8;

// One reading loop per processor the server may run on, up to kMaxLoops.
int LoopCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpus = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return std::clamp(cpus, 1, kMaxLoops);
}

// The body bytes the reading side waits for before the request is answered: a collector POST's
// whole announced body; nothing for every other request, whose body is never read.
std::size_t BodyToWaitFor(const Request& r) {
    if (r.badStatus || r.method != "POST" || r.path != kCollectPath || r.chunked || r.contentLength < 0 ||
        std::uint64_t(r.contentLength) > StandInServer::kMaxCollectBytes)
        return 0;
    return std::size_t(r.contentLength);
}

}  // namespace

// A client connection: owned by its reading loop while it waits for a request, by one worker
// while that request is answered.
struct Connection {
    Fd fd;
    std::size_t loop = 0;  // the reading loop that watches it between requests
    std::unique_ptr<Pending> pending;
    std::string remote;
    std::string in;                 // bytes read and not consumed yet
    std::optional<Request> head;    // the next request's head, once complete
    std::size_t headBytes = 0;      // its size in `in`, with the blank line
    std::size_t bodyBytes = 0;      // the body waited for after it
    bool tooLong = false;           // no head end within kMaxHeadBytes
    bool continueSent = false;      // "100 Continue" went out for this head
    Clock::time_point deadline;     // the next request must be complete by then
    bool peerClosed = false;        // the client shut down its side (after sending its request)
    bool closing = false;           // answered; what the client still sends is read until the deadline

    // Whether `in` holds the whole next request: its head and, for the collector, its body.
    // Parses the head once it is there; a body waited for moves the deadline to the body's.
    bool RequestComplete(Clock::time_point now) {
        if (!head) {
            const std::size_t end = in.find("\r\n\r\n");
            if (end == std::string::npos && in.size() <= StandInServer::kMaxHeadBytes) return false;
            if (end == std::string::npos || end + 4 > StandInServer::kMaxHeadBytes) {
                head = ParseHead(std::string_view(in).substr(0, std::min(end, in.size())));
                head->badStatus = 431;
                head->target = head->target.substr(0, 200) + "...";
                tooLong = true;
                headBytes = in.size();
                bodyBytes = 0;
            } else {
                head = ParseHead(std::string_view(in).substr(0, end));
                tooLong = false;
                headBytes = end + 4;
                bodyBytes = BodyToWaitFor(*head);
                if (bodyBytes > 0)
                    deadline = now + std::chrono::milliseconds(StandInServer::kBodyTimeoutMs) +
                               std::chrono::milliseconds(std::uint64_t(bodyBytes) * 1000 / StandInServer::kMinBodyBytesPerSecond);
            }
            continueSent = false;
        }
        return in.size() >= headBytes + bodyBytes;
    }
    // The request consumed: `in` keeps what follows it.
    void ConsumeRequest() {
        if (tooLong) in.clear();
        else in.erase(0, std::min(in.size(), headBytes + bodyBytes));
        head.reset();
        headBytes = bodyBytes = 0;
        tooLong = false;
    }
};

struct StandInServer::Impl {
    StandInServerOptions options;
    ContentFolder folder;
    std::unique_ptr<Collector> collector;
    int port = 0;
    bool started = false;
    // Stays true after a failed Start as well, so the flags and queues below are never reused.
    bool used = false;

    struct Loop {
        Fd epoll, wakeup;
        std::thread thread;
        std::mutex mutex;                                   // returned
        std::vector<std::unique_ptr<Connection>> returned;  // handed to this loop: accepted elsewhere, or answered by a worker
    };
    Fd listener;
    std::vector<std::unique_ptr<Loop>> loops;
    std::atomic<std::size_t> nextLoop{0};  // the loop the next accepted connection goes to

    mutable std::mutex mutex;
    std::condition_variable wake;  // pauses and delays
    std::condition_variable work;  // the worker queue
    ServerFaults faults;
    bool paused = false;
    bool stopping = false;
    std::atomic<bool> stopRequested{false};  // stopping, readable without the lock
    StopDeadline stopDeadline;               // answers still being sent are cut off then
    std::deque<std::string> received;
    std::deque<std::unique_ptr<Connection>> ready;  // complete requests waiting for a worker
    std::vector<std::thread> workers;
    // Counts workers waiting in RunWorker, including those notified but not yet running again,
    // which is why Dispatch compares it with the queue length and not with zero.
    int idleWorkers = 0;

    void RunLoop(Loop& loop, std::size_t index);
    void Accept(std::size_t index, Clock::time_point now, std::unordered_map<int, std::unique_ptr<Connection>>& owned);
    void Read(Connection& c, std::uint32_t events, Clock::time_point now, bool& closed);
    void Sweep(Clock::time_point now, std::unordered_map<int, std::unique_ptr<Connection>>& owned);
    void Watch(Loop& loop, std::unique_ptr<Connection> c, std::unordered_map<int, std::unique_ptr<Connection>>& owned);
    void HandToLoop(std::unique_ptr<Connection> c);
    void Dispatch(std::unique_ptr<Connection> c);
    void RunWorker();
    void Serve(std::unique_ptr<Connection> c);
    enum class Next { Close, DrainAndClose, KeepAlive, NeedsWorker };
    bool Admit(Connection& c, bool mayWait);
    Next Finish(Connection& c, bool mayBlock);
    void Log(const std::string& line) const {
        if (options.requestLog) options.requestLog(line);
    }
};

// ---- Deciding and sending answers (reading loops and workers) ----------------------------------

// Takes the next request off the connection's buffer and decides what to answer. With mayWait
// false (a reading loop), a request that a pause or delay would hold, or that the collector must
// check, is left in place and false returned.
bool StandInServer::Impl::Admit(Connection& c, bool mayWait) {
    const Request& head = *c.head;
    const bool collect = !head.badStatus && head.method == "POST" && head.path == kCollectPath;
    if (collect && !mayWait) return false;
    int bodyStatus = 0;
    if (collect) {
        if (head.chunked || head.contentLength < 0) bodyStatus = 411;
        else if (std::uint64_t(head.contentLength) > kMaxCollectBytes) bodyStatus = 413;
    }
    ServerFaults now;
    if (!head.badStatus) {
        // Checking and recording under one lock: a pause set in between cannot catch a loop.
        std::unique_lock lock(mutex);
        if (!mayWait && (paused || faults.delayMs > 0 || stopping)) return false;
        received.push_back(head.target);
        if (received.size() > kMaxRecordedTargets) received.pop_front();
        wake.wait(lock, [this] { return !paused || stopping; });
        now = faults;
        if (now.delayMs > 0) wake.wait_for(lock, std::chrono::milliseconds(now.delayMs), [this] { return stopping; });
    }

    auto pending = std::make_unique<Pending>();
    pending->now = now;
    pending->req = std::move(*c.head);
    Request& req = pending->req;
    req.remote = c.remote;
    if (req.badStatus) {
        pending->answer = StatusAnswer(req.badStatus);
        req.keepAlive = false;
    } else if (req.method == "GET" || req.method == "HEAD") {
        pending->answer = AnswerGet(folder, req);
    } else if (collect && bodyStatus) {
        pending->answer = StatusAnswer(bodyStatus);
        req.keepAlive = false;
    } else if (collect) {
        req.hasBody = false;  // read whole: the connection may stay open
        pending->answer = collector->Take(std::string_view(c.in).substr(c.headBytes, c.bodyBytes), now);
    } else {
        pending->answer = TextAnswer(405, "405 Method Not Allowed\n");
        req.keepAlive = false;
    }
    if (now.status >= 200 && now.status <= 599) pending->answer.status = now.status;
    c.ConsumeRequest();
    c.pending = std::move(pending);
    return true;
}

// Sends the connection's pending answer, logs it and decides what becomes of the connection.
// With mayBlock false, only an answer that fits the socket's buffer at once is sent; otherwise
// nothing more happens and NeedsWorker is returned.
StandInServer::Impl::Next StandInServer::Impl::Finish(Connection& c, bool mayBlock) {
    Pending& p = *c.pending;
    const int fd = c.fd.get();
    std::uint64_t sent = 0;
    bool complete = false;
    if (!mayBlock) {
        if (!BuildSmallMessage(p)) return Next::NeedsWorker;
        ssize_t n = ::send(fd, p.message.data(), p.message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            sent = 0;
        } else if (std::size_t(std::max<ssize_t>(n, 0)) < p.message.size()) {
            p.messageSent = std::size_t(std::max<ssize_t>(n, 0));
            return Next::NeedsWorker;
        } else {
            complete = !p.shortFile;
            sent = p.bodyBytes;
        }
    } else if (!p.message.empty() || BuildSmallMessage(p)) {
        complete = SendAll(fd, p.message.data() + p.messageSent, p.message.size() - p.messageSent, stopDeadline) &&
                   !p.shortFile;
        sent = complete ? p.bodyBytes : 0;
    } else {
        complete = SendAnswer(fd, p, stopDeadline, sent);
    }

    const Request& req = p.req;
    if (options.requestLog) {
        std::string line = (req.remote.empty() ? std::string("-") : req.remote) + " \"" + EscapeForLog(req.method) +
                           (req.method.empty() ? "" : " ") + EscapeForLog(req.target) + "\" " +
                           std::to_string(p.answer.status) + " " + std::to_string(p.answer.length) + " bytes";
        if (p.now.truncate) line += " (truncated to " + std::to_string(p.answer.length / 2) + ")";
        if (p.now.garbage) line += " (garbage)";
        if (!complete) line += " (client gone after " + std::to_string(sent) + " body bytes)";
        options.requestLog(line);
    }
    const bool keepAlive = complete && KeepsAlive(req, p.now) && !c.peerClosed;
    const bool drain = req.hasBody || !c.in.empty();
    c.pending.reset();
    if (!complete) {
        // Reset rather than leave the kernel pushing the rest to a client that does not read.
        linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return Next::Close;
    }
    if (!keepAlive) {
        ::shutdown(fd, SHUT_WR);
        // Closing with unread bytes would reset the connection and could discard the answer
        // before the client reads it: what it still sends is read for a moment first.
        return drain ? Next::DrainAndClose : Next::Close;
    }
    c.deadline = Clock::now() + std::chrono::milliseconds(kHeadTimeoutMs);
    return Next::KeepAlive;
}

// ---- Workers ------------------------------------------------------------------------------------

void StandInServer::Impl::Dispatch(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex);
    ready.push_back(std::move(c));
    // A worker per waiting request, up to the cap: requests held by delays or pauses do not
    // hold up the others.
    if (idleWorkers < int(ready.size()) && int(workers.size()) < kMaxWorkers) {
        // The new thread first waits for the mutex held here, then finds the entry in the queue by
        // itself and needs no notification. With one idle worker and two entries waiting, a second
        // worker is started.
        workers.emplace_back([this] { RunWorker(); });
    } else {
        work.notify_one();
    }
}

void StandInServer::Impl::RunWorker() {
    std::unique_lock lock(mutex);
    for (;;) {
        ++idleWorkers;
        // The condition is tested before sleeping, so an entry queued while this worker was busy
        // is picked up without a notification.
        work.wait(lock, [this] { return !ready.empty() || stopping; });
        --idleWorkers;
        // The queue is tested rather than stopping, so requests already waiting when the server
        // stops are still served.
        if (ready.empty()) return;  // stopping and nothing left
        std::unique_ptr<Connection> c = std::move(ready.front());
        ready.pop_front();
        // Serving may take seconds under a delay or a slow client, so the lock must not be held
        // across it.
        lock.unlock();
        Serve(std::move(c));
        lock.lock();
    }
}

void StandInServer::Impl::HandToLoop(std::unique_ptr<Connection> c) {
    if (stopRequested) return;
    Loop& loop = *loops[c->loop];
    {
        std::lock_guard lock(loop.mutex);
        loop.returned.push_back(std::move(c));
    }
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(loop.wakeup.get(), &one, sizeof one);
}

void StandInServer::Impl::Serve(std::unique_ptr<Connection> c) {
    for (;;) {
        if (!c->pending) Admit(*c, true);
        const Next next = Finish(*c, true);
        if (next == Next::DrainAndClose) {
            c->closing = true;
            c->deadline = Clock::now() + std::chrono::milliseconds(kDrainMs);
            return HandToLoop(std::move(c));
        }
        if (next != Next::KeepAlive) return;
        // A busy client sends its next request at once: reading it here saves two hand-overs
        // between threads. Anything slower goes back to the reading loop.
        if (!c->RequestComplete(Clock::now())) {
            pollfd p{c->fd.get(), POLLIN, 0};
            if (::poll(&p, 1, kLingerMs) > 0) {
                char buffer[16 * 1024];
                ssize_t got = ::recv(c->fd.get(), buffer, sizeof buffer, 0);
                if (got == 0) return;  // the client is done
                if (got > 0) c->in.append(buffer, std::size_t(got));
            }
        }
        if (c->RequestComplete(Clock::now()) && !stopRequested) continue;
        return HandToLoop(std::move(c));
    }
}

// ---- Reading loops (epoll, one thread each) ------------------------------------------------------

void StandInServer::Impl::Watch(Loop& loop, std::unique_ptr<Connection> c,
                                std::unordered_map<int, std::unique_ptr<Connection>>& owned) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLRDHUP;
    event.data.fd = c->fd.get();
    if (::epoll_ctl(loop.epoll.get(), EPOLL_CTL_ADD, c->fd.get(), &event) != 0) return;  // closes c
    const int fd = c->fd.get();
    owned[fd] = std::move(c);
}

void StandInServer::Impl::Accept(std::size_t index, Clock::time_point now,
                                 std::unordered_map<int, std::unique_ptr<Connection>>& owned) {
    for (int i = 0; i < kAcceptsPerWake; ++i) {
        sockaddr_storage from{};
        socklen_t len = sizeof from;
        const int client = ::accept4(listener.get(), reinterpret_cast<sockaddr*>(&from), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) return;
        auto c = std::make_unique<Connection>();
        c->fd = Fd(client);
        int yes = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        char text[INET6_ADDRSTRLEN] = "";
        if (from.ss_family == AF_INET)
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&from)->sin_addr, text, sizeof text);
        else if (from.ss_family == AF_INET6)
            ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&from)->sin6_addr, text, sizeof text);
        c->remote = text;
        c->deadline = now + std::chrono::milliseconds(kHeadTimeoutMs);
        // Connections are dealt out to the loops in turn, whichever loop accepted them: a burst
        // of connections taken by one loop would otherwise all wait on it.
        c->loop = nextLoop.fetch_add(1, std::memory_order_relaxed) % loops.size();
        if (c->loop == index) Watch(*loops[index], std::move(c), owned);
        else HandToLoop(std::move(c));
    }
}

// Reads what the client sent, up to the end of its next request; *closed when the connection
// failed.
void StandInServer::Impl::Read(Connection& c, std::uint32_t events, Clock::time_point now, bool& closed) {
    const bool hangUp = events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR);
    char buffer[16 * 1024];
    for (;;) {
        if (!c.closing) {
            c.RequestComplete(now);
            const std::size_t want = c.head ? c.headBytes + c.bodyBytes : kMaxHeadBytes + 1;
            if (c.in.size() >= want) return;
        }
        const ssize_t got = ::recv(c.fd.get(), buffer, sizeof buffer, 0);
        if (got > 0) {
            if (!c.closing) c.in.append(buffer, std::size_t(got));
            // A short read emptied the socket: no second call to learn so (unless it hung up,
            // which only reading to the end shows).
            if (!hangUp && std::size_t(got) < sizeof buffer) return;
            continue;
        }
        if (got == 0) c.peerClosed = true;
        else if (errno == EINTR) continue;
        else if (errno != EAGAIN && errno != EWOULDBLOCK) closed = true;
        return;
    }
}

// Connections past their deadline: a head or collector body that came too slowly gets 408;
// idle ones and those draining after their answer are closed.
void StandInServer::Impl::Sweep(Clock::time_point now, std::unordered_map<int, std::unique_ptr<Connection>>& owned) {
    for (auto it = owned.begin(); it != owned.end();) {
        Connection& c = *it->second;
        if (c.deadline > now) {
            ++it;
            continue;
        }
        if (!c.closing && !c.in.empty()) {
            static constexpr std::string_view kTimeout =
                "HTTP/1.1 408 Request Timeout\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            [[maybe_unused]] ssize_t r = ::send(it->first, kTimeout.data(), kTimeout.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            const std::string who = c.remote.empty() ? std::string("-") : c.remote;
            if (c.head && c.bodyBytes > 0) {
                Log(who + " \"" + EscapeForLog(c.head->method) + " " + EscapeForLog(c.head->target) + "\" 408 (body incomplete: " +
                    std::to_string(c.in.size() - std::min(c.in.size(), c.headBytes)) + " of " + std::to_string(c.bodyBytes) +
                    " bytes in time)");
            } else {
                Log(who + " \"-\" 408 (head incomplete: " + std::to_string(c.in.size()) + " bytes in time)");
            }
        }
        it = owned.erase(it);
    }
}

void StandInServer::Impl::RunLoop(Loop& loop, std::size_t index) {
    std::unordered_map<int, std::unique_ptr<Connection>> owned;
    std::vector<epoll_event> events(256);
    auto nextSweep = Clock::now();
    while (!stopRequested) {
        const int n = ::epoll_wait(loop.epoll.get(), events.data(), int(events.size()), 100);
        if (stopRequested) break;
        std::vector<std::unique_ptr<Connection>> back;
        {
            std::lock_guard lock(loop.mutex);
            back.swap(loop.returned);
        }
        for (auto& c : back) Watch(loop, std::move(c), owned);
        const auto now = Clock::now();
        for (int i = 0; i < n; ++i) {
            const int fd = events[i].data.fd;
            if (fd == loop.wakeup.get()) {
                std::uint64_t count;
                [[maybe_unused]] ssize_t r = ::read(fd, &count, sizeof count);
                continue;
            }
            if (fd == listener.get()) {
                Accept(index, now, owned);
                continue;
            }
            auto it = owned.find(fd);
            if (it == owned.end()) continue;
            Connection& c = *it->second;
            bool closed = false;
            Read(c, events[i].events, now, closed);
            if (c.closing) {
                if (closed || c.peerClosed) owned.erase(it);
                continue;
            }
            bool complete = c.RequestComplete(now);
            if (!complete && c.head && c.bodyBytes > 0 && c.head->expectContinue && !c.continueSent) {
                static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
                [[maybe_unused]] ssize_t r = ::send(fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                c.continueSent = true;
            }
            // Answers that need no waiting and fit the socket at once are sent from here: no
            // hand-over to a worker.
            while (complete && !closed && Admit(c, false)) {
                const Next next = Finish(c, false);
                if (next == Next::KeepAlive) {
                    complete = c.RequestComplete(now);
                    if (!complete && c.peerClosed) closed = true;
                    continue;
                }
                if (next == Next::Close) closed = true;
                if (next == Next::DrainAndClose) {
                    c.closing = true;
                    c.deadline = now + std::chrono::milliseconds(kDrainMs);
                    complete = false;
                }
                break;  // NeedsWorker: a worker sends the rest
            }
            if (closed || (c.peerClosed && (c.closing || !complete))) {
                // Failed, hung up before a whole request (nothing to answer) or after its answer.
                owned.erase(it);
            } else if (complete) {
                ::epoll_ctl(loop.epoll.get(), EPOLL_CTL_DEL, fd, nullptr);
                std::unique_ptr<Connection> taken = std::move(it->second);
                owned.erase(it);
                Dispatch(std::move(taken));
            }
        }
        if (now >= nextSweep) {
            nextSweep = now + std::chrono::milliseconds(100);
            Sweep(now, owned);
        }
    }
    // Stopping: connections waiting for a request are closed; requests handed over are answered
    // by the workers.
}

// ---- Public interface ---------------------------------------------------------------------------

StandInServer::StandInServer(StandInServerOptions options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->faults = impl_->options.faults;
    impl_->collector = std::make_unique<Collector>(impl_->options.collectFile);
}

StandInServer::~StandInServer() { Stop(); }

bool StandInServer::Start(std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    Impl& d = *impl_;
    if (d.used) return fail("a server is started once");
    d.used = true;

    std::string why;
    if (!d.folder.Open(d.options.root, why)) return fail(why);
    d.listener = Listen(d.options.host, d.options.port, &d.port, why);
    if (!d.listener) return fail(why);
    const int count = LoopCount();
    for (int i = 0; i < count; ++i) {
        auto loop = std::make_unique<Impl::Loop>();
        loop->epoll = Fd(::epoll_create1(EPOLL_CLOEXEC));
        loop->wakeup = Fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!loop->epoll || !loop->wakeup) return fail("cannot create the event loop");
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = loop->wakeup.get();
        ::epoll_ctl(loop->epoll.get(), EPOLL_CTL_ADD, loop->wakeup.get(), &event);
        // Every loop waits on the listener; the kernel wakes one of them per connection.
        event.events = EPOLLIN | EPOLLEXCLUSIVE;
        event.data.fd = d.listener.get();
        if (::epoll_ctl(loop->epoll.get(), EPOLL_CTL_ADD, d.listener.get(), &event) != 0)
            return fail("cannot watch the listening socket");
        d.loops.push_back(std::move(loop));
    }
    d.started = true;
    for (std::size_t i = 0; i < d.loops.size(); ++i) {
        Impl::Loop& loop = *d.loops[i];
        loop.thread = std::thread([&d, &loop, i] { d.RunLoop(loop, i); });
    }
    return true;
}

void StandInServer::Stop() {
    Impl& d = *impl_;
    if (!d.started) return;
    {
        std::lock_guard lock(d.mutex);
        d.stopping = true;
        d.stopRequested = true;
        d.stopDeadline.Set(Clock::now() + std::chrono::milliseconds(kStopGraceMs));
    }
    d.wake.notify_all();
    d.work.notify_all();
    for (auto& loop : d.loops) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t r = ::write(loop->wakeup.get(), &one, sizeof one);
    }
    for (auto& loop : d.loops)
        if (loop->thread.joinable()) loop->thread.join();
    d.listener.Reset();
    // The loops have ended: no worker is started any more.
    for (std::thread& worker : d.workers) worker.join();
    d.workers.clear();
    d.ready.clear();
    for (auto& loop : d.loops) loop->returned.clear();
    d.started = false;
}

bool StandInServer::IsRunning() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->started && !impl_->stopping;
}
const std::string& StandInServer::host() const { return impl_->options.host; }
// Reads 0 until Start has bound an address, and the real port afterwards, also when port 0 was
// asked for.
int StandInServer::port() const { return impl_->port; }

std::string StandInServer::BaseUrl() const {
    const std::string& host = impl_->options.host;
    const bool ipv6 = host.find(':') != std::string::npos;
    return "http://" + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(impl_->port) + "/";
}

// Applies to requests that have not yet taken their copy in Admit. It wakes nobody, so a delay
// already running keeps its old length.
void StandInServer::SetFaults(const ServerFaults& faults) {
    std::lock_guard lock(impl_->mutex);
    impl_->faults = faults;
}

ServerFaults StandInServer::faults() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->faults;
}

// Holds requests that reach the wait in Admit from now on; answers already past it are still sent.
// Held requests each occupy a worker.
void StandInServer::PauseAnswers() {
    std::lock_guard lock(impl_->mutex);
    impl_->paused = true;
}

void StandInServer::ResumeAnswers() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->paused = false;
    }
    // All held workers must wake, not just one, since each waits with its own request.
    impl_->wake.notify_all();
}

// Returns a copy, oldest first, with the targets as sent: query included and escapes not decoded.
// At most the last kMaxRecordedTargets are kept.
std::vector<std::string> StandInServer::ReceivedTargets() const {
    std::lock_guard lock(impl_->mutex);
    return {impl_->received.begin(), impl_->received.end()};
}

void StandInServer::ClearReceived() {
    std::lock_guard lock(impl_->mutex);
    impl_->received.clear();
}

}  // namespace herorescue::server
