// The stand-in server's analytics collector: POST OrinAnalytics/collect.
#include "tools/standin_server/StandInServer.h"

#include "engine/net/HttpRequest.h"
#include "tests/tools/standin_server/RawHttp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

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
        // What the file must grow by, which is not always the body: a missing last line break is
        // added, and a refused body adds nothing.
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
    };
    // Grows across the cases because they all share one server and one file. A refused body must
    // leave the file exactly as the earlier cases left it, so a good line kept from a bad body
    // shows up at once.
    std::string expected;
    for (const Case& c : cases) {
        rawhttp::Response r = rawhttp::Exchange(server_->port(), PostRequest(c.body));
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
        if (c.status == 200) {
            // Counted in the appended text, not in the body: "{\"id\":\"c\"}\n[1,2]" holds one
            // line break but is stored as two lines, so the answer must say 2.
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
