// The configuration download against the real stand-in server: every row of the failure
// handling (messages, their level and source, in order; the values applied; the event), the
// documents of interest, wrongly typed values, and the fresh random query of each launch.
#include <gtest/gtest.h>

#include <regex>

#include "engine/core/Log.h"
#include "game/plugins/analytics/OrinAnalyticsServerController.h"
#include "tests/game/plugins/AnalyticsWorld.h"
#include "tests/support/TestSupport.h"
#include "tools/standin_server/StandInServer.h"

// The rows name only the fields that differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

using engine::LogLevel;
using game::DomainName;
using game::OrinAnalyticsServerController;
using herorescue::server::ServerFaults;
using herorescue::server::StandInServer;
using herorescue::server::StandInServerOptions;

// The three sources a plugin line can name. They share the start "OrinLogsManager: ", by which the
// test below picks the plugin layer's lines out of the captured log.
const std::string C = "OrinLogsManager: OrinAnalyticsServerController: ";
const std::string M = "OrinLogsManager: OrinAnalyticsManager: ";
const std::string G = "OrinLogsManager: GameObject: ";
// A launch that ends with analytics off is expected to close with this line twice.
const std::string kDisabled = M + "Analytics are disabled From Server";
const std::string kEnabled = M + "Analytics are enabled From Server Side";
// Expected only where analytics are on and the Flurry id is empty; rows with analytics off have an
// empty id too, but no such line.
const std::string kFlurryEmpty = M + "Flurry Id empty";

// The served and the packaged document differ only in their ids, so the ids applied after a launch
// tell which of the two was used.
const std::string kServed =
    R"({"AnalyticsEnabled": true, "DebugMode": false, "AnalyticsIDs": {"FlurryID": "SRV", "OneSignalID": "SRV1"}})";
const std::string kPackaged =
    R"({"AnalyticsEnabled": true, "DebugMode": false, "AnalyticsIDs": {"FlurryID": "PKG", "OneSignalID": "PKG1"}})";

// One expected log line; `prefix` lines match any line that starts with the text (and ends
// with `ending`).
struct Line {
    LogLevel level;
    std::string text;
    bool prefix = false;
    // Read only when `prefix` is set. Left empty it accepts every line, since any text ends with
    // the empty string.
    std::string ending;
};
Line Info(std::string text) { return {LogLevel::Info, std::move(text)}; }
Line Error(std::string text) { return {LogLevel::Error, std::move(text)}; }
Line ErrorStartingWith(std::string text) { return {LogLevel::Error, std::move(text), true}; }
// For a line whose middle changes from run to run, such as a URL with the server's port and the
// random query.
Line ErrorBetween(std::string start, std::string ending) {
    return {LogLevel::Error, std::move(start), true, std::move(ending)};
}

// Serving and Refusing both use DOMAIN_1; for Refusing the server is stopped before the launch.
// NoneConfigured selects NONE and Domain5 selects DOMAIN_5, and in both cases no request may reach
// the running server.
enum class Server { Serving, Refusing, NoneConfigured, Domain5 };

// The defaults describe a healthy server and a present packaged copy, but a launch that leaves
// analytics off with empty ids. A row that expects analytics on therefore has to say so, together
// with its ids and its event. Designated initializers must follow the order of these fields.
struct Row {
    const char* name;
    Server server = Server::Serving;
    // An empty string is not the same as nothing: it serves a file with an empty body, which
    // arrives as a successful download.
    std::optional<std::string> document = kServed;  // the server's file; nothing: none (404)
    ServerFaults faults{};
    // Present by default, so a row that must not fall back would show the PKG ids if the launch
    // used this copy after all.
    std::optional<std::string> packaged = kPackaged;  // the packaged copy; nothing: missing
    // The full list in order: an extra, missing or swapped line fails the row.
    std::vector<Line> lines;                          // the plugin layer's lines through the launch
    bool enabled = false;
    bool debug = false;
    std::string flurry, oneSignal;
    int raised = 0;  // times the enabled event reached a subscriber
};

// The rows fall into three groups. When the download itself fails (refused, 404, 500, too slow,
// cut short, too large), the packaged copy is read instead, and only the two status failures add
// the "not Found On Server" line. When a body arrives but is not a JSON object, or has no true
// boolean as its switch, analytics stay off and the packaged copy is not consulted. Without a
// server to ask, the packaged copy is not consulted either. Wrongly typed ids or debug flags count
// as absent but leave analytics on.
std::vector<Row> Rows() {
    // 2 MiB of spaces. Trailing white space is valid JSON, so the oversized document would parse
    // and switch analytics on; its size alone is what makes that row fall back.
    const std::string big(2 * 1024 * 1024, ' ');
    return {
        {.name = "NoServerConfigured", .server = Server::NoneConfigured,
         .lines = {Error(C + "Dear Developer Select Domain Name"), Info(kDisabled), Info(kDisabled)}},
        {.name = "Domain5HasNoServer", .server = Server::Domain5,
         .lines = {Error(C + "Dear Developer Select Domain Name"), Info(kDisabled), Info(kDisabled)}},
        {.name = "Served", .lines = {Info(G + "AllJsonData: " + kServed), Info(kEnabled)},
         .enabled = true, .flurry = "SRV", .oneSignal = "SRV1", .raised = 1},
        {.name = "RefusedConnection", .server = Server::Refusing,
         .lines = {ErrorStartingWith(C), Info(M + "jsonString: " + kPackaged), Info(kEnabled)},
         .enabled = true, .flurry = "PKG", .oneSignal = "PKG1", .raised = 1},
        {.name = "NotFound", .document = std::nullopt,
         .lines = {ErrorStartingWith(G + "HTTP/1.1 404"), Error(C + "Package Name: com.example.game.json not Found On Server"),
                   Info(M + "jsonString: " + kPackaged), Info(kEnabled)},
         .enabled = true, .flurry = "PKG", .oneSignal = "PKG1", .raised = 1},
        {.name = "ServerError", .faults = {.status = 500},
         .lines = {ErrorStartingWith(G + "HTTP/1.1 500"), Error(C + "Package Name: com.example.game.json not Found On Server"),
                   Info(M + "jsonString: " + kPackaged), Info(kEnabled)},
         .enabled = true, .flurry = "PKG", .oneSignal = "PKG1", .raised = 1},
        {.name = "StallPastTheTimeOut", .faults = {.delayMs = 4000},
         .lines = {ErrorStartingWith(C), Info(M + "jsonString: " + kPackaged), Info(kEnabled)},
         .enabled = true, .flurry = "PKG", .oneSignal = "PKG1", .raised = 1},
        {.name = "TruncatedBody", .faults = {.truncate = true},
         .lines = {ErrorStartingWith(C), Info(M + "jsonString: " + kPackaged), Info(kEnabled)},
         .enabled = true, .flurry = "PKG", .oneSignal = "PKG1", .raised = 1},
        {.name = "OversizedBody", .document = "{\"AnalyticsEnabled\": true}" + big,
         .lines = {ErrorStartingWith(C), Info(M + "jsonString: " + kPackaged), Info(kEnabled)},
         .enabled = true, .flurry = "PKG", .oneSignal = "PKG1", .raised = 1},
        {.name = "BodyNotJsonLeavesAnalyticsOffWithoutTheFallback", .document = "<html>not json</html>",
         .lines = {Info(G + "AllJsonData: <html>not json</html>"), Error(G + "Error in json response format"), Info(kDisabled),
                   Info(kDisabled)}},
        {.name = "EmptyBody", .document = "",
         .lines = {Info(G + "AllJsonData: "), Error(G + "Error in json response format"), Info(kDisabled), Info(kDisabled)}},
        {.name = "EmptyDocument", .document = "{}",
         .lines = {Info(G + "AllJsonData: {}"), Info(M + "Analytics are Disabled From Server Side"), Info(kDisabled),
                   Info(kDisabled)}},
        {.name = "JsonThatIsNotAnObject", .document = "[true]",
         .lines = {Info(G + "AllJsonData: [true]"),
                   ErrorBetween(C + "the configuration from http://127.0.0.1:",
                                " is a JSON array, not an object; analytics stay disabled"),
                   Info(M + "Analytics are Disabled From Server Side"), Info(kDisabled), Info(kDisabled)}},
        {.name = "BodyCannotSplitItsLineNorForgeOne",
         .document = "{\"AnalyticsEnabled\": false}\r\n[error] OrinLogsManager: forged\\x41",
         .lines = {Info(G + R"(AllJsonData: {"AnalyticsEnabled": false}\x0D\x0A[error] OrinLogsManager: forged\x5Cx41)"),
                   Error(G + "Error in json response format"), Info(kDisabled), Info(kDisabled)}},
        {.name = "DocumentOverSeveralLinesIsOneLine", .document = "{\n  \"AnalyticsEnabled\": false\n}\n",
         .lines = {Info(G + R"(AllJsonData: {\x0A  "AnalyticsEnabled": false\x0A}\x0A)"),
                   Info(M + "Analytics are Disabled From Server Side"), Info(kDisabled), Info(kDisabled)}},
        {.name = "SwitchOnly", .document = R"({"AnalyticsEnabled": true})",
         .lines = {Info(G + R"(AllJsonData: {"AnalyticsEnabled": true})"), Info(kEnabled),
                   Error(C + "Error in json response format"), Info(kFlurryEmpty)},
         .enabled = true, .raised = 1},
        {.name = "DebugModeWithEmptyIds", .document = R"({"AnalyticsEnabled": true, "DebugMode": true, "AnalyticsIDs": {}})",
         .lines = {Info(G + R"(AllJsonData: {"AnalyticsEnabled": true, "DebugMode": true, "AnalyticsIDs": {}})"),
                   Info(kEnabled), Info(kFlurryEmpty), Info(M + "OrinAnalytics EVENT: GameLaunch_com.example.game"),
                   Info(M + "OrinAnalytics EVENT: VersionNo_1.0.3")},
         .enabled = true, .debug = true, .raised = 1},
        {.name = "SwitchAsTextCountsAsAbsent", .document = R"({"AnalyticsEnabled": "yes", "DebugMode": true})",
         .lines = {Info(G + R"(AllJsonData: {"AnalyticsEnabled": "yes", "DebugMode": true})"),
                   Info(M + "Analytics are Disabled From Server Side"), Info(kDisabled), Info(kDisabled)}},
        {.name = "IdsAsListAndDebugAsTextCountAsAbsent",
         .document = R"({"AnalyticsEnabled": true, "DebugMode": "true", "AnalyticsIDs": []})",
         .lines = {Info(G + R"(AllJsonData: {"AnalyticsEnabled": true, "DebugMode": "true", "AnalyticsIDs": []})"),
                   Info(kEnabled), Error(C + "Error in json response format"), Info(kFlurryEmpty)},
         .enabled = true, .raised = 1},
        {.name = "IdOfAnotherTypeIsEmpty",
         .document = R"({"AnalyticsEnabled": true, "AnalyticsIDs": {"FlurryID": 7, "OneSignalID": "x"}})",
         .lines = {Info(G + R"(AllJsonData: {"AnalyticsEnabled": true, "AnalyticsIDs": {"FlurryID": 7, "OneSignalID": "x"}})"),
                   Info(kEnabled), Info(kFlurryEmpty)},
         .enabled = true, .oneSignal = "x", .raised = 1},
        {.name = "PackagedCopyMissing", .document = std::nullopt, .packaged = std::nullopt,
         .lines = {ErrorStartingWith(G + "HTTP/1.1 404"), Error(C + "Package Name: com.example.game.json not Found On Server"),
                   Error(M + "ReadJsonAdsDataFromFile() Analytics Json Data Not Found"), Info(kDisabled), Info(kDisabled)}},
        {.name = "PackagedCopyNotJson", .document = std::nullopt, .packaged = "oops {",
         .lines = {ErrorStartingWith(G + "HTTP/1.1 404"), Error(C + "Package Name: com.example.game.json not Found On Server"),
                   Info(M + "jsonString: oops {"),
                   Error(C + "the packaged copy AnalyticsData is not JSON; analytics stay disabled"), Info(kDisabled),
                   Info(kDisabled)}},
        {.name = "PackagedCopyThatIsNotAnObject", .document = std::nullopt, .packaged = "\"on\"\n",
         .lines = {ErrorStartingWith(G + "HTTP/1.1 404"), Error(C + "Package Name: com.example.game.json not Found On Server"),
                   Info(M + "jsonString: \"on\"\\x0A"),
                   Error(C + "the packaged copy AnalyticsData is a JSON string, not an object; analytics stay disabled"),
                   Info(M + "Analytics are Disabled From Server Side"), Info(kDisabled), Info(kDisabled)}},
    };
}

class RemoteConfig : public testing::TestWithParam<Row> {};

// Each row sets up the server's file and the packaged copy in separate folders, launches one
// world, and then compares the log, the applied values, the event count, the accepted launch
// events and the requests the server saw.
TEST_P(RemoteConfig, FailureHandlingRowByRow) {
    const Row& row = GetParam();
    hrtest::TempDir serverRoot, resources;
    std::filesystem::create_directories(serverRoot.path() / "OrinAnalytics");
    // With no file written, the server answers 404.
    if (row.document) hrtest::WriteFile(serverRoot / "OrinAnalytics/com.example.game.json", *row.document);
    if (row.packaged) hrtest::WriteFile(resources / "AnalyticsData.json", *row.packaged);

    StandInServerOptions options;
    options.root = serverRoot.path();
    options.faults = row.faults;
    StandInServer server(options);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    const std::string baseURL = server.BaseUrl();
    // The server was started first so that the URL names a real port, now closed; the URL is read
    // before the stop.
    if (row.server == Server::Refusing) server.Stop();

    hrtest::AnalyticsWorld a;
    // Build copies this value into the manager, so it has to be set before that call. The stall
    // row delays its answer by 4000 ms.
    a.timeoutSeconds = 1;  // the stall row waits past it; the game keeps 10 s
    const DomainName domain = row.server == Server::NoneConfigured ? DomainName::NONE
                              : row.server == Server::Domain5      ? DomainName::DOMAIN_5
                                                                   : DomainName::DOMAIN_1;
    a.Build(domain, baseURL, resources.path());
    int raised = 0;
    // The callback list belongs to the class and not to this world, and the lambda refers to a
    // local variable. It is therefore removed right after the launch, before any assertion can
    // leave the test early.
    const int subscription = OrinAnalyticsServerController::add_onPopulateOrinAdsParmsCallback([&] { ++raised; });

    // Capture starts after Build, so the rows list only what the launch itself logs.
    engine::ScopedLogCapture log;
    a.Launch();
    OrinAnalyticsServerController::remove_onPopulateOrinAdsParmsCallback(subscription);

    std::vector<engine::ScopedLogCapture::Line> got;
    for (const auto& line : log.lines())
        if (line.text.rfind("OrinLogsManager: ", 0) == 0 || line.text.find("Firebase") != std::string::npos)
            got.push_back(line);
    // The shortened log, added to each failure message below so that a mismatch can be read in
    // context.
    std::string all;
    for (const auto& line : got) all += (line.level == LogLevel::Error ? "E " : "I ") + line.text.substr(0, 200) + "\n";
    // Stops the test on a different count, since the loop below uses one index for both lists.
    ASSERT_EQ(got.size(), row.lines.size()) << all;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].level, row.lines[i].level) << i << "\n" << all;
        if (row.lines[i].prefix) {
            EXPECT_EQ(got[i].text.rfind(row.lines[i].text, 0), 0u) << i << "\n" << all;
            EXPECT_TRUE(got[i].text.ends_with(row.lines[i].ending)) << i << "\n" << all;
        } else
            EXPECT_EQ(got[i].text, row.lines[i].text) << i << "\n" << all;
    }
    // A network failure's line carries the request's own error text.
    if (!row.lines.empty() && row.lines[0].prefix && row.lines[0].text == C) {
        // The prefix match alone would also accept a line that ends right after its source. This
        // applies to the refused, stalled, truncated and oversized rows, whose first expected text
        // is exactly C.
        EXPECT_GT(got[0].text.size(), C.size());
    }

    EXPECT_EQ(a.manager->_AnalyticsEnabled, row.enabled);
    EXPECT_EQ(a.manager->_DebugMode, row.debug);
    // The ids object must exist even when analytics stay off, and the next lines dereference it.
    ASSERT_TRUE(a.manager->_adAnalyticsIDS);
    EXPECT_EQ(a.manager->_adAnalyticsIDS->_FlurryID, row.flurry);
    EXPECT_EQ(a.manager->_adAnalyticsIDS->_OneSignalID, row.oneSignal);
    EXPECT_EQ(raised, row.raised);
    // The service is ready at once in this world: the launch events are accepted exactly when
    // analytics are enabled.
    EXPECT_EQ(a.service->Count("GameLaunch_com.example.game"), row.enabled ? 1 : 0);
    EXPECT_EQ(a.service->Count("VersionNo_1.0.3"), row.enabled ? 1 : 0);

    const auto targets = server.ReceivedTargets();
    if (row.server == Server::Serving) {
        // One request per launch, with no second try, also for the rows in which the server
        // answers with an error, stalls or cuts the body short.
        ASSERT_EQ(targets.size(), 1u);
        // The file is named after the application identifier. The random number has no sign and
        // may carry an exponent, as in 7.1E-05.
        EXPECT_TRUE(std::regex_match(targets[0], std::regex(R"(/OrinAnalytics/com\.example\.game\.json\?random=[0-9.]+(E[-+][0-9]+)?)")))
            << targets[0];
    } else {
        // Either the server had stopped before the launch, or the chosen domain had no URL to ask.
        EXPECT_TRUE(targets.empty());
    }
}

// The row's name becomes part of the test's name, so it must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, RemoteConfig, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(RemoteConfigRequest, EachLaunchAsksWithAFreshRandomQueryAndTheTenSecondTimeOut) {
    hrtest::TempDir root;
    hrtest::WriteFile(root / "OrinAnalytics/com.example.game.json", kServed);
    StandInServerOptions options;
    options.root = root.path();
    StandInServer server(options);
    ASSERT_TRUE(server.Start());
    std::vector<std::string> urls;
    for (int launch = 0; launch < 3; ++launch) {
        hrtest::AnalyticsWorld a;
        // A different fixed seed for each launch keeps the three queries repeatable yet distinct.
        // It must be set before Launch, which draws the number.
        a.world.random().Seed(100 + launch);
        // The server's folder also stands as the resources folder. It holds no AnalyticsData.json,
        // and none is needed because these downloads succeed.
        a.Build(DomainName::DOMAIN_1, server.BaseUrl(), root.path());
        EXPECT_EQ(a.manager->requestTimeoutSeconds, 10);
        a.Launch();
        // The controller is shared between worlds and gives only its last URL, so it is read
        // before the next launch.
        urls.push_back(OrinAnalyticsServerController::Instance().lastRequestURL());
    }
    const std::string stem = server.BaseUrl() + "OrinAnalytics/com.example.game.json?random=";
    for (const auto& url : urls) {
        ASSERT_EQ(url.rfind(stem, 0), 0u) << url;
        const double r = std::stod(url.substr(stem.size()));
        EXPECT_GE(r, 0);
        EXPECT_LE(r, 100);
        // The longest form has 7 digits, a point and a four-character exponent, as in
        // 1.234567E-05, which makes 12.
        EXPECT_LE(url.size() - stem.size(), 12u) << "single precision: at most 7 significant digits: " << url;
    }
    EXPECT_NE(urls[0], urls[1]);
    EXPECT_NE(urls[1], urls[2]);
    // Checked before the direct request below, which goes to the same server and would raise the
    // count.
    EXPECT_EQ(server.ReceivedTargets().size(), 3u);

    hrtest::AnalyticsWorld a;
    // Built but not launched: with no frame run, the manager has not started its own download, and
    // GetAdsJson is tried alone.
    a.Build(DomainName::DOMAIN_1, server.BaseUrl(), root.path());
    engine::HttpRequest request(server.BaseUrl() + "OrinAnalytics/com.example.game.json");
    a.manager->GetAdsJson(request);
    // The request was created without a time limit, so the 10 s come from the manager's setting,
    // applied inside GetAdsJson.
    EXPECT_EQ(request.timeout(), 10);
    // No frame runs after the call, so the request has to be complete by the time GetAdsJson
    // returns.
    EXPECT_TRUE(request.IsDone());
    EXPECT_EQ(request.Text(), kServed);
}

}  // namespace
