// The stand-in server's analytics collector: POST OrinAnalytics/collect.
#include "tools/standin_server/StandInServer.h"

#include "engine/net/HttpRequest.h"
#include "tests/tools/standin_server/RawHttp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using herorescue::server::ServerFaults;
using herorescue::server::StandInServer;

namespace {

// Content-Length comes from the body itself, so any bytes are framed correctly. "Connection:
// close" matters because rawhttp::Exchange reads until the server closes; without it a kept-open
// connection would hold the call until its 10 s receive limit. Each extra header must end in its
// own line break, since the blank line that ends the head follows directly.
std::string PostRequest(const std::string& body, const std::string& extraHeaders = "") {
    return "POST /OrinAnalytics/collect HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
           "Content-Type: application/x-ndjson\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

// A connection that sends what it is told to and reads what comes back, without blocking.
class Socket {
public:
    explicit Socket(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Socket() { ::close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    bool connected() const { return connected_; }
    int fd() const { return fd_; }
    void Send(std::string_view bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Whether an answer or the end of the stream is waiting, after up to `wait`.
    bool Readable(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, int(wait.count())) > 0;
    }
    // What arrives before the server closes (or resets) the connection, within a hang guard.
    std::string ReadToEnd() {
        std::string out;
        char buffer[4096];
        while (Readable(std::chrono::milliseconds(10000))) {
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            out.append(buffer, std::size_t(n));
        }
        return out;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

// Threads of this process.
int ThreadCount() {
    int n = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* e = ::readdir(dir)) n += e->d_name[0] != '.';
        ::closedir(dir);
    }
    return n;
}

class Collector : public testing::Test {
protected:
    void SetUp() override { StartServer(dir_ / "collected.ndjson"); }
    // ASSERT_TRUE returns only from this function, but gtest does not run the test body after a
    // fatal failure during SetUp, so tests can use server_ without checking it.
    void StartServer(const fs::path& collectFile) {
        herorescue::server::StandInServerOptions options;
        options.root = fs::path(HR_SOURCE_DIR) / "assets/server";
        options.collectFile = collectFile;
        server_ = std::make_unique<StandInServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }
    // A file that was never created reads as empty, so "nothing was appended" looks the same
    // whether or not the server made the file.
    std::string Collected() const {
        const fs::path file = dir_ / "collected.ndjson";
        return fs::exists(file) ? hrtest::ReadFile(file) : std::string();
    }

    hrtest::TempDir dir_;
    // Declared after dir_, so the server is destroyed first, while the folder object it writes
    // into still exists.
    std::unique_ptr<StandInServer> server_;
};

}  // namespace

TEST_F(Collector, AppendsJsonLinesAndRefusesAnythingElseWhole) {
    struct Case {
        const char* name;
        std::string body;
        int status;
        std::string appended;
    };
    const Case cases[] = {
        {"two lines", "{\"id\":\"a\"}\n{\"id\":\"b\"}\n", 200, "{\"id\":\"a\"}\n{\"id\":\"b\"}\n"},
        {"last line break left out", "{\"id\":\"c\"}\n[1,2]", 200, "{\"id\":\"c\"}\n[1,2]\n"},
        {"any JSON value", "\"text\"\n42\n", 200, "\"text\"\n42\n"},
        {"empty body", "", 400, ""},
        {"only a line break", "\n", 400, ""},
        {"an empty line between", "{\"id\":\"d\"}\n\n{\"id\":\"e\"}\n", 400, ""},
        {"one bad line among good ones", "{\"id\":\"f\"}\n{\"id\":\n{\"id\":\"g\"}\n", 400, ""},
        {"two values on one line", "{\"id\":\"h\"} {\"id\":\"i\"}\n", 400, ""},
        {"plain text", "hello\n", 400, ""},
        // The JSON check covers the whole line, not only up to a NUL byte.
        {"a NUL after a value", std::string("{\"a\":1}\0 NOT JSON\n", 18), 400, ""},
        {"a NUL inside a string", std::string("{\"a\":\"x\0y\"}\n", 12), 400, ""},
        {"a NUL alone", std::string("\0\n", 2), 400, ""},
    };
    std::string expected;
    for (const Case& c : cases) {
        rawhttp::Response r = rawhttp::Exchange(server_->port(), PostRequest(c.body));
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
        if (c.status == 200) {
            const auto lines = std::count(c.appended.begin(), c.appended.end(), '\n');
            EXPECT_EQ(r.body, "{\"accepted\":" + std::to_string(lines) + "}\n") << c.name;
            EXPECT_EQ(r.header("content-type"), "application/json") << c.name;
        }
        expected += c.appended;
        EXPECT_EQ(Collected(), expected) << c.name;
    }
}

TEST_F(Collector, RequestsItCannotTakeGetTheirStatusAndAppendNothing) {
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    // Bodies sent here are valid JSON lines, so the method, the path or the missing Content-Length
    // is what gets them refused. The last case declares one byte more than the cap and sends no
    // body; a server waiting for it would leave Exchange with status 0 after 10 s.
    const Case cases[] = {
        {"GET", "GET /OrinAnalytics/collect HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405},
        {"PUT", "PUT /OrinAnalytics/collect HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 3\r\n\r\n42\n",
         405},
        {"POST elsewhere", "POST /OrinAnalytics/other HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 3\r\n\r\n42\n",
         405},
        {"chunked", "POST /OrinAnalytics/collect HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                    "Transfer-Encoding: chunked\r\n\r\n3\r\n42\n\r\n0\r\n\r\n", 411},
        {"no length", "POST /OrinAnalytics/collect HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 411},
        // Refused from its head: the body is never waited for.
        {"over the cap", "POST /OrinAnalytics/collect HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                             std::to_string(StandInServer::kMaxCollectBytes + 1) + "\r\n\r\n", 413},
    };
    for (const Case& c : cases) {
        rawhttp::Response r = rawhttp::Exchange(server_->port(), c.request);
        EXPECT_EQ(r.status, c.status) << c.name;
    }
    EXPECT_EQ(Collected(), "");
}

TEST_F(Collector, ABodyLargerThanOneReadArrivesWhole) {
    std::string body;
    // The size ends the loop, not i. Lines are about 120 bytes, which makes more than 8,000 of
    // them, and the running id makes a lost, repeated or swapped piece visible in the comparison.
    for (int i = 0; body.size() < 1024 * 1024; ++i) body += "{\"id\":\"" + std::to_string(i) + "\",\"pad\":\"" + std::string(100, 'p') + "\"}\n";
    rawhttp::Response r = rawhttp::Exchange(server_->port(), PostRequest(body));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(Collected(), body);
}

TEST_F(Collector, FaultSwitchesApply) {
    const std::string body = "{\"id\":\"x\"}\n";
    struct Case {
        const char* name;
        ServerFaults faults;
        int status;
        // Whether the line is stored despite the fault: a forced 202 stores it and a forced 500 or
        // 503 does not, while truncation and garbage spoil the answer only.
        bool appended;
        bool bodyComplete;
    };
    const Case cases[] = {
        {"forced 500", {.status = 500}, 500, false, true},
        {"forced 503", {.status = 503}, 503, false, true},
        {"forced 202", {.status = 202}, 202, true, true},
        {"truncated answer", {.truncate = true}, 200, true, false},
        {"garbage answer", {.garbage = true}, 200, true, false},
        {"delayed answer", {.delayMs = 200}, 200, true, true},
    };
    for (const Case& c : cases) {
        // Gives each case an empty start; removing a file that is not there is no error. The
        // server has to create the file again on its next append for the later cases to pass.
        fs::remove(dir_ / "collected.ndjson");
        server_->SetFaults(c.faults);
        rawhttp::Response r = rawhttp::Exchange(server_->port(), PostRequest(body));
        EXPECT_EQ(r.status, c.status) << c.name;
        // Either complete text counts, the acceptance or the refusal. The truncated and garbage
        // answers must match neither.
        EXPECT_EQ(r.body == "{\"accepted\":1}\n" || r.body == "not collected\n", c.bodyComplete) << c.name << ": " << r.body;
        EXPECT_EQ(Collected(), c.appended ? body : "") << c.name;
    }
}

TEST_F(Collector, ConsecutivePostsOnOneClientAllArrive) {
    engine::HttpClient client;
    const std::string url = server_->BaseUrl() + "OrinAnalytics/collect";
    for (int i = 0; i < 3; ++i) {
        engine::HttpRequest request = engine::HttpRequest::Post(url, "{\"n\":" + std::to_string(i) + "}\n", "application/x-ndjson");
        request.Start(client);
        // Waiting before the next request starts fixes the order in which the lines reach the
        // file.
        request.Wait();
        EXPECT_EQ(request.StatusCode(), 200) << i << request.ErrorText();
    }
    EXPECT_EQ(Collected(), "{\"n\":0}\n{\"n\":1}\n{\"n\":2}\n");
}

TEST(CollectorWithoutFile, AnswersAndKeepsNothing) {
    hrtest::TempDir dir;
    herorescue::server::StandInServerOptions options;
    options.root = fs::path(HR_SOURCE_DIR) / "assets/server";
    // With collectFile left unset the collector still checks and counts the lines: valid JSON gets
    // its count and "nope" gets 400.
    StandInServer server(options);
    ASSERT_TRUE(server.Start());
    rawhttp::Response ok = rawhttp::Exchange(server.port(), PostRequest("{\"id\":\"1\"}\n"));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.body, "{\"accepted\":1}\n");
    EXPECT_EQ(rawhttp::Exchange(server.port(), PostRequest("nope")).status, 400);
}

// A client that sends its batch a byte at a time, slower than the body's deadline allows, is cut
// off with 408 once the deadline passes (the deadline does not start again with every byte), and
// nothing of its batch is kept.
TEST_F(Collector, ABodyTricklingInPastItsDeadlineIsCutOff) {
    const std::string body = "{\"id\":\"slow\",\"pad\":\"" + std::string(60, 'p') + "\"}\n";
    Socket client(server_->port());
    ASSERT_TRUE(client.connected());
    const std::string request = PostRequest(body);
    const std::size_t headSize = request.size() - body.size();
    client.Send(request.substr(0, headSize));
    // One byte every 250 ms would take 20 s to finish the body: far past its deadline (about 3 s
    // for a body this small), though no pause between two bytes comes near it.
    const auto start = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    while (sent < body.size() && !client.Readable(std::chrono::milliseconds(250))) client.Send(body.substr(sent++, 1));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(sent, body.size()) << "the whole body went in: the server never cut it off";
    // A loose bound: well after the deadline, well before the 20 s the body would take.
    EXPECT_LT(seconds, 15.0);
    const std::string answer = client.ReadToEnd();
    if (!answer.empty()) {
        EXPECT_EQ(answer.rfind("HTTP/1.1 408 ", 0), 0u) << answer;
    }
    EXPECT_EQ(Collected(), "");
}

// Clients that announce a batch and send it slowly hold no thread of the server while they do
// (the reading loops take their bytes), so they cannot use up its workers.
TEST_F(Collector, SlowBodiesHoldNoWorker) {
    ASSERT_EQ(rawhttp::Exchange(server_->port(), PostRequest("{\"id\":\"warm-up\"}\n")).status, 200);
    const int before = ThreadCount();
    constexpr int kSlow = 40;
    const std::string request = PostRequest("{\"id\":\"never finished\"}\n");
    std::vector<std::unique_ptr<Socket>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<Socket>(server_->port()));
        ASSERT_TRUE(slow.back()->connected());
        slow.back()->Send(request.substr(0, request.size() - 5));
    }
    // Given the time to start a thread for each of them, the server starts none (or a spare).
    hrtest::SpinUntil([&] { return ThreadCount() >= before + kSlow; }, std::chrono::milliseconds(1000));
    EXPECT_LT(ThreadCount(), before + 4);
    // And a normal batch beside them is taken.
    EXPECT_EQ(rawhttp::Exchange(server_->port(), PostRequest("{\"id\":\"normal\"}\n")).status, 200);
}

// A client that asks to be told before it sends its body gets "100 Continue".
TEST_F(Collector, AnExpectContinueRequestIsToldToGoOn) {
    const std::string body = "{\"id\":\"e\"}\n";
    Socket client(server_->port());
    ASSERT_TRUE(client.connected());
    const std::string request = PostRequest(body, "Expect: 100-continue\r\n");
    client.Send(request.substr(0, request.size() - body.size()));
    ASSERT_TRUE(client.Readable(std::chrono::milliseconds(10000)));
    char interim[64] = "";
    const ssize_t n = ::recv(client.fd(), interim, sizeof interim - 1, 0);
    EXPECT_EQ(std::string(interim, std::size_t(std::max<ssize_t>(n, 0))), "HTTP/1.1 100 Continue\r\n\r\n");
    client.Send(body);
    const std::string answer = client.ReadToEnd();
    EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
    EXPECT_EQ(Collected(), body);
}

// Where a body ends must be beyond doubt: two lengths, a length that is not a number, or a length
// beside chunked coding get 400, and nothing is appended.
TEST_F(Collector, AmbiguousBodyLengthsAreRefused) {
    const std::string start = "POST /OrinAnalytics/collect HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    const std::string cases[] = {
        start + "Content-Length: 11\r\nContent-Length: 5\r\n\r\n{\"id\":\"1\"}",
        start + "Content-Length: 11\r\nContent-Length: 11\r\n\r\n{\"id\":\"1\"}",
        start + "Content-Length: 11, 11\r\n\r\n{\"id\":\"1\"}",
        start + "Content-Length: eleven\r\n\r\n{\"id\":\"1\"}",
        start + "Content-Length: -11\r\n\r\n{\"id\":\"1\"}",
        start + "Content-Length: 11\r\nTransfer-Encoding: chunked\r\n\r\nb\r\n{\"id\":\"1\"}\r\n0\r\n\r\n",
    };
    for (const std::string& request : cases) EXPECT_EQ(rawhttp::Exchange(server_->port(), request).status, 400) << request;
    EXPECT_EQ(Collected(), "");
    EXPECT_TRUE(server_->ReceivedTargets().empty());
}
