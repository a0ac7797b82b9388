// A tiny HTTP server on 127.0.0.1 (ephemeral port) for the client's limits: one that accepts and
// never answers, one that trickles its answer a byte a second, one that redirects, and one whose
// accept queue is full so connections never complete. One thread, stopped by the destructor.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

enum class Behaviour {
    Silent,      // reads requests, never answers
    Trickle,     // answers "HTTP/1.1 200 OK ..." one byte a second
    Redirect,    // /hop/N redirects to /hop/N-1, /hop/0 answers "landed"; /to?URL redirects to URL
    Unaccepting  // never accepts; its accept queue is kept full, so connecting hangs
};

// The constructor sets up the listener and starts one thread that runs Loop; the destructor stops
// it. The thread alone touches the connections. It shares with the test only stop_, which is
// atomic, and heads_, which mutex_ guards. The port and behaviour are fixed before the thread
// starts and need no lock.
class MisbehavingServer {
public:
    explicit MisbehavingServer(Behaviour behaviour) : behaviour_(behaviour) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one on bind; getsockname then reads it back
        // for Url.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        if (behaviour_ == Behaviour::Unaccepting) {
            // A backlog of 0 queues one connection; later handshakes are not completed.
            ::listen(listener_, 0);
            // Two connections: the first takes the single place in the queue and the second is
            // left waiting, so a client's own attempt finds no room. Their sockets stay open until
            // the destructor.
            for (int i = 0; i < 2; ++i) fillers_.push_back(ConnectNonBlocking());
            return;
        }
        ::listen(listener_, 16);
        // Started in the body, when all members are constructed, including the mutex and heads_
        // that are declared after thread_.
        thread_ = std::thread([this] { Loop(); });
    }
    ~MisbehavingServer() {
        // The order matters: raise the flag, wait for the thread, and only then close the listener
        // that the thread polls. Loop sees the flag after a poll of at most 20 ms. An Unaccepting
        // server has no thread, hence the joinable check.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : fillers_) ::close(fd);
        ::close(listener_);
    }
    MisbehavingServer(const MisbehavingServer&) = delete;
    MisbehavingServer& operator=(const MisbehavingServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    // The head of every request read so far.
    std::vector<std::string> RequestHeads() const {
        // Returns a copy made under the lock, so the caller can read it while the thread goes on
        // adding heads.
        std::lock_guard lock(mutex_);
        return heads_;
    }

private:
    // One accepted client: in holds received bytes not yet cut into heads, out the part of the
    // answer still to be sent, and nextByte the earliest time for the next trickled byte.
    struct Connection {
        int fd;
        std::string in, out;
        std::chrono::steady_clock::time_point nextByte;
    };

    int ConnectNonBlocking() const {
        // Non-blocking, since a blocking connect would hang on the very queue it is meant to fill.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        return fd;
    }

    std::string AnswerFor(const std::string& head) const {
        // The target is the text between the first two spaces: "GET /hop/2 HTTP/1.1" gives
        // "/hop/2". Body bytes left in front of the method do no harm as long as they contain no
        // space.
        const std::size_t start = head.find(' ') + 1;
        const std::string target = head.substr(start, head.find(' ', start) - start);
        // These 44 bytes at one a second take about 43 seconds from the first byte to the last,
        // whatever the target.
        if (behaviour_ == Behaviour::Trickle) return "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nlanded";
        auto redirect = [](const std::string& to) {
            return "HTTP/1.1 302 Found\r\nLocation: " + to + "\r\nContent-Length: 0\r\n\r\n";
        };
        if (target.rfind("/hop/", 0) == 0) {
            // Skips the five characters of "/hop/": "/hop/2" gives 2 and redirects to /hop/1. Text
            // that is not a number gives 0 and so ends the chain.
            const int n = std::atoi(target.c_str() + 5);
            if (n > 0) return redirect("/hop/" + std::to_string(n - 1));
            return "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nlanded";
        }
        if (target.rfind("/to?", 0) == 0) return redirect(target.substr(4));
        return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
    }

    void Loop() {
        std::vector<Connection> connections;
        while (!stop_) {
            // The listener is entry 0, so connection i has its poll result at entry i + 1.
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (auto& c : connections) fds.push_back({c.fd, POLLIN, 0});
            ::poll(fds.data(), fds.size(), 20);
            if (fds[0].revents & POLLIN) {
                int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK);
                if (fd >= 0) connections.push_back({fd, {}, {}, {}});
            }
            const auto now = std::chrono::steady_clock::now();
            std::vector<Connection> kept;
            for (std::size_t i = 0; i < connections.size(); ++i) {
                Connection& c = connections[i];
                bool closed = false;
                // A connection accepted in this round has no poll entry yet. With two older ones
                // there are three entries, and the new one at index 2 would need entry 3; the
                // bounds check leaves it for the next round.
                if (i + 1 < fds.size() && (fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) {
                    char buffer[4096];
                    ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
                    // Zero means that the peer closed its side; an error is treated the same way.
                    if (n <= 0) closed = true;
                    else c.in.append(buffer, std::size_t(n));
                }
                // One read may hold several heads or only part of one. Each complete head is cut
                // off with its blank line, and the rest waits in the buffer for more bytes.
                for (std::size_t end; (end = c.in.find("\r\n\r\n")) != std::string::npos;) {
                    std::string head = c.in.substr(0, end + 4);
                    c.in.erase(0, end + 4);
                    {
                        std::lock_guard lock(mutex_);
                        heads_.push_back(head);
                    }
                    // A Silent server records the head but queues nothing, so the client goes on
                    // waiting.
                    if (behaviour_ != Behaviour::Silent) c.out += AnswerFor(head);
                    // Due at once, so the first trickled byte leaves in this same round.
                    c.nextByte = now;
                }
                if (!closed && !c.out.empty()) {
                    if (behaviour_ == Behaviour::Trickle) {
                        if (now >= c.nextByte) {
                            ::send(c.fd, c.out.data(), 1, MSG_NOSIGNAL);
                            c.out.erase(0, 1);
                            c.nextByte = now + std::chrono::seconds(1);
                        }
                    } else {
                        // A send may take only part of the answer; the rest is kept for the next
                        // round, as is everything when the send fails. MSG_NOSIGNAL keeps a client
                        // that has gone away from killing the test process with SIGPIPE.
                        ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
                        if (n > 0) c.out.erase(0, std::size_t(n));
                    }
                }
                if (closed) ::close(c.fd);
                else kept.push_back(std::move(c));
            }
            connections = std::move(kept);
        }
        for (auto& c : connections) ::close(c.fd);
    }

    Behaviour behaviour_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
};

}  // namespace nettest
