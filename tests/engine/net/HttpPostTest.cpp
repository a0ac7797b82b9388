/*
 * Exercises HTTP POST from the caller's side against two local servers. The parameterised fixture
 * starts a StandInServer that writes collected bodies to a file in a temporary directory, and its
 * Run sends each request either blocking or through a polled client, so the same expectations hold
 * for both ways. Those tests compare the client's view (outcome, status, text) with the server's
 * view (collected bytes, received targets). The HttpPostHeads tests use MisbehavingServer instead,
 * because it records the raw request heads, which show what really went over the wire.
 */
#include "engine/net/HttpRequest.h"

#include "tests/engine/net/MisbehavingServer.h"
#include "tools/standin_server/StandInServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace fs = std::filesystem;
using engine::HttpClient;
using engine::HttpOutcome;
using engine::HttpRequest;
using herorescue::server::ServerFaults;
using herorescue::server::StandInServer;
using nettest::Behaviour;
using nettest::MisbehavingServer;

namespace {

constexpr const char* kNdjson = "application/x-ndjson";

class HttpPost : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        herorescue::server::StandInServerOptions options;
        options.root = fs::path(HR_SOURCE_DIR) / "assets/server";
        // The file lies in the fixture's own temporary directory, so Collected sees what this test
        // posted and the sample tree under root is not written to.
        options.collectFile = dir_ / "collected.ndjson";
        server_ = std::make_unique<StandInServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
    }
    std::string CollectUrl() const { return server_->BaseUrl() + "OrinAnalytics/collect"; }
    std::string Collected() const {
        // A file that does not exist yet reads as an empty string, so a test can compare contents
        // without checking for the file first.
        return fs::exists(dir_ / "collected.ndjson") ? hrtest::ReadFile(dir_ / "collected.ndjson") : std::string();
    }
    // Blocking Send, or Start on a client polled until done (bounded).
    void Run(HttpRequest& request) {
        // The parameter picks the way: false blocks in Send, true goes through client_.
        if (!GetParam()) return request.Send();
        request.Start(client_);
        // On a hang the loop gives up after 30 seconds and leaves the request pending, which the
        // caller's outcome check then reports.
        for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !request.IsDone() && std::chrono::steady_clock::now() < deadline;) {
            client_.Poll();
            client_.WaitForActivity(20);
        }
    }

    // Members are destroyed in reverse order: the client first, then the server, and last the
    // directory that holds the server's collect file.
    hrtest::TempDir dir_;
    std::unique_ptr<StandInServer> server_;
    HttpClient client_;
};

}  // namespace

TEST_P(HttpPost, SendsItsBodyAndReadsTheAnswer) {
    // Two lines, each with its newline, hence the expected answer of 2 accepted records.
    const std::string body = "{\"id\":\"a\"}\n{\"id\":\"b\"}\n";
    HttpRequest request = HttpRequest::Post(CollectUrl(), body, kNdjson);
    EXPECT_STREQ(request.method(), "POST");
    Run(request);
    ASSERT_EQ(request.outcome(), HttpOutcome::Success) << request.ErrorText();
    EXPECT_EQ(request.StatusCode(), 200);
    EXPECT_EQ(request.Text(), "{\"accepted\":2}\n");
    EXPECT_EQ(Collected(), body);
    // Comparing the whole list also proves that the body was posted exactly once.
    EXPECT_EQ(server_->ReceivedTargets(), std::vector<std::string>{"/OrinAnalytics/collect"});
}

TEST_P(HttpPost, FailuresKeepTheirKinds) {
    struct Case {
        const char* name;
        ServerFaults faults;
        int timeout;
        HttpOutcome outcome;
        long status;
        const char* errorPart;
    };
    // The late answer ends with status 0 because no status line came before the time-out. The cut
    // answer still reports 200: its head had arrived, and only the body broke off, so the outcome
    // and not the status tells that it failed.
    const Case cases[] = {
        {"status forced to 500", {.status = 500}, 10, HttpOutcome::HttpError, 500, "500 Internal Server Error"},
        {"answer later than the time-out", {.delayMs = 3000}, 1, HttpOutcome::NetworkError, 0, "timed out"},
        {"answer cut halfway", {.truncate = true}, 10, HttpOutcome::NetworkError, 200, "transfer closed"},
    };
    for (const Case& c : cases) {
        // Fields a case does not name keep their defaults, so the forced 500 of the first case
        // does not carry over into the third, which expects 200.
        server_->SetFaults(c.faults);
        HttpRequest request = HttpRequest::Post(CollectUrl(), "{\"n\":1}\n", kNdjson);
        request.SetTimeout(c.timeout);
        Run(request);
        EXPECT_EQ(request.outcome(), c.outcome) << c.name;
        EXPECT_EQ(request.StatusCode(), c.status) << c.name;
        EXPECT_NE(request.ErrorText().find(c.errorPart), std::string::npos) << c.name << ": " << request.ErrorText();
    }
}

TEST_P(HttpPost, ABodyOverTheCapIsNeverSent) {
    // One byte more than the limit, the smallest body that has to be refused.
    HttpRequest request =
        HttpRequest::Post(CollectUrl(), std::string(HttpRequest::kMaxRequestBodyBytes + 1, 'x'), kNdjson);
    Run(request);
    EXPECT_EQ(request.outcome(), HttpOutcome::NetworkError);
    EXPECT_NE(request.ErrorText().find("exceeds the limit"), std::string::npos) << request.ErrorText();
    // An empty list shows that the refusal comes before anything reaches the server, and the count
    // below shows that a polled client keeps no transfer for it.
    EXPECT_TRUE(server_->ReceivedTargets().empty());
    EXPECT_EQ(client_.ActiveCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Net, HttpPost, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Polled" : "Blocking"; });

TEST(HttpPostHeads, CarryTheContentTypeAndLengthAndNoExpect) {
    MisbehavingServer server(Behaviour::Silent);
    // Large enough that curl would otherwise ask for a 100 Continue first.
    const std::string body(2 * 1024 * 1024, 'x');
    HttpRequest request = HttpRequest::Post(server.Url("/collect"), body, kNdjson);
    // The server never answers, so the time-out is what ends Send; the head has been recorded by
    // then.
    request.SetTimeout(1);
    request.Send();
    EXPECT_TRUE(request.IsNetworkError());
    const auto heads = server.RequestHeads();
    ASSERT_FALSE(heads.empty());
    const std::string& head = heads.front();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(head.rfind("POST /collect HTTP/1.1\r\n", 0), 0u) << head;
    EXPECT_NE(head.find("Content-Type: application/x-ndjson\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Expect:"), std::string::npos) << head;
}

TEST(HttpPostHeads, AFoundRedirectKeepsThePost) {
    MisbehavingServer server(Behaviour::Redirect);
    // The server redirects /to?X to X, so this answers 302 with Location /hop/0, and /hop/0
    // answers "landed". Clients commonly turn a POST into a GET on a 302; here the method has to
    // survive.
    HttpRequest request = HttpRequest::Post(server.Url("/to?/hop/0"), "payload", kNdjson);
    request.SetTimeout(10);
    request.Send();
    ASSERT_EQ(request.outcome(), HttpOutcome::Success) << request.ErrorText();
    EXPECT_EQ(request.Text(), "landed");
    // This server reads no bodies: each body is left in front of the next head.
    bool repostedToTarget = false;
    // A search anywhere in the head is needed: on a reused connection the second head is recorded
    // as "payloadPOST /hop/0 HTTP/1.1", with the unread body in front.
    for (const std::string& head : server.RequestHeads())
        repostedToTarget |= head.find("POST /hop/0 HTTP/1.1") != std::string::npos;
    EXPECT_TRUE(repostedToTarget);
}
