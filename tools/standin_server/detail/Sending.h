// Sending an answer: small ones as one buffer (which the reading loop can send without
// blocking), larger ones in kChunkBytes chunks read from their file as they go; the garbage and
// truncate switches applied on the way.
#pragma once

#include "tools/standin_server/StandInServer.h"
#include "tools/standin_server/detail/Answer.h"
#include "tools/standin_server/detail/HttpMessage.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace herorescue::server::detail {

using Clock = std::chrono::steady_clock;

inline constexpr std::size_t kChunkBytes = 64 * 1024;

// The moment answers still being sent give up, once the server is stopping.
class StopDeadline {
public:
    void Set(Clock::time_point at) {
        at_.store(at.time_since_epoch().count(), std::memory_order_relaxed);
        set_.store(true, std::memory_order_release);
    }
    bool Passed(Clock::time_point now) const {
        return set_.load(std::memory_order_acquire) && now.time_since_epoch().count() >= at_.load(std::memory_order_relaxed);
    }

private:
    std::atomic<bool> set_{false};
    std::atomic<Clock::rep> at_{0};
};

// An answer decided on and not yet sent.
struct Pending {
    Request req;
    Answer answer;
    ServerFaults now;
    std::string message;  // the whole answer, for small ones
    std::size_t messageSent = 0;
    std::uint64_t bodyBytes = 0;
    bool shortFile = false;  // the file shrank: the client gets a short body
};

// The whole answer in p.message when its body is at most kChunkBytes; false for larger ones.
bool BuildSmallMessage(Pending& p);

// Sends everything unless the client stops reading for StandInServer::kSendTimeoutMs or the stop
// deadline passes.
bool SendAll(int fd, const char* data, std::size_t size, const StopDeadline& stop);

// Sends headers and body of a large answer in chunks; `sent` counts the body bytes that went out.
bool SendAnswer(int fd, const Pending& p, const StopDeadline& stop, std::uint64_t& sent);

}  // namespace herorescue::server::detail
