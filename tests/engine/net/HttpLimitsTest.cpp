// The client's limits against servers that misbehave: time-outs, the low-speed limit, redirect
// caps, the user agent, and who moves a started request forward.
#include "engine/net/HttpPollSystem.h"
#include "engine/net/HttpRequest.h"

#include "tests/engine/net/MisbehavingServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using engine::HttpClient;
using engine::HttpOutcome;
using engine::HttpRequest;
using nettest::Behaviour;
using nettest::MisbehavingServer;

namespace {

// Polls until the request is done or a generous deadline passes (a hang guard).
void PollUntilDone(HttpClient& client, HttpRequest& request) {
    // The steady clock is used because a change of the system time can't stretch or shorten the
    // wait. Running out of time is not reported here, so callers must check the request
    // afterwards.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        // The request advances only through this call; the short sleep keeps the loop from taking
        // a whole core between polls.
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// One server behaviour with the limits set against it. A limit given as 0 is left out of the case,
// so that the error text can be traced to the one under test.
struct LimitCase {
    const char* name;
    Behaviour behaviour;
    int timeout;
    int connectTimeout;
    long lowSpeedBytes;
    int lowSpeedSeconds;
    const char* errorPart;  // alternatives separated by '|'
};

// True when `text` holds one of the '|'-separated parts of `parts`.
bool ContainsOneOf(const std::string& text, const std::string& parts) {
    // For "ab|cd", the first pass tests "ab" (0 to 2) and the second starts at 3. With no further
    // bar, end is npos and substr runs to the end of the string, which makes "cd" the last part
    // tried.
    for (size_t start = 0;;) {
        const size_t end = parts.find('|', start);
        if (text.find(parts.substr(start, end - start)) != std::string::npos) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// The parameter is true for a blocking Send and false for Start with polling, so both ways of
// running a request must obey the same limits.
class HttpLimits : public testing::TestWithParam<bool> {};

TEST_P(HttpLimits, MisbehavingServersEndAsNetworkErrors) {
    const bool blocking = GetParam();
    // The trickling server shows that the total time-out runs on even while data arrives, and that
    // the low-speed limit catches a connection which is slow but not silent. Where another limit
    // is under test, the connect time-out is a distant 10 seconds.
    const LimitCase cases[] = {
        {"never answers, total time-out", Behaviour::Silent, 1, 10, 0, 0, "Operation timed out"},
        {"never answers, low-speed limit", Behaviour::Silent, 0, 10, 1000, 1, "too slow"},
        {"trickles, total time-out", Behaviour::Trickle, 2, 10, 0, 0, "Operation timed out"},
        {"trickles, low-speed limit", Behaviour::Trickle, 0, 10, 100, 2, "too slow"},
        {"never accepts, connect time-out", Behaviour::Unaccepting, 0, 1, 0, 0, "Timeout was reached|Connection timeout"},
    };
    for (const LimitCase& c : cases) {
        // Declared before the client and the request, so it is destroyed after them and outlives
        // any connection they hold.
        MisbehavingServer server(c.behaviour);
        HttpClient client;
        HttpRequest request(server.Url("/x"));
        request.SetTimeout(c.timeout);
        request.SetConnectTimeout(c.connectTimeout);
        request.SetLowSpeedLimit(c.lowSpeedBytes, c.lowSpeedSeconds);
        if (blocking) {
            request.Send();
        } else {
            request.Start(client);
            PollUntilDone(client, request);
        }
        // Stops here if polling gave up at its deadline, since the checks below only mean
        // something for a finished request.
        ASSERT_TRUE(request.IsDone()) << c.name;
        EXPECT_TRUE(request.IsNetworkError()) << c.name;
        // libcurl words a connect time-out either way, depending on where the wait ends.
        EXPECT_TRUE(ContainsOneOf(request.ErrorText(), c.errorPart)) << c.name << ": " << request.ErrorText();
        // A failed request must not expose a partly received body as if it were a result.
        EXPECT_TRUE(request.Text().empty()) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Net, HttpLimits, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Blocking" : "Polled"; });

TEST(HttpLimitsDefaults, EveryRequestStartsWithTheDocumentedLimits) {
    HttpRequest request("http://127.0.0.1:1/");
    EXPECT_EQ(request.timeout(), HttpRequest::kDefaultTimeoutSeconds);
    EXPECT_EQ(request.connectTimeout(), HttpRequest::kDefaultConnectTimeoutSeconds);
    EXPECT_EQ(request.lowSpeedBytesPerSecond(), HttpRequest::kDefaultLowSpeedBytesPerSecond);
    EXPECT_EQ(request.lowSpeedSeconds(), HttpRequest::kDefaultLowSpeedSeconds);
    // Matching the constants would also pass if they were all zero, so these checks require real
    // limits. The low-speed pair is tested as a product because a zero in either factor makes it
    // zero.
    EXPECT_GT(request.timeout(), 0);
    EXPECT_GT(request.connectTimeout(), 0);
    EXPECT_GT(request.lowSpeedBytesPerSecond() * request.lowSpeedSeconds(), 0);
}

TEST(HttpRedirects, AreCappedAndStayOnHttp) {
    MisbehavingServer server(Behaviour::Redirect);
    const std::string cap = std::to_string(HttpRequest::kMaxRedirects);
    struct Case {
        std::string path;
        bool success;
        const char* errorPart;
    };
    // Tests the redirect cap at its exact value and one past it. The "/to?" rows redirect to the
    // target after the question mark; "/to?/hop/2" succeeds, which shows that the route itself
    // works and that the rows below it fail because of their scheme.
    const Case cases[] = {
        {"/hop/0", true, ""},
        {"/hop/" + cap, true, ""},
        {"/hop/" + std::to_string(HttpRequest::kMaxRedirects + 1), false, "Maximum"},
        {"/to?/hop/2", true, ""},
        {"/to?file:///etc/hostname", false, "not supported"},
        {"/to?ftp://127.0.0.1:1/x", false, "not supported"},
        {"/to?gopher://127.0.0.1:1/x", false, "not supported"},
    };
    for (const Case& c : cases) {
        HttpRequest request(server.Url(c.path));
        // Send blocks and has no polling deadline around it, so this bounds the wait if the server
        // hangs.
        request.SetTimeout(10);
        request.Send();
        EXPECT_EQ(request.outcome(), c.success ? HttpOutcome::Success : HttpOutcome::NetworkError) << c.path;
        EXPECT_EQ(request.Text(), c.success ? "landed" : "") << c.path;
        EXPECT_NE(request.ErrorText().find(c.errorPart), std::string::npos) << c.path << ": " << request.ErrorText();
    }
}

TEST(HttpUserAgent, ComesFromTheRequestElseItsClientElseNone) {
    MisbehavingServer server(Behaviour::Redirect);
    HttpClient named;
    named.SetUserAgent("Host/2.0");
    struct Case {
        const char* name;
        HttpClient* client;  // null: blocking Send
        const char* own;
        const char* expected;  // null: no User-Agent header at all
    };
    HttpClient plain;
    // Covers the order of precedence: the request's own agent wins over its client's, and with
    // neither the header is absent rather than filled with a library default. Blocking rows have
    // no client to fall back on.
    const Case cases[] = {
        {"client's", &named, "", "User-Agent: Host/2.0\r\n"},
        {"request's over client's", &named, "Own/1", "User-Agent: Own/1\r\n"},
        {"none from a plain client", &plain, "", nullptr},
        {"blocking, request's", nullptr, "Own/1", "User-Agent: Own/1\r\n"},
        {"blocking, none", nullptr, "", nullptr},
    };
    for (const Case& c : cases) {
        // The server outlives the loop and keeps the heads of earlier cases, so the new one is
        // recognised by the count growing by exactly one.
        const std::size_t before = server.RequestHeads().size();
        HttpRequest request(server.Url("/hop/0"));
        request.SetUserAgent(c.own);
        if (c.client) {
            request.Start(*c.client);
            PollUntilDone(*c.client, request);
        } else {
            request.Send();
        }
        ASSERT_EQ(request.outcome(), HttpOutcome::Success) << c.name;
        // A local copy, which keeps the reference to its last element valid for the rest of this
        // pass.
        auto heads = server.RequestHeads();
        ASSERT_EQ(heads.size(), before + 1) << c.name;
        const std::string& head = heads.back();
        // The expected text ends in the line break, so the whole header value is matched: "Own/1"
        // would not pass for "Own/10".
        if (c.expected)
            EXPECT_NE(head.find(c.expected), std::string::npos) << c.name << ": " << head;
        else
            EXPECT_EQ(head.find("User-Agent"), std::string::npos) << c.name << ": " << head;
    }
}

TEST(HttpPolling, OnlyThePollMovesAStartedRequest) {
    MisbehavingServer server(Behaviour::Redirect);
    HttpClient client;
    HttpRequest request(server.Url("/hop/0"));
    request.Start(client);
    // Time enough for a local answer; asking IsDone alone must not advance anything.
    for (int i = 0; i < 50; ++i) {
        // Repeated 50 times with 4 ms sleeps, this leaves at least 200 ms in which a background
        // thread, if there were one, could have finished the request.
        EXPECT_FALSE(request.IsDone());
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    EXPECT_TRUE(server.RequestHeads().empty()) << "the connection opens at the first Poll";
    PollUntilDone(client, request);
    EXPECT_EQ(request.outcome(), HttpOutcome::Success);
}

TEST(HttpPolling, TheWorldsPollSystemMovesRequestsAtFrameBegin) {
    MisbehavingServer server(Behaviour::Redirect);
    engine::World world;
    auto& poll = world.AddSystem<engine::HttpPollSystem>();
    HttpRequest request(server.Url("/hop/1"));
    // The request is started on the client owned by the poll system, and the loop below never
    // calls Poll itself, so finishing proves that Tick does the polling.
    request.Start(poll.client());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int frames = 0;
    while (!request.IsDone() && std::chrono::steady_clock::now() < deadline) {
        world.Tick(1.0 / 60);
        ++frames;
        // Gives the local server real time to answer; the 1.0 / 60 passed to Tick is only the
        // frame time told to the world.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(request.outcome(), HttpOutcome::Success);
    EXPECT_EQ(request.Text(), "landed");
    // At least one frame must have run, so the request can't have finished in Start. The client
    // must also have let go of it by now, leaving no active requests.
    EXPECT_GE(frames, 1);
    EXPECT_EQ(poll.client().ActiveCount(), 0);
}

// The request is declared outside the inner block so that it outlives its client, which is the
// order under test.
TEST(HttpPolling, DestroyingTheClientAbortsItsRequests) {
    MisbehavingServer server(Behaviour::Silent);
    HttpRequest request(server.Url("/x"));
    {
        HttpClient shortLived;
        request.Start(shortLived);
        // One poll gets the transfer under way, so the client is destroyed with a request in
        // progress and not merely queued.
        shortLived.Poll();
    }
    // Nothing can poll the request any more, so the client's destruction must itself mark it done;
    // otherwise code waiting on IsDone would wait forever.
    EXPECT_TRUE(request.IsDone());
    EXPECT_TRUE(request.IsNetworkError());
    EXPECT_EQ(request.ErrorText(), "Request aborted");
}

}  // namespace
