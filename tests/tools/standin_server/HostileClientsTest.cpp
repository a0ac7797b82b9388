// The stand-in server under clients that misbehave or crowd it: trickling and idle connections,
// half-closed requests, clients that stop reading, many at once; and what its log makes of
// hostile request targets.
#include "tools/standin_server/StandInServer.h"

#include "tests/tools/standin_server/RawHttp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using herorescue::server::ServerFaults;
using herorescue::server::StandInServer;
using herorescue::server::StandInServerOptions;
using Clock = std::chrono::steady_clock;

namespace {

const fs::path kSamples = fs::path(HR_SOURCE_DIR) / "assets/server";
constexpr const char* kConfig = "/OrinAnalytics/com.orin.herorescue.json";
// The same path without the leading slash, for use on disk. Appending an absolute path to kSamples
// would replace it, so kSamples / kConfig would point at the file system's root.
constexpr const char* kConfigFile = "OrinAnalytics/com.orin.herorescue.json";

using hrtest::ReadFile;

// A socket connected to the server on 127.0.0.1, closed with the object.
class Client {
public:
    // A failed connect only leaves connected_ false. Success means the kernel completed the
    // handshake, which can happen before the server accepts the connection.
    explicit Client(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Client() { ::close(fd_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    // MSG_NOSIGNAL matters because tests write to connections the server may already have closed,
    // and a SIGPIPE would end the whole test process. The result of the send is dropped, so tests
    // judge by what comes back.
    void Send(std::string_view bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Ends only the sending direction: the server reads end of stream after the bytes sent so far,
    // while its answer can still be received here.
    void ShutdownWrite() { ::shutdown(fd_, SHUT_WR); }
    // Call this before sending the request. A small receive window makes the server's writes stall
    // early when this client doesn't read.
    void ShrinkReceiveBuffer() {
        int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    // Every byte until the server closes, or until `limit` passes (a hang guard).
    // *ended tells whether the stream ended (closed or reset) rather than the limit passing.
    std::string ReadToEnd(std::chrono::seconds limit = std::chrono::seconds(10), bool* ended = nullptr) {
        std::string out;
        const auto deadline = Clock::now() + limit;
        char buffer[65536];
        if (ended) *ended = false;
        while (Clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            // Waiting in slices of 50 ms lets the loop look at the deadline again even when the
            // server stays silent. Once the limit passes, whatever was read so far is returned and
            // *ended stays false.
            if (::poll(&p, 1, 50) <= 0) continue;
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            // Zero is an orderly close and a negative result an error such as a reset. Both count
            // as the end of the stream.
            if (n <= 0) {
                if (ended) *ended = true;
                break;
            }
            out.append(buffer, std::size_t(n));
        }
        return out;
    }
    // Bytes or the end of the stream are waiting to be read.
    bool HasAnswerOrEnd() const {
        pollfd p{fd_, POLLIN, 0};
        // A hang-up or an error is reported by poll even though only POLLIN was asked for, so a
        // reset connection counts too.
        return ::poll(&p, 1, 0) > 0;
    }
    // The server has closed this connection (EOF or reset is waiting), without blocking.
    bool ClosedByServer() const {
        char c;
        // MSG_PEEK leaves a waiting byte in place for a later read, and MSG_DONTWAIT turns an open
        // but silent connection into EAGAIN. Unread data gives 1, so a connection with an answer
        // still waiting counts as open even if the server has closed behind it.
        ssize_t n = ::recv(fd_, &c, 1, MSG_DONTWAIT | MSG_PEEK);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// Each header in `extra` must bring its own line break, as the last one added here ends the head.
// Without "Connection: close" the connection may stay open after the answer, and ReadToEnd then
// runs until its limit.
std::string Get(const std::string& target, const std::string& extra = "") {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
}

// The prefix is 9 characters long and atoi stops at the space after the number: "HTTP/1.1 404 Not
// Found" gives 404. An empty or different answer gives 0, which matches no expected status.
int StatusOf(const std::string& raw) { return raw.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(raw.c_str() + 9) : 0; }
// Takes everything after the first blank line, so for several answers on one connection it would
// include the later ones. An answer without a blank line gives the same result as one with an
// empty body.
std::string BodyOf(const std::string& raw) {
    const std::size_t end = raw.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : raw.substr(end + 4);
}

class HostileClients : public testing::Test {
protected:
    void SetUp() override { Start(kSamples); }
    // Tests may call this again to serve another folder: the new server replaces the one from
    // SetUp, and port() then gives the new port. A failed ASSERT leaves only this function, so a
    // test body calling it would carry on.
    void Start(const fs::path& root) {
        StandInServerOptions options;
        options.root = root;
        // The server's threads call this while the test reads the log, hence the lock. The line is
        // copied into a string because the view need not outlive the call.
        options.requestLog = [this](std::string_view line) {
            std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        };
        server_ = std::make_unique<StandInServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }
    // Returns a copy, so the caller can walk through it without the lock while the server goes on
    // logging.
    std::vector<std::string> Log() {
        std::lock_guard lock(logMutex_);
        return log_;
    }
    int port() const { return server_->port(); }

    std::mutex logMutex_;
    std::vector<std::string> log_;
    // Last, so it stops (and its threads stop logging) before the log goes.
    std::unique_ptr<StandInServer> server_;
};

// A folder with one large file of known bytes.
class LargeFile {
public:
    // 3145851 bytes, deliberately no multiple of a power-of-two buffer size, so the last block is
    // a partial one. Half of it, rounded down, is 1572925.
    static constexpr std::size_t kSize = 3 * 1024 * 1024 + 123;
    explicit LargeFile(std::size_t size = kSize) {
        std::string pattern = (fs::temp_directory_path() / "hr-large-XXXXXX").string();
        // mkdtemp writes the final name over the X characters in place, which is why `pattern` is
        // a modifiable string.
        root_ = fs::canonical(::mkdtemp(pattern.data()));
        bytes_.resize(size);
        // i * 131 alone would repeat every 256 bytes. With i / 7 added, byte 0 is 0 but byte 256
        // is 36, and the pattern repeats only after 1792 bytes, so a block displaced by 4096 or
        // 65536 bytes doesn't compare equal.
        for (std::size_t i = 0; i < size; ++i) bytes_[i] = char((i * 131 + i / 7) & 0xFF);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a server can read it.
        std::ofstream(root_ / "large.bin", std::ios::binary).write(bytes_.data(), std::streamsize(size));
    }
    ~LargeFile() {
        std::error_code ec;
        // The overload with an error code doesn't throw for a file system error; an exception
        // leaving a destructor would end the process.
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }
    const std::string& bytes() const { return bytes_; }

private:
    fs::path root_;
    std::string bytes_;
};

}  // namespace

TEST_F(HostileClients, ListensWithTheSystemsMaximumBacklog) {
    std::ifstream somaxconn("/proc/sys/net/core/somaxconn");
    int expected = 0;
    if (!(somaxconn >> expected)) GTEST_SKIP() << "no /proc/sys/net/core/somaxconn";
    // popen starts a shell, which succeeds even where ss is not installed. The error text is
    // discarded, so that case shows up below as no output and skips the test.
    const std::string command = "ss -ltnH 'sport = :" + std::to_string(port()) + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) GTEST_SKIP() << "cannot run ss";
    char line[512] = "";
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    if (!got) GTEST_SKIP() << "ss printed nothing";
    // "LISTEN 0 4096 127.0.0.1:PORT ...": the third column of a listening socket is its backlog.
    char state[32];
    int queued = -1, backlog = -1;
    ASSERT_EQ(std::sscanf(line, "%31s %d %d", state, &queued, &backlog), 3) << line;
    // Linux silently caps the backlog passed to listen at somaxconn, so equality means the server
    // asked for at least that much.
    EXPECT_EQ(backlog, expected) << line;
}

TEST_F(HostileClients, ManyClientsAtOnceAreAllAnswered) {
    const std::string file = ReadFile(kSamples / kConfigFile);
    constexpr int kClients = 256;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < kClients; ++i) clients.push_back(std::make_unique<Client>(port()));
    // All clients connect before the first request goes out, and all requests go out before the
    // first answer is read, so the server has to deal with them together.
    for (auto& c : clients) c->Send(Get(kConfig, "Connection: close\r\n"));
    int answered = 0;
    for (auto& c : clients) {
        const std::string raw = c->ReadToEnd();
        answered += StatusOf(raw) == 200 && BodyOf(raw) == file;
    }
    EXPECT_EQ(answered, kClients);
}

TEST_F(HostileClients, TricklingAndIdleClientsDoNotHoldUpOthers) {
    // 100 clients trickling a request head and 100 that never send a byte.
    std::vector<std::unique_ptr<Client>> trickling, idle;
    for (int i = 0; i < 100; ++i) {
        trickling.push_back(std::make_unique<Client>(port()));
        idle.push_back(std::make_unique<Client>(port()));
        ASSERT_TRUE(trickling.back()->connected() && idle.back()->connected());
    }
    const std::string head = Get(kConfig);
    // Each pass sends one byte to every trickler, so all 100 end up with "GET" and an unfinished
    // head for the rest of the test.
    for (std::size_t b = 0; b < 3; ++b)
        for (auto& c : trickling) c->Send(head.substr(b, 1));

    // Normal clients, one after another, are answered while every trickler is still connected
    // (the head time-out has not cut any of them off yet).
    for (int i = 0; i < 20; ++i) {
        rawhttp::Response r = rawhttp::Get(port(), kConfig);
        EXPECT_EQ(r.status, 200) << i;
    }
    int stillOpen = 0;
    for (auto& c : trickling) stillOpen += !c->ClosedByServer();
    EXPECT_EQ(stillOpen, 100);
}

TEST_F(HostileClients, SlowOrIdleHeadsAreCutOffAfterTheHeadTimeOut) {
    Client idle(port()), trickling(port());
    const std::string head = Get(kConfig);
    std::promise<std::string> idleResult;
    // The idle connection is watched on its own thread because the loop below keeps this one busy
    // while the time-out runs.
    std::thread reader([&] { idleResult.set_value(idle.ReadToEnd(std::chrono::seconds(15))); });
    // One byte every 200 ms would take far longer than the time-out to finish the head.
    std::string received;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    // The head is 73 bytes, so sending all of it would take 14.6 s. The loop stops once something
    // is waiting, as bytes sent to a closed connection can provoke a reset that discards the
    // unread 408.
    for (std::size_t i = 0; i < head.size() && Clock::now() < deadline && !trickling.HasAnswerOrEnd(); ++i) {
        trickling.Send(head.substr(i, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    received = trickling.ReadToEnd(std::chrono::seconds(2));
    reader.join();
    EXPECT_EQ(StatusOf(received), 408) << received;
    EXPECT_EQ(idleResult.get_future().get(), "") << "an idle connection is closed without an answer";
    EXPECT_TRUE(server_->ReceivedTargets().empty());
}

TEST_F(HostileClients, HalfClosedRequestsAreAnswered) {
    const std::string file = ReadFile(kSamples / kConfigFile);
    for (const std::string& request : {Get(kConfig), Get(kConfig, "Connection: close\r\n"),
                                       std::string("GET ") + kConfig + " HTTP/1.0\r\n\r\n"}) {
        Client c(port());
        c.Send(request);
        c.ShutdownWrite();
        const std::string raw = c.ReadToEnd();
        EXPECT_EQ(StatusOf(raw), 200) << request;
        EXPECT_EQ(BodyOf(raw), file) << request;
    }
}

TEST_F(HostileClients, KeptAliveAndPipelinedRequestsAreAnsweredInOrder) {
    const std::string file = ReadFile(kSamples / kConfigFile);
    Client c(port());
    c.Send(Get(kConfig) + Get("/missing"));
    c.Send(Get(kConfig, "Connection: close\r\n"));
    const std::string raw = c.ReadToEnd();
    const std::size_t first = raw.find("HTTP/1.1 200"), second = raw.find("HTTP/1.1 404"),
                      third = raw.find("HTTP/1.1 200", first + 1);
    ASSERT_NE(first, std::string::npos) << raw;
    EXPECT_LT(first, second);
    EXPECT_NE(third, std::string::npos);
    EXPECT_LT(second, third);
    // The stream must end exactly with the last answer's body, with nothing after it.
    EXPECT_EQ(raw.substr(raw.size() - file.size()), file);
    EXPECT_EQ(server_->ReceivedTargets().size(), 3u);
}

TEST_F(HostileClients, OddRequestsGetTheirErrorStatus) {
    struct Case {
        std::string request;
        int status;
    };
    const Case cases[] = {
        {"POST " + std::string(kConfig) + " HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 405},
        {"GARBAGE\r\n\r\n", 400},
        {"GET relative HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/9.9\r\n\r\n", 400},
        {"GET /" + std::string(StandInServer::kMaxHeadBytes, 'a') + " HTTP/1.1\r\n\r\n", 431},
        {"HEAD " + std::string(kConfig) + " HTTP/1.1\r\nConnection: close\r\n\r\n", 200},
        // Two lengths leave it open where the request ends: refused, whichever would win.
        {"GET " + std::string(kConfig) + " HTTP/1.1\r\nContent-Length: 0\r\nContent-Length: 5\r\n\r\nabcde", 400},
        {"GET " + std::string(kConfig) + " HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 0\r\n\r\nabcde", 400},
    };
    for (const Case& c : cases) {
        Client client(port());
        client.Send(c.request);
        const std::string raw = client.ReadToEnd();
        EXPECT_EQ(StatusOf(raw), c.status) << c.request.substr(0, 40);
    }
    Client head(port());
    head.Send("HEAD " + std::string(kConfig) + " HTTP/1.1\r\nConnection: close\r\n\r\n");
    const std::string raw = head.ReadToEnd();
    EXPECT_EQ(BodyOf(raw), "") << "HEAD has no body";
    EXPECT_NE(raw.find("Content-Length: " + std::to_string(ReadFile(kSamples / kConfigFile).size())),
              std::string::npos)
        << raw;
}

TEST_F(HostileClients, LargeFilesAreServedWholeTruncatedOrGarbled) {
    // Declared in the test, so its folder is removed before the fixture's server is destroyed.
    LargeFile large;
    Start(large.root());
    struct Case {
        const char* name;
        ServerFaults faults;
        std::size_t bodySize;
        bool bodyIsFile;
    };
    const Case cases[] = {
        {"whole", {}, LargeFile::kSize, true},
        {"truncated", {.truncate = true}, LargeFile::kSize / 2, false},
        {"garbage", {.garbage = true}, LargeFile::kSize, false},
    };
    for (const Case& c : cases) {
        server_->SetFaults(c.faults);
        rawhttp::Response r = rawhttp::Get(port(), "/large.bin");
        EXPECT_EQ(r.status, 200) << c.name;
        EXPECT_EQ(r.header("content-length"), std::to_string(LargeFile::kSize)) << c.name;
        EXPECT_EQ(r.body.size(), c.bodySize) << c.name;
        // Comparing two bools keeps megabytes of binary data out of a failure message.
        EXPECT_EQ(r.body == large.bytes(), c.bodyIsFile) << c.name;
        if (c.faults.truncate) {
            EXPECT_EQ(r.body, large.bytes().substr(0, c.bodySize)) << c.name;
        }
    }
}

TEST_F(HostileClients, StopIsPromptWhateverClientsDo) {
    // Larger than the socket buffers on both sides can hold, so its answer cannot finish.
    LargeFile large(32 * 1024 * 1024);
    Start(large.root());
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<Client>(port()));  // idle
        clients.push_back(std::make_unique<Client>(port()));
        clients.back()->Send("GET /lar");                     // a head never finished
    }
    // Clients that ask for the large file and never read it.
    for (int i = 0; i < 4; ++i) {
        clients.push_back(std::make_unique<Client>(port()));
        clients.back()->ShrinkReceiveBuffer();
        clients.back()->Send(Get("/large.bin"));
    }
    // Stop must meet answers already under way. The 40 idle or unfinished clients never complete a
    // head, so the four targets come from the clients that don't read.
    for (auto deadline = Clock::now() + std::chrono::seconds(10);
         server_->ReceivedTargets().size() < 4 && Clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(server_->ReceivedTargets().size(), 4u);

    // Generous against a slow machine, far below how long these clients would hold the server.
    auto stopped = std::async(std::launch::async, [this] { server_->Stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(3)), std::future_status::ready);
    stopped.wait();
    EXPECT_FALSE(server_->IsRunning());
    // Every connection is closed or reset by the server: none is left waiting.
    for (auto& c : clients) {
        bool ended = false;
        // Clients that never read may still have part of the large file buffered, so this drains
        // it to reach the end of the stream. The bytes themselves don't matter.
        c->ReadToEnd(std::chrono::seconds(5), &ended);
        EXPECT_TRUE(ended);
    }
}

TEST_F(HostileClients, LogEscapesControlBytesOfTheRequest) {
    const std::string targets[] = {"/a\x1b[31mred", "/tab\there", "/q\"uote\\back", "/del\x7f", "/bell\x07?x=\x01"};
    for (const std::string& target : targets) rawhttp::Get(port(), target);
    // A client can have its answer before the matching log line is written, so the test waits for
    // all five.
    for (auto deadline = Clock::now() + std::chrono::seconds(10); Log().size() < 5 && Clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 5u);
    // The quote and the backslash are escaped as well as control bytes. Otherwise a target could
    // close the quoted field early, or contain text that looks like an escape.
    const char* expected[] = {"\"GET /a\\x1B[31mred\" 404", "\"GET /tab\\x09here\" 404", "\"GET /q\\x22uote\\x5Cback\" 404",
                              "\"GET /del\\x7F\" 404", "\"GET /bell\\x07?x=\\x01\" 404"};
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_NE(log[i].find(expected[i]), std::string::npos) << log[i];
        // As a signed char, a byte from 0x80 up would be negative and fail the lower bound;
        // unsigned, it passes.
        for (unsigned char c : log[i]) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << log[i];
    }
}
