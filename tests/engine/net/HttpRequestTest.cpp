/*
 * Checks the life of a GET request, from sending to its outcome, against a StandInServer that
 * serves the sample files. The parameterised tests run three times, with SendAndFinish driving the
 * request by a blocking Send, by polling a client, or by ticking a world that has an
 * HttpPollSystem; the results must be the same. The HttpRequestInBackground tests look at what
 * only non-blocking requests have: they pause the server's answers to hold a request in flight,
 * then check polling, waiting, aborting, moving and destruction. Loops that wait are bounded by
 * HangGuard, so a stuck transfer shows up as a failed check and not as a hang.
 */
#include "engine/net/HttpRequest.h"

#include "engine/net/HttpPollSystem.h"

#include "tools/standin_server/StandInServer.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using engine::HttpClient;
using engine::HttpOutcome;
using engine::HttpRequest;
using herorescue::server::ServerFaults;
using herorescue::server::StandInServer;

namespace {

// Both the server's root and the place the expected bytes are read from, so answers are compared
// with the very files being served.
const fs::path kSamples = fs::path(HR_SOURCE_DIR) / "assets/server";
constexpr const char* kConfig = "OrinAnalytics/com.orin.herorescue.json";
constexpr const char* kIcon = "CrossPromotion/Icons/com.orin.skyracer.png";
constexpr const char* kInterstitial = "CrossPromotion/Interstitials/com.orin.citytaxi.jpg";

using hrtest::ReadFile;

// How a test sends: blocking, driven by the client's Poll, or by a world's frames.
enum class Mode { Blocking, Polled, WorldFrames };

std::string ModeName(Mode mode) {
    switch (mode) {
        case Mode::Blocking: return "Blocking";
        case Mode::Polled: return "Polled";
        case Mode::WorldFrames: return "WorldFrames";
    }
    // Reached only by a value outside the enumerators; the switch returns for each named mode.
    return "";
}

bool BeforeDeadline(std::chrono::steady_clock::time_point deadline) { return std::chrono::steady_clock::now() < deadline; }
// The steady clock does not jump when the system time is changed, so the 30 seconds are real
// elapsed time.
std::chrono::steady_clock::time_point HangGuard() { return std::chrono::steady_clock::now() + std::chrono::seconds(30); }

// Polls the client until the request is done (bounded against a hang).
void PollUntilDone(HttpClient& client, const HttpRequest& request) {
    for (auto deadline = HangGuard(); !request.IsDone() && BeforeDeadline(deadline);) {
        client.Poll();
        std::this_thread::yield();
    }
}

// Brings one request to its end in the given mode. The client is used only by Polled and the world
// only by WorldFrames, but callers pass both. When the guard expires it returns with the request
// still pending, so callers check the outcome themselves.
void SendAndFinish(HttpRequest& request, Mode mode, HttpClient& client, engine::World& world) {
    switch (mode) {
        case Mode::Blocking:
            request.Send();
            break;
        case Mode::Polled:
            request.Start(client);
            // Stops when Poll returns 0, not when this request is done, so it also checks that the
            // client's own count drops to zero. Another request active on the same client would
            // keep the loop going.
            for (auto deadline = HangGuard(); client.Poll() > 0 && BeforeDeadline(deadline);) std::this_thread::yield();
            break;
        case Mode::WorldFrames: {
            // The world must already have an HttpPollSystem; the fixture's SetUp adds it.
            request.Start(world.GetSystem<engine::HttpPollSystem>()->client());
            // Nothing polls here directly: the frames alone have to move the transfer forward.
            for (auto deadline = HangGuard(); !request.IsDone() && BeforeDeadline(deadline);) world.Tick(1.0 / 60);
            break;
        }
    }
}

class HttpRequestTest : public testing::TestWithParam<Mode> {
protected:
    void SetUp() override {
        herorescue::server::StandInServerOptions options;
        options.root = kSamples;
        server_ = std::make_unique<StandInServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        world_.AddSystem<engine::HttpPollSystem>();
    }
    std::string Url(const std::string& path) const { return server_->BaseUrl() + path; }
    void Run(HttpRequest& request) { SendAndFinish(request, GetParam(), client_, world_); }

    // The server is declared first and so destroyed last, after the client and the world that may
    // still hold connections to it.
    std::unique_ptr<StandInServer> server_;
    HttpClient client_;
    engine::World world_;
};

}  // namespace

TEST_P(HttpRequestTest, SuccessGivesBodyAsTextAndBytes) {
    for (const char* path : {kConfig, kIcon, kInterstitial}) {
        const std::string file = ReadFile(kSamples / path);
        // The query must not affect which file is served: the body is compared with the file at
        // the plain path.
        HttpRequest request(Url(path) + "?random=37.51234");
        Run(request);
        // Run can come back from an expired guard, so this stops the test before the results of an
        // unfinished request are read.
        ASSERT_TRUE(request.IsDone()) << path;
        EXPECT_EQ(request.outcome(), HttpOutcome::Success) << path;
        EXPECT_FALSE(request.IsHttpError()) << path;
        EXPECT_FALSE(request.IsNetworkError()) << path;
        EXPECT_EQ(request.ErrorText(), "") << path;
        EXPECT_EQ(request.StatusCode(), 200) << path;
        EXPECT_EQ(request.Text(), file) << path;
        ASSERT_EQ(request.Bytes().size(), file.size()) << path;
        // The file's characters are compared as unsigned bytes. Where char is signed, a byte such
        // as 0xFF would be -1 on one side and 255 on the other, and the pictures would seem to
        // differ.
        EXPECT_TRUE(std::equal(request.Bytes().begin(), request.Bytes().end(),
                               reinterpret_cast<const std::uint8_t*>(file.data())))
            << path;
    }
}

TEST_P(HttpRequestTest, StatusFromFourHundredIsAnHttpErrorWithItsStatusLine) {
    struct Case {
        const char* path;
        int forcedStatus;
        long status;
        const char* errorText;
    };
    // A forcedStatus of 0 leaves the answer to the server: 404 for an unknown file, 400 for the
    // controller called without a query. The pair 399 and 400 pins the boundary: 399 is no error
    // and has an empty error text, while 400 is one.
    const Case cases[] = {
        {"OrinAnalytics/com.unknown.app.json", 0, 404, "HTTP/1.1 404 Not Found"},
        {"CrossPromotion/GroupsController.php", 0, 400, "HTTP/1.1 400 Bad Request"},
        {kConfig, 503, 503, "HTTP/1.1 503 Service Unavailable"},
        {kConfig, 400, 400, "HTTP/1.1 400 Bad Request"},
        {kConfig, 399, 399, ""},
    };
    for (const Case& c : cases) {
        server_->SetFaults({.status = c.forcedStatus});
        HttpRequest request(Url(c.path));
        Run(request);
        const bool expectError = c.status >= 400;
        EXPECT_EQ(request.IsHttpError(), expectError) << c.path << " " << c.forcedStatus;
        EXPECT_FALSE(request.IsNetworkError()) << c.path;
        EXPECT_EQ(request.StatusCode(), c.status) << c.path;
        EXPECT_EQ(request.ErrorText(), c.errorText) << c.path;
        EXPECT_FALSE(request.Text().empty()) << "the body of an error answer is kept: " << c.path;
    }
}

// Covers failures before, during and after connecting, and URLs that are refused. Each must end as
// a network error, never as an HTTP error, with an empty body.
TEST_P(HttpRequestTest, FailedTransfersAreNetworkErrorsWithoutABody) {
    // A port nobody listens on: the port of a server that was stopped.
    std::string deadUrl;
    {
        herorescue::server::StandInServerOptions options;
        options.root = kSamples;
        StandInServer stopped(options);
        ASSERT_TRUE(stopped.Start());
        // The URL is copied out while the server still runs; the end of the block destroys it and
        // leaves the port without a listener.
        deadUrl = stopped.BaseUrl() + kConfig;
    }
    struct Case {
        const char* name;
        std::string url;
        ServerFaults faults;
        int timeout;
        std::size_t maxBody;
        const char* errorPart;
    };
    const std::size_t kNoCap = HttpRequest::kDefaultMaxBodyBytes;
    // The error parts are fragments, so they do not depend on the full wording: "onnect" matches
    // with either case of the first letter. The cap of 1000 has to appear as a number in the
    // message.
    const Case cases[] = {
        {"nobody listening", deadUrl, {}, 0, kNoCap, "onnect"},
        {"answer later than the time-out", Url(kConfig), {.delayMs = 3000}, 1, kNoCap, "timed out"},
        {"connection closed halfway", Url(kInterstitial), {.truncate = true}, 0, kNoCap, "transfer closed"},
        {"body over the cap", Url(kInterstitial), {}, 0, 1000, "exceeds the limit of 1000 bytes"},
        {"file URL", "file:///etc/hostname", {}, 0, kNoCap, "not supported"},
        {"ftp URL", "ftp://127.0.0.1:1/x", {}, 0, kNoCap, "not supported"},
        {"empty URL", "", {}, 0, kNoCap, "URL"},
    };
    for (const Case& c : cases) {
        server_->SetFaults(c.faults);
        HttpRequest request(c.url);
        request.SetTimeout(c.timeout);
        request.SetMaxBodyBytes(c.maxBody);
        Run(request);
        EXPECT_TRUE(request.IsDone()) << c.name;
        EXPECT_TRUE(request.IsNetworkError()) << c.name;
        EXPECT_FALSE(request.IsHttpError()) << c.name;
        EXPECT_NE(request.ErrorText().find(c.errorPart), std::string::npos) << c.name << ": " << request.ErrorText();
        // In the halfway and over-the-cap cases part of the body had already come in; it must be
        // dropped, so that nobody takes a fragment for the whole answer.
        EXPECT_TRUE(request.Text().empty()) << c.name;
        EXPECT_TRUE(request.Bytes().empty()) << c.name;
    }
}

TEST_P(HttpRequestTest, BodyCapIsInclusive) {
    const std::size_t size = ReadFile(kSamples / kIcon).size();
    // Tries the cap at the exact size, one below and one above. Only size - 1 is refused, so a
    // body as long as the cap still passes. The sample must not be empty, or size - 1 would wrap
    // around to a huge cap.
    for (auto [cap, accepted] : {std::pair{size, true}, std::pair{size - 1, false}, std::pair{size + 1, true}}) {
        HttpRequest request(Url(kIcon));
        request.SetMaxBodyBytes(cap);
        Run(request);
        // A body over the cap counts as a failed transfer, although the server itself answered
        // normally.
        EXPECT_EQ(request.outcome(), accepted ? HttpOutcome::Success : HttpOutcome::NetworkError) << cap;
        EXPECT_EQ(request.Text().size(), accepted ? size : 0u) << cap;
    }
}

TEST_P(HttpRequestTest, IsSentOnlyOnce) {
    HttpRequest request(Url(kConfig));
    Run(request);
    // The request is already done, so a second Send and a Start must both do nothing: no transfer
    // joins the client, the outcome stays, and the server has seen one target.
    request.Send();
    request.Start(client_);
    client_.Poll();
    EXPECT_EQ(client_.ActiveCount(), 0);
    EXPECT_EQ(request.outcome(), HttpOutcome::Success);
    EXPECT_EQ(server_->ReceivedTargets().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Net, HttpRequestTest, testing::Values(Mode::Blocking, Mode::Polled, Mode::WorldFrames),
                         [](const testing::TestParamInfo<Mode>& info) { return ModeName(info.param); });

// ---- Non-blocking requests ----------------------------------------------------------------------

class HttpRequestInBackground : public testing::Test {
protected:
    void SetUp() override {
        herorescue::server::StandInServerOptions options;
        options.root = kSamples;
        server_ = std::make_unique<StandInServer>(options);
        ASSERT_TRUE(server_->Start());
    }
    std::string Url(const std::string& path) const { return server_->BaseUrl() + path; }
    // Returns once the server has seen n requests in total. Polling is part of the wait, because
    // client_ sends nothing unless it is polled. If the guard expires it returns without an error,
    // and the checks that follow decide.
    void WaitUntilReceived(std::size_t n) const {
        for (auto deadline = HangGuard(); server_->ReceivedTargets().size() < n && BeforeDeadline(deadline);) {
            client_.Poll();
            std::this_thread::yield();
        }
    }

    // Same wait for a request started on another client, since polling client_ would not move that
    // one.
    void WaitUntilReceivedThrough(HttpClient& client, std::size_t n) const {
        for (auto deadline = HangGuard(); server_->ReceivedTargets().size() < n && BeforeDeadline(deadline);) {
            client.Poll();
            std::this_thread::yield();
        }
    }

    std::unique_ptr<StandInServer> server_;
    // Mutable because the const wait method above polls it.
    mutable HttpClient client_;
};

TEST_F(HttpRequestInBackground, StartReturnsBeforeTheAnswerAndPollFinishesIt) {
    // Paused before Start, so the answer cannot slip in before the checks for a pending request.
    server_->PauseAnswers();
    HttpRequest request(Url(kConfig));
    request.Start(client_);
    WaitUntilReceived(1);
    // The server already holds the request, so these polls give the client ample chance to finish
    // too early.
    for (int i = 0; i < 20; ++i) client_.Poll();
    EXPECT_FALSE(request.IsDone());
    EXPECT_EQ(request.outcome(), HttpOutcome::Pending);
    EXPECT_EQ(client_.ActiveCount(), 1);

    server_->ResumeAnswers();
    PollUntilDone(client_, request);
    EXPECT_EQ(request.outcome(), HttpOutcome::Success);
    EXPECT_EQ(request.Text(), ReadFile(kSamples / kConfig));
    EXPECT_EQ(client_.ActiveCount(), 0);
}

TEST_F(HttpRequestInBackground, SeveralRequestsProgressSideBySide) {
    server_->PauseAnswers();
    const char* paths[] = {kConfig, kIcon, kInterstitial};
    std::vector<HttpRequest> requests;
    for (const char* path : paths) requests.emplace_back(Url(path));
    // Started only after the vector is filled, so growing the vector does not move requests that
    // are in flight.
    for (HttpRequest& r : requests) r.Start(client_);
    // All three reach the server while none has been answered.
    WaitUntilReceived(3);
    server_->ResumeAnswers();
    // Poll's result covers all three transfers, so one loop finishes them together.
    for (auto deadline = HangGuard(); client_.Poll() > 0 && BeforeDeadline(deadline);) std::this_thread::yield();
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_TRUE(requests[i].IsDone()) << paths[i];
        EXPECT_EQ(requests[i].Text(), ReadFile(kSamples / paths[i])) << paths[i];
    }
}

TEST_F(HttpRequestInBackground, WaitBlocksUntilDone) {
    HttpRequest request(Url(kIcon));
    request.Start(client_);
    // No Poll call appears in this test: Wait has to drive the transfer by itself.
    request.Wait();
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.Text(), ReadFile(kSamples / kIcon));
}

TEST_F(HttpRequestInBackground, AbortAndDestructionCancelARequestInFlight) {
    server_->PauseAnswers();
    HttpRequest aborted(Url(kConfig));
    aborted.Start(client_);
    {
        HttpRequest dropped(Url(kIcon));
        dropped.Start(client_);
        EXPECT_EQ(client_.ActiveCount(), 2);
    }
    // Leaving the block destroyed one request, and its transfer must leave the client at once,
    // without a Poll; the other one stays.
    EXPECT_EQ(client_.ActiveCount(), 1);
    aborted.Abort();
    // Abort finishes the request on the spot, as a network error with its own text, so code
    // waiting on IsDone is released.
    EXPECT_TRUE(aborted.IsDone());
    EXPECT_TRUE(aborted.IsNetworkError());
    EXPECT_EQ(aborted.ErrorText(), "Request aborted");
    EXPECT_EQ(client_.ActiveCount(), 0);
    // Lets the held answers go before the fixture tears the server down.
    server_->ResumeAnswers();
}

TEST_F(HttpRequestInBackground, RequestOutlivingItsClientEndsAborted) {
    server_->PauseAnswers();
    HttpRequest request(Url(kConfig));
    {
        HttpClient shortLived;
        request.Start(shortLived);
        // The request must truly be in flight when the client is destroyed at the end of this
        // block.
        WaitUntilReceivedThrough(shortLived, 1);
    }
    // The client is gone, so nothing can poll the request any more; its destruction has to finish
    // the request, or a waiting caller would never see it end.
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.ErrorText(), "Request aborted");
    server_->ResumeAnswers();
}

TEST_F(HttpRequestInBackground, MovedRequestKeepsProgressing) {
    HttpRequest first(Url(kIcon));
    first.Start(client_);
    // Moved while its transfer is running. Polling must deliver the result to the new object, so
    // the link between client and request has to follow the move.
    HttpRequest moved = std::move(first);
    PollUntilDone(client_, moved);
    EXPECT_EQ(moved.Text(), ReadFile(kSamples / kIcon));
}
