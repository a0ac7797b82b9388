/*
 * Puts answers on the wire in one of two ways. BuildSmallMessage prepares headers and body as a
 * single buffer and returns false for a body over kChunkBytes, which SendAnswer can stream
 * instead. Both take the body limit from BodyBytesToSend and the headers from HeadersFor, and the
 * garbage switch overwrites body bytes only.
 */
#include "tools/standin_server/detail/Sending.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <random>

namespace herorescue::server::detail {
namespace {

void FillRandom(char* out, std::size_t n) {
    // One engine per thread, seeded once, so threads share no state here and need no lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    for (std::size_t i = 0; i < n; ++i) out[i] = char(engine() & 0xFF);
}

}  // namespace

bool BuildSmallMessage(Pending& p) {
    const std::uint64_t bodyLimit = BodyBytesToSend(p.req, p.answer, p.now);
    if (bodyLimit > kChunkBytes) return false;
    std::string& m = p.message;
    m = HeadersFor(p.req, p.answer, p.now);
    const std::size_t at = m.size();
    if (p.answer.file) {
        m.resize(at + std::size_t(bodyLimit));
        // pread leaves the file offset alone. An error counts as zero bytes read, and the resize
        // below cuts off the unfilled tail.
        ssize_t n = bodyLimit ? ::pread(p.answer.file.get(), m.data() + at, std::size_t(bodyLimit), 0) : 0;
        if (n < 0) n = 0;
        m.resize(at + std::size_t(n));
        p.shortFile = std::uint64_t(n) < bodyLimit;
    } else {
        m.append(p.answer.body, 0, std::size_t(bodyLimit));
    }
    if (p.now.garbage) FillRandom(m.data() + at, m.size() - at);
    p.bodyBytes = m.size() - at;
    p.messageSent = 0;
    return true;
}

bool SendAll(int fd, const char* data, std::size_t size, const StopDeadline& stop) {
    auto lastProgress = Clock::now();
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error; without it SIGPIPE would by
        // default end the process.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n > 0) {
            data += n;
            size -= std::size_t(n);
            lastProgress = Clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        // Waits at most 50 ms at a time, so a stop deadline is noticed soon. The timeout runs from
        // the last bytes accepted, so it does not cut off a slow client that keeps reading.
        pollfd p{fd, POLLOUT, 0};
        ::poll(&p, 1, 50);
        const auto now = Clock::now();
        if (now - lastProgress > std::chrono::milliseconds(StandInServer::kSendTimeoutMs)) return false;
        if (stop.Passed(now)) return false;
    }
    return true;
}

bool SendAnswer(int fd, const Pending& p, const StopDeadline& stop, std::uint64_t& sent) {
    const std::uint64_t bodyLimit = BodyBytesToSend(p.req, p.answer, p.now);
    const std::string headers = HeadersFor(p.req, p.answer, p.now);
    if (!SendAll(fd, headers.data(), headers.size(), stop)) return false;
    std::unique_ptr<char[]> chunk(new char[kChunkBytes]);
    while (sent < bodyLimit) {
        // sent is also the read offset, so the caller has to start it at 0. A body of 150000 bytes
        // goes out as 65536, 65536 and 18928.
        const std::size_t want = std::size_t(std::min<std::uint64_t>(kChunkBytes, bodyLimit - sent));
        std::size_t got = want;
        if (p.answer.file) {
            ssize_t n = ::pread(p.answer.file.get(), chunk.get(), want, off_t(sent));
            if (n <= 0) return false;  // the file shrank: the client sees a short body
            got = std::size_t(n);
        } else {
            // Copied rather than sent in place, since FillRandom overwrites the chunk and the
            // answer is const.
            std::memcpy(chunk.get(), p.answer.body.data() + sent, want);
        }
        if (p.now.garbage) FillRandom(chunk.get(), got);
        if (!SendAll(fd, chunk.get(), got, stop)) return false;
        sent += got;
    }
    return true;
}

}  // namespace herorescue::server::detail
