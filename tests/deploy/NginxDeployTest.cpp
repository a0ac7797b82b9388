// deploy/nginx.conf on Debian's nginx, beside the stand-in server: the requests the configuration
// and cross-promotion clients make get the same answers from both; the collector is passed on; the
// game's own configuration download applies what nginx serves.
#include "engine/core/Log.h"
#include "engine/net/HttpRequest.h"
#include "game/plugins/analytics/OrinAnalyticsServerController.h"
#include "tests/game/plugins/AnalyticsWorld.h"
#include "tools/standin_server/StandInServer.h"
#include "tests/tools/standin_server/RawHttp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <set>

extern char** environ;

namespace fs = std::filesystem;
using herorescue::server::StandInServer;

namespace {

const fs::path kContent = fs::path(HR_SOURCE_DIR) / "assets/server";

// Gives the first candidate that exists and may be executed, or an empty string, on which the
// fixture skips its tests. Full paths are needed because the result goes to posix_spawn, which
// does not search PATH.
std::string FindNginx() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return "";
}

// Runs a program to its end; its exit status, or -1.
int RunProgram(const std::vector<std::string>& args, const fs::path& stderrFile = "/dev/null") {
    // File actions are carried out in the child before the program starts, so the test's own
    // output streams stay untouched.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn wants writable char pointers, and args is const. The pointers in argv point into
    // this copy, so it must stay alive and unchanged until the spawn returns.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (auto& a : copy) argv.push_back(a.data());
    // The argument array has no length of its own; the null pointer marks its end.
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number when it fails, and there is no child then. Going on
    // could hand waitpid a pid of -1, which waits for any child of the test, such as a running
    // nginx.
    if (rc != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status, so it gives -1 and cannot be mistaken for a
    // status of 0, 1 or 2 that a test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Workers of an nginx started by root would otherwise run as nobody, who cannot read the prefix.
std::string CurrentUser() {
    // Looks up the effective user, whose rights the files made by this process carry. An id
    // without a passwd entry falls back to nobody.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : "nobody";
}

// Binding with sin_port left at 0 makes the kernel choose a port, and getsockname reads which one.
// The socket is closed again so that nginx can bind the number, which means the port is only known
// to have been free at that moment.
int FreePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    // The port is stored in network byte order. Without the conversion a little-endian machine
    // would read 8080 (0x1F90) as 36895 (0x901F).
    return ntohs(addr.sin_port);
}

// Replaces the one line of the configuration that holds `marker`; a test failure if there is not
// exactly one.
void ReplaceLine(std::string& conf, const std::string& marker, const std::string& line) {
    const std::size_t at = conf.find(marker);
    // A failed ASSERT returns from this helper only: conf stays as it was and the caller carries
    // on, with the test already marked as failed.
    ASSERT_NE(at, std::string::npos) << marker;
    ASSERT_EQ(conf.find(marker, at + 1), std::string::npos) << marker;
    // When the marker is on the first line, rfind gives npos, and adding 1 wraps it to 0, the
    // start of the text. In "a;\nlisten 80; # m\n" the newline before the marker is at 2, so the
    // line starts at 3.
    const std::size_t start = conf.rfind('\n', at) + 1;
    // The newline itself is not replaced, so the following line stays separate. On a last line
    // without a newline the count becomes very large and replace stops at the end of the text.
    conf.replace(start, conf.find('\n', at) - start, line);
}

// nginx in the foreground from a prefix in a temporary folder, serving a copy of the content.
class NginxDeploy : public testing::Test {
protected:
    // A skip or a failed ASSERT in here keeps the test body from running, but TearDown still runs;
    // it copes because pid_ stays -1 until nginx has been spawned.
    void SetUp() override {
        nginx_ = FindNginx();
        if (nginx_.empty()) GTEST_SKIP() << "nginx is not installed (looked for /usr/sbin/nginx): deploy test skipped";

        herorescue::server::StandInServerOptions options;
        options.root = kContent;
        options.collectFile = prefix_ / "collected.ndjson";
        standIn_ = std::make_unique<StandInServer>(options);
        ASSERT_TRUE(standIn_->Start());

        fs::copy(kContent, prefix_ / "content", fs::copy_options::recursive);
        // These must exist before the launch: nginx does not create the folder of its log files,
        // and StartNginx opens logs/stderr.log for the child without creating its parent.
        for (const char* dir : {"logs", "temp"}) fs::create_directories(prefix_ / dir);
        // Writes the reply for each package as a file of its own, from the copied mapping. It has
        // to finish with status 0 before nginx is started and asked for those replies.
        ASSERT_EQ(RunProgram({HR_ANSWERS_BINARY, "--mapping", (prefix_ / "content/CrossPromotion/groups.json").string(), "--out",
                       (prefix_ / "answers").string()}),
                  0);
        // A port picked by the system can be taken by someone else before nginx binds it: try a few.
        for (int attempt = 0; attempt < 5 && !StartNginx(); ++attempt) {
        }
        // After five failed attempts pid_ is still -1, and nginx's error log becomes the failure
        // message.
        ASSERT_GT(pid_, 0) << hrtest::ReadFile(prefix_ / "logs/error.log");
    }
    void TearDown() override {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // One launch attempt. On true, pid_ is a running nginx that has answered a request on port_;
    // on false, pid_ is -1 and no child is left, so SetUp can simply call it again. Each attempt
    // takes a new port and starts from the source configuration, because the markers are gone from
    // an edited one.
    bool StartNginx() {
        port_ = FreePort();
        std::string conf = hrtest::ReadFile(fs::path(HR_SOURCE_DIR) / "deploy/nginx.conf");
        ReplaceLine(conf, "# site: the address to listen on", "        listen 127.0.0.1:" + std::to_string(port_) + ";");
        ReplaceLine(conf, "# site: the analytics ingest service",
                    "        server 127.0.0.1:" + std::to_string(standIn_->port()) + ";");
        hrtest::WriteFile(prefix_ / "nginx.conf", conf);
        // The prefix given by -p is where nginx resolves relative paths, and -e names the error
        // log to use even before the configuration is read. With "daemon off" nginx stays the
        // process that was spawned; otherwise that process would fork and exit, and pid_ would no
        // longer lead to the server.
        std::vector<std::string> args{nginx_, "-p", prefix_.path().string() + "/", "-c", (prefix_ / "nginx.conf").string(),
                                      "-e", (prefix_ / "logs/error.log").string(), "-g", "daemon off; user " + CurrentUser() + ";"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Opened for appending, so the messages of an earlier failed attempt are kept.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (prefix_ / "logs/stderr.log").c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int rc = posix_spawn(&pid_, nginx_.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            // The value is not specified after a failed spawn, and both SetUp and TearDown take a
            // positive pid_ to mean a running child.
            pid_ = -1;
            return false;
        }
        bool exited = false;
        // Polls until nginx answers or dies. With WNOHANG waitpid returns 0 at once while the
        // child runs and its pid once it has ended, so an early exit, say because the port was
        // taken, ends the wait without using up the time limit.
        const bool up = hrtest::SpinUntil([&] {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) exited = true;
            return exited || rawhttp::Get(port_, "/OrinAnalytics/com.orin.herorescue.json").received;
        });
        // A child seen to exit has already been reaped, and its number may be given to another
        // process, so only one that is still running is killed and waited for.
        if (!up || exited) {
            if (!exited) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
            pid_ = -1;
            return false;
        }
        return true;
    }

    // Ends in a slash, so the targets appended to it must not begin with one.
    std::string NginxUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // Declared first and therefore destroyed last, after standIn_, whose collect file lies in this
    // folder.
    hrtest::TempDir prefix_{"hr-nginx"};
    std::string nginx_;
    std::unique_ptr<StandInServer> standIn_;
    // -1 stands for no child. It must never reach kill, where -1 means every process the user may
    // signal, hence the checks for a positive value.
    pid_t pid_ = -1;
    int port_ = 0;
};

// Every request target the configuration and cross-promotion clients make, for the sample
// content: the configuration document, the two controller queries for each package of the
// mapping (and one it does not list, and none at all), the apps document and the three pictures
// of every app of every group.
std::vector<std::string> ClientTargets() {
    // Fourteen fixed targets, mostly odd ones: a missing, empty or wrongly named parameter, a path
    // with "..", and escapes. "%2E" decodes to a dot, so that identifier would name a listed
    // package if it were decoded before being checked.
    std::vector<std::string> targets{"OrinAnalytics/com.orin.herorescue.json?random=37.51234",
                                     "OrinAnalytics/com.unknown.app.json?random=1.5",
                                     "CrossPromotion/MoreApps.json?random=12.25",
                                     "CrossPromotion/GroupsController.php",
                                     "CrossPromotion/EnableController.php?other=1",
                                     "CrossPromotion/GroupsController.php?unique_identifier=",
                                     "CrossPromotion/GroupsController.php?unique_identifier=../groups.json",
                                     // Identifiers that are not plain names as sent, though one decodes to a listed package.
                                     "CrossPromotion/GroupsController.php?unique_identifier=com.orin%2Eherorescue",
                                     "CrossPromotion/EnableController.php?unique_identifier=com.orin.herorescue%20",
                                     "CrossPromotion/GroupsController.php?unique_identifier=com.orin.herorescue+",
                                     // The server's own files, which neither serves.
                                     "CrossPromotion/groups.json", "README.md", "README%2Emd", "CrossPromotion/.hidden"};
    auto mapping = nlohmann::json::parse(hrtest::ReadFile(kContent / "CrossPromotion/groups.json"));
    // Starts with a package the mapping does not list, so both controllers are also asked about an
    // unknown name that is well formed.
    std::vector<std::string> packages{"com.unknown.app"};
    for (const auto& [package, entry] : mapping.items()) packages.push_back(package);
    for (const std::string& p : packages) {
        targets.push_back("CrossPromotion/GroupsController.php?unique_identifier=" + p);
        targets.push_back("CrossPromotion/EnableController.php?unique_identifier=" + p);
    }
    // A set, because an app may appear in more than one group; its pictures are then asked for
    // once.
    std::set<std::string> apps;
    const auto groups = nlohmann::json::parse(hrtest::ReadFile(kContent / "CrossPromotion/MoreApps.json"));
    for (const auto& [group, list] : groups.items())
        for (const auto& app : list) apps.insert(app.get<std::string>());
    for (const std::string& q : apps) {
        targets.push_back("CrossPromotion/Icons/" + q + ".png?random=50.125");
        targets.push_back("CrossPromotion/Interstitials/" + q + ".jpg?random=3.75");
        targets.push_back("CrossPromotion/Banner/" + q + ".jpg?random=99.5");
    }
    return targets;
}

}  // namespace

TEST_F(NginxDeploy, AnswersTheClientsRequestsAsTheStandInDoes) {
    const auto targets = ClientTargets();
    // Sixteen targets are there whatever the content holds: the fourteen fixed ones and two for
    // the unlisted package. More than 20 shows that the sample files added at least five, so the
    // loop does not pass on the fixed ones alone.
    ASSERT_GT(targets.size(), 20u);
    for (const std::string& target : targets) {
        // Both go through the game's own HTTP client, so the outcome it reports can be compared as
        // well as the status.
        engine::HttpRequest fromStandIn(standIn_->BaseUrl() + target), fromNginx(NginxUrl() + target);
        fromStandIn.Send();
        fromNginx.Send();
        EXPECT_EQ(fromNginx.StatusCode(), fromStandIn.StatusCode()) << target;
        EXPECT_EQ(fromNginx.outcome(), fromStandIn.outcome()) << target;
        // Error pages may be worded differently; answers the game reads are the same bytes.
        if (fromStandIn.StatusCode() < 400) {
            // Compared inside EXPECT_TRUE so that a mismatch prints two sizes instead of two whole
            // pictures.
            EXPECT_TRUE(fromNginx.Text() == fromStandIn.Text())
                << target << ": " << fromNginx.Text().size() << " bytes from nginx, " << fromStandIn.Text().size()
                << " from the stand-in";
        }
        // The same target is fetched again with the raw client, whose responses give access to the
        // headers.
        const rawhttp::Response standInHead = rawhttp::Get(standIn_->port(), "/" + target);
        const rawhttp::Response nginxHead = rawhttp::Get(port_, "/" + target);
        if (standInHead.status < 400) {
            EXPECT_EQ(nginxHead.header("content-type"), standInHead.header("content-type")) << target;
        }
    }
}

TEST_F(NginxDeploy, CachesOnlyWhatMayBeCached) {
    struct Case {
        const char* target;
        const char* cacheControl;
    };
    // Ages are in seconds. Documents and controller answers may be kept for a minute, so changes
    // to them show soon; pictures for 604800, which is 7 * 24 * 3600, a week.
    const Case cases[] = {
        {"/OrinAnalytics/com.orin.herorescue.json?random=1", "public, max-age=60"},
        {"/CrossPromotion/MoreApps.json?random=1", "public, max-age=60"},
        {"/CrossPromotion/GroupsController.php?unique_identifier=com.orin.herorescue", "public, max-age=60"},
        {"/CrossPromotion/EnableController.php?unique_identifier=com.orin.herorescue", "public, max-age=60"},
        {"/CrossPromotion/Icons/com.orin.citytaxi.png?random=1", "public, max-age=604800"},
        {"/CrossPromotion/Banner/com.orin.citytaxi.jpg?random=1", "public, max-age=604800"},
    };
    for (const Case& c : cases) EXPECT_EQ(rawhttp::Get(port_, c.target).header("cache-control"), c.cacheControl) << c.target;
    // The server's own files are not served.
    for (const char* target : {"/CrossPromotion/groups.json", "/README.md"}) EXPECT_EQ(rawhttp::Get(port_, target).status, 404) << target;
}

TEST_F(NginxDeploy, PassesAnalyticsBatchesToTheIngestService) {
    const std::string url = NginxUrl() + "OrinAnalytics/collect";
    // Two JSON objects, each on a line ended by a newline, which is why the service must report
    // two accepted.
    const std::string batch = "{\"id\":\"1\",\"event\":{\"name\":\"GameLaunch\"}}\n{\"id\":\"2\",\"event\":{}}\n";
    engine::HttpRequest post = engine::HttpRequest::Post(url, batch, "application/x-ndjson");
    post.SetTimeout(10);
    post.Send();
    EXPECT_EQ(post.StatusCode(), 200) << post.ErrorText();
    EXPECT_EQ(post.Text(), "{\"accepted\":2}\n");
    // The stored file equals the posted body byte for byte, so nothing on the way through nginx
    // rewrote it.
    EXPECT_EQ(hrtest::ReadFile(prefix_ / "collected.ndjson"), batch);

    engine::HttpRequest bad = engine::HttpRequest::Post(url, "not json\n", "application/x-ndjson");
    bad.Send();
    EXPECT_EQ(bad.StatusCode(), 400);
    engine::HttpRequest get(url);
    get.Send();
    EXPECT_EQ(get.StatusCode(), 405);
    // This request is the GET refused just above with 405, so the header has to be present on
    // error answers too.
    EXPECT_EQ(rawhttp::Get(port_, "/OrinAnalytics/collect").header("cache-control"), "no-store");

    // The ingest service down: nginx says so with a 5xx, which the game sends again later.
    standIn_->Stop();
    engine::HttpRequest down = engine::HttpRequest::Post(url, batch, "application/x-ndjson");
    down.SetTimeout(10);
    down.Send();
    // 502 is the status for a gateway that gets no valid answer from the server behind it.
    EXPECT_EQ(down.StatusCode(), 502);
    // Still exactly the first batch: neither the malformed post nor the one sent after the stop
    // added anything.
    EXPECT_EQ(hrtest::ReadFile(prefix_ / "collected.ndjson"), batch);
}

// The game's configuration download (the analytics manager's first frame) against nginx: the
// sample package's document is applied as served, under the "?random=" query the game adds; a
// package nginx has no document for is a 404, and the packaged copy takes its place.
TEST_F(NginxDeploy, TheGamesConfigurationDownloadAppliesWhatNginxServes) {
    using engine::LogLevel;
    const std::string C = "OrinLogsManager: OrinAnalyticsServerController: ";
    const std::string M = "OrinLogsManager: OrinAnalyticsManager: ";
    const std::string G = "OrinLogsManager: GameObject: ";
    const std::string served = hrtest::ReadFile(prefix_ / "content/OrinAnalytics/com.orin.herorescue.json");
    const std::string packaged =
        R"({"AnalyticsEnabled": true, "DebugMode": false, "AnalyticsIDs": {"FlurryID": "PKG", "OneSignalID": "PKG1"}})";
    const auto servedIds = nlohmann::json::parse(served).at("AnalyticsIDs");
    // The sample id must differ from the packaged one, or the checks on the applied ids could not
    // tell which document was used.
    ASSERT_NE(servedIds.at("FlurryID").get<std::string>(), "PKG");
    hrtest::TempDir resources;
    hrtest::WriteFile(resources / "AnalyticsData.json", packaged);

    struct Case {
        std::string identifier;
        int status;  // nginx's answer, as its access log has it
        std::vector<std::pair<LogLevel, std::string>> lines;  // a line ending in '*' matches by its start
        std::string flurry, oneSignal;
    };
    // The first package is answered by nginx and needs no fallback. The second gets a 404, logs
    // two errors and then the packaged text, and ends with the packaged ids. Lines are listed in
    // the order they must be logged.
    const Case cases[] = {
        {"com.orin.herorescue", 200,
         {{LogLevel::Info, G + "AllJsonData: " + engine::PrintableText(served)},
          {LogLevel::Info, M + "Analytics are enabled From Server Side"}},
         servedIds.at("FlurryID").get<std::string>(), servedIds.at("OneSignalID").get<std::string>()},
        {"com.unknown.app", 404,
         {{LogLevel::Error, G + "HTTP/1.1 404*"},
          {LogLevel::Error, C + "Package Name: com.unknown.app.json not Found On Server"},
          {LogLevel::Info, M + "jsonString: " + packaged},
          {LogLevel::Info, M + "Analytics are enabled From Server Side"}},
         "PKG", "PKG1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        hrtest::AnalyticsWorld a;
        a.world.application().identifier = c.identifier;
        a.Build(game::DomainName::DOMAIN_1, NginxUrl(), resources.path());
        int raised = 0;
        // The callback list is static and outlives this pass of the loop, while the lambda refers
        // to the local counter. It is therefore removed right after the launch.
        const int subscription = game::OrinAnalyticsServerController::add_onPopulateOrinAdsParmsCallback([&] { ++raised; });
        // Capture begins after the world is built, so only what the launch logs is compared.
        engine::ScopedLogCapture log;
        a.Launch();
        game::OrinAnalyticsServerController::remove_onPopulateOrinAdsParmsCallback(subscription);

        std::vector<engine::ScopedLogCapture::Line> got;
        std::string all;
        for (const auto& line : log.lines()) {
            // Keeps the lines of this one logger; others may log during the launch without
            // upsetting the count.
            if (line.text.rfind("OrinLogsManager: ", 0) != 0) continue;
            got.push_back(line);
            all += (line.level == LogLevel::Error ? "E " : "I ") + line.text.substr(0, 200) + "\n";
        }
        // Has to be fatal: the loop below indexes c.lines by position in got and would run past
        // its end if there were more lines than expected.
        ASSERT_EQ(got.size(), c.lines.size()) << all;
        for (std::size_t i = 0; i < got.size(); ++i) {
            const auto& [level, text] = c.lines[i];
            EXPECT_EQ(got[i].level, level) << i << "\n" << all;
            // The star is cut off and rfind with position 0 tests the start only, giving 0 for a
            // match and npos otherwise. "HTTP/1.1 404*" thus accepts any reason text after the
            // status.
            if (text.back() == '*')
                EXPECT_EQ(got[i].text.rfind(text.substr(0, text.size() - 1), 0), 0u) << i << "\n" << all;
            else
                EXPECT_EQ(got[i].text, text) << i << "\n" << all;
        }
        EXPECT_TRUE(a.manager->_AnalyticsEnabled);
        EXPECT_FALSE(a.manager->_DebugMode);
        ASSERT_TRUE(a.manager->_adAnalyticsIDS);
        EXPECT_EQ(a.manager->_adAnalyticsIDS->_FlurryID, c.flurry);
        EXPECT_EQ(a.manager->_adAnalyticsIDS->_OneSignalID, c.oneSignal);
        // The callback must come exactly once on both paths, whether the parameters came from
        // nginx or from the packaged copy.
        EXPECT_EQ(raised, 1);
        EXPECT_EQ(a.service->Count("GameLaunch_" + c.identifier), 1);

        // The request went to nginx with the game's query, and nginx answered it as the log says.
        const std::string url = game::OrinAnalyticsServerController::Instance().lastRequestURL();
        const std::string stem = NginxUrl() + "OrinAnalytics/" + c.identifier + ".json?random=";
        ASSERT_EQ(url.rfind(stem, 0), 0u) << url;
        // Accepts plain decimals such as 37.51234 and exponent forms such as 1.5E-05.
        EXPECT_TRUE(std::regex_match(url.substr(stem.size()), std::regex(R"([0-9.]+(E[-+][0-9]+)?)"))) << url;
        // nginx writes its access line once the answer is out, so it may trail the answer a little.
        const std::string entry = "\"GET /" + url.substr(NginxUrl().size()) + " HTTP/1.1\" " + std::to_string(c.status) + " ";
        EXPECT_TRUE(hrtest::SpinUntil([&] { return hrtest::ReadFile(prefix_ / "logs/access.log").find(entry) != std::string::npos; }))
            << entry << "\n" << hrtest::ReadFile(prefix_ / "logs/access.log");
    }
}

TEST(ControllerAnswersTool, WritesOneAnswerPerPackageAndLeavesOutUnsafeNames) {
    hrtest::TempDir dir;
    // Covers each kind of entry: strings kept as they are, including a trailing newline or space;
    // a number as group, which gives an empty answer; false, which gives "0"; an entry that is no
    // object, which gives two empty answers; and two names that must produce no file.
    hrtest::WriteFile(dir / "groups.json", R"({
        "com.a": {"group": "Group1\n", "enabled": "1 "},
        "com.b": {"group": 7, "enabled": false},
        "com.c": "not an object",
        "../escape": {"group": "GroupX", "enabled": true},
        "a b": {"group": "GroupY", "enabled": true}
    })");
    // A leftover from an earlier run for a package no longer in the mapping; the program must
    // remove it, or a server would go on answering for it.
    hrtest::WriteFile(dir / "out/GroupsController/com.gone", "Group9");
    ASSERT_EQ(RunProgram({HR_ANSWERS_BINARY, "--mapping", (dir / "groups.json").string(), "--out", (dir / "out").string()},
                  dir / "stderr.txt"),
              0);
    struct Case {
        const char* file;
        const char* bytes;
    };
    for (const Case& c : {Case{"GroupsController/com.a", "Group1\n"}, Case{"EnableController/com.a", "1 "},
                          Case{"GroupsController/com.b", ""}, Case{"EnableController/com.b", "0"},
                          Case{"GroupsController/com.c", ""}, Case{"EnableController/com.c", ""}, Case{"empty", ""}})
        EXPECT_EQ(hrtest::ReadFile(dir / "out" / c.file), c.bytes) << c.file;
    EXPECT_FALSE(fs::exists(dir / "out/GroupsController/com.gone"));
    EXPECT_FALSE(fs::exists(dir / "escape"));
    // The exact set of names shows that com.b and com.c have files even though their contents are
    // empty, and that nothing was written for the rejected names.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "out/GroupsController")) names.insert(e.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"com.a", "com.b", "com.c"}));
    const std::string err = hrtest::ReadFile(dir / "stderr.txt");
    // Two lines, matching the two names left out, "../escape" and "a b".
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;

    // Valid JSON, but a list and not an object. Like a file that does not exist it gives status 1,
    // while leaving out the --mapping argument gives 2.
    hrtest::WriteFile(dir / "bad.json", "[1, 2]");
    EXPECT_EQ(RunProgram({HR_ANSWERS_BINARY, "--mapping", (dir / "bad.json").string(), "--out", (dir / "out2").string()}), 1);
    EXPECT_EQ(RunProgram({HR_ANSWERS_BINARY, "--mapping", (dir / "missing.json").string(), "--out", (dir / "out2").string()}), 1);
    EXPECT_EQ(RunProgram({HR_ANSWERS_BINARY, "--out", (dir / "out2").string()}), 2);
}
