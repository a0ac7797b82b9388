// The herorescue-server program as scripts use it: spawned, its first stdout line read, stopped
// with a signal.
#include "engine/net/HttpRequest.h"
#include "tests/tools/standin_server/RawHttp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// POSIX leaves this declaration to the program. It is passed to posix_spawn so that the server
// inherits the test's environment.
extern char** environ;

namespace {

// A string rather than a path, because it is joined into command-line arguments.
const std::string kSamples = std::string(HR_SOURCE_DIR) + "/assets/server";

using hrtest::ReadFile;

// Counts line breaks, so a last line without one is not included.
int CountLines(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// The server binary running with its stdout and stderr on pipes.
class ServerProcess {
public:
    // If a pipe or the spawn fails, pid_ is -1 and spawned() tells the test.
    explicit ServerProcess(const std::vector<std::string>& args) {
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child, in the order added: the pipes' write ends become its
        // stdout and stderr, then its copies of the read ends are closed.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<std::string> all{HR_SERVER_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        // The pointers lead into the strings of `all`, so that vector must be complete before they
        // are taken and must live until posix_spawn returns. Adding to it later could move the
        // strings.
        std::vector<char*> argv;
        for (std::string& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, HR_SERVER_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        // The write ends were closed just above because a reader sees the end of the stream only
        // when no writer is left. If this process kept them, ReadAll would never return.
        out_ = out[0];
        err_ = err[0];
    }
    ~ServerProcess() {
        // A child that was waited for must not be signalled, since its process number may already
        // belong to another process. One still running, for example after a failed assertion, is
        // killed and then reaped so that it does not stay behind as a zombie.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) ::close(out_);
        if (err_ >= 0) ::close(err_);
    }

    bool spawned() const { return pid_ > 0; }

    // One line of stdout without its line break; what there was if the stream ended first.
    std::string ReadStdoutLine() {
        // Reads one byte at a time so that nothing beyond the line break is taken; ReadAllStdout
        // can then tell whether more was printed. It blocks until the server writes a line or
        // closes its stdout.
        std::string line;
        char c;
        while (::read(out_, &c, 1) == 1 && c != '\n') line += c;
        return line;
    }

    // Needs a spawned child that has not been waited for yet: kill treats process number -1 as
    // every process the caller may signal.
    void Signal(int sig) { ::kill(pid_, sig); }

    // Waits for the exit; the exit code, or -1 when the process did not exit normally.
    int Wait() {
        // Waits without a limit, so use WaitFor where the server may fail to stop. The output
        // pipes are not drained meanwhile, so the child's unread output has to fit into their
        // buffers.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Tells the destructor that the process is already reaped.
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Waits at most `limit` for the exit; the exit code, -1 for an abnormal end, -2 when still running.
    int WaitFor(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // With WNOHANG the result is 0 while the child is still running, so the loop looks
            // again every 5 ms.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // exited_ stays false here, so the destructor still kills and reaps the process.
        return -2;
    }

    std::string ReadAllStdout() { return ReadAll(out_); }
    std::string ReadAllStderr() { return ReadAll(err_); }

private:
    // Reads until the end of the stream, which comes only when the child has closed its side; the
    // tests call it after Wait.
    static std::string ReadAll(int fd) {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
        return text;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool exited_ = false;
};

// Reads the listening line of a server started on 127.0.0.1; returns its port (0 after a failure).
int StartAndReadPort(ServerProcess& server) {
    const std::string line = server.ReadStdoutLine();
    const std::string prefix = "listening on http://127.0.0.1:";
    const std::string digits = line.size() > prefix.size() + 1 && line.starts_with(prefix) && line.ends_with("/")
                                   ? line.substr(prefix.size(), line.size() - prefix.size() - 1)
                                   : "";
    // Allowing only digits, and at most five of them, keeps std::stoi below from throwing.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos) {
        // ADD_FAILURE is used because the fatal ASSERT macros cannot appear in a function that
        // returns a value.
        ADD_FAILURE() << "unexpected first line: '" << line << "'";
        return 0;
    }
    return std::stoi(digits);
}

}  // namespace

// The parameter is the number of the signal that stops the server.
class ServerCliSignals : public testing::TestWithParam<int> {};

TEST_P(ServerCliSignals, PrintsOneLineServesAndExitsCleanly) {
    // Port 0 lets the system choose a free port, so tests running side by side do not collide; the
    // real number comes from the listening line.
    ServerProcess server({"--root", kSamples, "--port", "0"});
    ASSERT_TRUE(server.spawned());
    const int port = StartAndReadPort(server);
    ASSERT_GT(port, 0);

    rawhttp::Response r = rawhttp::Get(port, "/OrinAnalytics/com.orin.herorescue.json?random=5.5");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, ReadFile(kSamples + "/OrinAnalytics/com.orin.herorescue.json"));
    EXPECT_EQ(rawhttp::Get(port, "/missing.json").status, 404);

    server.Signal(GetParam());
    // Exit code 0 shows that the server handled the signal itself. A process ended by the signal's
    // default action would give -1.
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_EQ(server.ReadAllStdout(), "");  // the listening line was the only one
    const std::string log = server.ReadAllStderr();
    // Two requests, two lines: stderr carries one line per request and nothing else, not even a
    // word about the shutdown.
    EXPECT_EQ(CountLines(log), 2) << log;
    // The query string has to be in the log, although it plays no part in finding the file.
    EXPECT_NE(log.find("/OrinAnalytics/com.orin.herorescue.json?random=5.5"), std::string::npos) << log;
    EXPECT_NE(log.find("/missing.json\" 404"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(ServerCli, ServerCliSignals, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             // Names the test instances after their signals instead of their
                             // index.
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

// A socket connected to 127.0.0.1:port that sends `bytes` and stays open until destroyed.
struct HeldConnection {
    int fd;
    // After a failed connect nothing is sent and the object just holds an unconnected socket.
    // Empty `bytes` makes an idle connection.
    HeldConnection(int port, const std::string& bytes) : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && !bytes.empty())
            ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    ~HeldConnection() { ::close(fd); }
    // A copy would close the same descriptor a second time.
    HeldConnection(const HeldConnection&) = delete;
    HeldConnection& operator=(const HeldConnection&) = delete;
};

TEST(ServerCli, StopSignalEndsTheServerPromptlyWhateverClientsDo) {
    ServerProcess server({"--root", kSamples, "--port", "0", "--delay-ms", "60000"});
    const int port = StartAndReadPort(server);
    ASSERT_GT(port, 0);
    std::vector<std::unique_ptr<HeldConnection>> clients;
    // Sixty connections in all, twenty of each kind, so the stop has to end waiting for a first
    // byte, for the rest of a head and for a delay.
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<HeldConnection>(port, ""));                  // idle
        clients.push_back(std::make_unique<HeldConnection>(port, "GET /Cross"));        // trickling
        clients.push_back(std::make_unique<HeldConnection>(
            port, "GET /CrossPromotion/MoreApps.json HTTP/1.1\r\nHost: x\r\n\r\n"));  // held by the delay
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the requests arrive
    server.Signal(SIGTERM);
    // A bound far below what these clients could hold the server for (a minute).
    EXPECT_EQ(server.WaitFor(std::chrono::seconds(3)), 0);
}

TEST(ServerCli, FaultOptionsReachEveryAnswer) {
    const std::string target = "/CrossPromotion/Banner/com.orin.citytaxi.jpg?random=1";
    const std::string file = ReadFile(kSamples + "/CrossPromotion/Banner/com.orin.citytaxi.jpg");
    struct Case {
        std::vector<std::string> options;
        int status;
        // The number of bytes that arrive, while Content-Length keeps announcing the whole file,
        // even for the truncated answer.
        std::size_t bodySize;
        bool bodyIsFile;
    };
    // Both spellings of an option with a value are covered, "--status 503" and "--status=429". A
    // forced status changes only the code: the file is still sent as the body.
    const Case cases[] = {
        {{"--status", "503"}, 503, file.size(), true},
        {{"--status=429"}, 429, file.size(), true},
        {{"--garbage"}, 200, file.size(), false},
        {{"--truncate"}, 200, file.size() / 2, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--root", kSamples, "--port", "0"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The faults are given on the command line, so each case needs a server of its own.
        ServerProcess server(args);
        const int port = StartAndReadPort(server);
        rawhttp::Response r = rawhttp::Get(port, target);
        EXPECT_EQ(r.status, c.status) << c.options[0];
        EXPECT_EQ(r.header("content-length"), std::to_string(file.size())) << c.options[0];
        EXPECT_EQ(r.body.size(), c.bodySize) << c.options[0];
        EXPECT_EQ(r.body == file, c.bodyIsFile) << c.options[0];
        server.Signal(SIGTERM);
        EXPECT_EQ(server.Wait(), 0);
    }
}

TEST(ServerCli, DelayOptionHoldsAnswersPastAClientTimeout) {
    ServerProcess server({"--root", kSamples, "--port", "0", "--delay-ms", "3000"});
    const int port = StartAndReadPort(server);
    engine::HttpRequest request("http://127.0.0.1:" + std::to_string(port) + "/CrossPromotion/MoreApps.json");
    // Must run out well before the 3000 ms delay does, or the answer would arrive and no time-out
    // would be seen.
    request.SetTimeout(1);
    request.Send();
    EXPECT_TRUE(request.IsNetworkError());
    EXPECT_NE(request.ErrorText().find("timed out"), std::string::npos) << request.ErrorText();
    server.Signal(SIGTERM);
    // The client has given up by now, and an answer still held back must not keep the server from
    // ending normally.
    EXPECT_EQ(server.Wait(), 0);
}

TEST(ServerCli, CollectOptionAppendsEveryPostedLine) {
    hrtest::TempDir dir;
    const std::string file = (dir / "collected.ndjson").string();
    ServerProcess server({"--root", kSamples, "--port", "0", "--collect", file});
    const int port = StartAndReadPort(server);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/OrinAnalytics/collect";
    // The second body has no final line break and is stored with one; the third is refused and
    // leaves no trace in the file.
    for (const char* body : {"{\"id\":\"1\"}\n{\"id\":\"2\"}\n", "{\"id\":\"3\"}", "not json\n"}) {
        engine::HttpRequest request = engine::HttpRequest::Post(url, body, "application/x-ndjson");
        request.SetTimeout(10);
        request.Send();
        // The string_view makes this compare the text; comparing the char pointers would only
        // compare addresses.
        EXPECT_EQ(request.StatusCode(), std::string_view(body) == "not json\n" ? 400 : 200) << body;
    }
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
    // Read after the server has exited, so no write can still be under way.
    EXPECT_EQ(ReadFile(file), "{\"id\":\"1\"}\n{\"id\":\"2\"}\n{\"id\":\"3\"}\n");
}

TEST(ServerCli, ListensOnTheAskedPort) {
    // Find a free port by binding one and letting it go.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port is 0 and bind picks a free port; getsockname then fills in the chosen
    // number.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
    // The port is stored in network byte order and has to be converted before it is printed as an
    // argument.
    const int port = ntohs(addr.sin_port);
    ::close(probe);

    ServerProcess server({"--port", std::to_string(port), "--root", kSamples});
    // Compared as a whole line, which also shows that the port was taken from the option and not
    // chosen by the system.
    EXPECT_EQ(server.ReadStdoutLine(), "listening on http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_EQ(rawhttp::Get(port, "/CrossPromotion/MoreApps.json").status, 200);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
}

TEST(ServerCli, RejectsBadOptionsWithOneLineAndExitCode2) {
    // The first two cases lack --root. The numbers sit just outside their ranges: 65536 is one
    // past the highest port, and 99 and 600 enclose the statuses 100 to 599. --truncate takes no
    // value, and --collect must name a file in an existing folder, not the folder itself.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--port", "0"},
        {"--root"},
        {"--root", kSamples + "/no-such-folder"},
        {"--root", kSamples + "/CrossPromotion/MoreApps.json"},
        {"--root", kSamples, "--port", "65536"},
        {"--root", kSamples, "--port", "80x"},
        {"--root", kSamples, "--port"},
        {"--root", kSamples, "--status", "99"},
        {"--root", kSamples, "--status", "600"},
        {"--root", kSamples, "--delay-ms", "-5"},
        {"--root", kSamples, "--truncate=yes"},
        {"--root", kSamples, "--bogus"},
        {"--root", kSamples, "extra"},
        {"--root", kSamples, "--collect"},
        {"--root", kSamples, "--collect", kSamples + "/no-such-folder/collected.ndjson"},
        {"--root", kSamples, "--collect", kSamples},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        ServerProcess server(args);
        // Wait comes first, as the process should end by itself. If the server accepted one of
        // these command lines it would keep running, and the test would hang here rather than
        // fail.
        EXPECT_EQ(server.Wait(), 2) << shown;
        EXPECT_EQ(server.ReadAllStdout(), "") << shown;
        const std::string err = server.ReadAllStderr();
        EXPECT_EQ(CountLines(err), 1) << shown << "-> " << err;
        // rfind with position 0 looks only at the very start of the text, so this checks the
        // prefix of the message.
        EXPECT_EQ(err.rfind("herorescue-server: ", 0), 0u) << shown << "-> " << err;
    }
}

TEST(ServerCli, HelpDescribesTheCommandLine) {
    ServerProcess server({"--help"});
    EXPECT_EQ(server.Wait(), 0);
    // Help that was asked for goes to stdout with exit code 0, unlike the option errors, which go
    // to stderr with 2.
    const std::string out = server.ReadAllStdout();
    EXPECT_EQ(out.rfind("usage: herorescue-server --root DIR", 0), 0u) << out;
    for (const char* option : {"--host", "--port", "--delay-ms", "--status", "--truncate", "--garbage", "--collect"})
        EXPECT_NE(out.find(option), std::string::npos) << option;
}
