/*
 * Drives a real StandInServer over loopback and compares status, headers and body with what the
 * content folder should give. A test starts a server through StartServer, on the sample assets or
 * on a temporary folder it has filled first, and then sends raw targets to the port the server
 * reports. Expected bodies come from the same files on disk or from literals beside the target, so
 * most checks are tables of target and answer. Fault, pause and recording calls act on the running
 * server, between requests or while one is held. Where a temporary folder is used it is declared
 * before the server, so the server is destroyed first.
 */
#include "tools/standin_server/StandInServer.h"

#include "tests/tools/standin_server/RawHttp.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using herorescue::server::ServerFaults;
using herorescue::server::StandInServer;
using herorescue::server::StandInServerOptions;

namespace {

// HR_SOURCE_DIR comes from the build. Tests serve this folder and also read expected bytes from
// it, so editing a sample changes both sides of a comparison together.
const fs::path kSamples = fs::path(HR_SOURCE_DIR) / "assets/server";
constexpr const char* kGame = "com.orin.herorescue";

using hrtest::ReadFile;

// Creates missing parent folders first, so callers can name nested files directly. The stream is a
// temporary that closes at the end of its statement, so the file is complete on return, and binary
// mode keeps the bytes as given.
void WriteFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A fresh folder under the system temp folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "hr-server-test-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, hence the writable pattern.data().
        // canonical then resolves links in the temp path itself, so the only links in paths built
        // from path() are those a test creates.
        path_ = fs::canonical(::mkdtemp(pattern.data()));
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        // remove_all deletes symbolic links without following them, so a link to a parent folder
        // is harmless here.
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Starts a server on root with the other options left at their defaults; callers must ask port()
// where it listens. A failed start is reported with EXPECT because ASSERT cannot be used in a
// function that returns a value, so the caller still gets the server and runs on.
std::unique_ptr<StandInServer> StartServer(const fs::path& root) {
    StandInServerOptions options;
    options.root = root;
    auto server = std::make_unique<StandInServer>(options);
    std::string error;
    EXPECT_TRUE(server->Start(&error)) << error;
    return server;
}

}  // namespace

// ---- Files of the sample content --------------------------------------------------------------

struct FileCase {
    // Sent exactly as written, query included; file below is the path relative to kSamples that
    // should answer it.
    const char* target;
    const char* file;
    const char* contentType;
};

class ServesSampleFiles : public testing::TestWithParam<FileCase> {};

// Runs once for each FileCase, each time with a new server. The body must equal the file byte for
// byte, which matters for the pictures as much as for the JSON.
TEST_P(ServesSampleFiles, WithBodyAndContentType) {
    auto server = StartServer(kSamples);
    const FileCase& c = GetParam();
    rawhttp::Response r = rawhttp::Get(server->port(), c.target);
    ASSERT_TRUE(r.received);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.header("content-type"), c.contentType);
    EXPECT_EQ(r.body, ReadFile(kSamples / c.file));
}

// The first two cases name the same file with and without a query: "?random=37.51234" must affect
// neither the lookup nor the content type. The last one does the same with two parameters.
INSTANTIATE_TEST_SUITE_P(
    StandInServer, ServesSampleFiles,
    testing::Values(
        FileCase{"/OrinAnalytics/com.orin.herorescue.json", "OrinAnalytics/com.orin.herorescue.json", "application/json"},
        FileCase{"/OrinAnalytics/com.orin.herorescue.json?random=37.51234", "OrinAnalytics/com.orin.herorescue.json",
                 "application/json"},
        FileCase{"/CrossPromotion/MoreApps.json?random=0.5", "CrossPromotion/MoreApps.json", "application/json"},
        FileCase{"/CrossPromotion/Icons/com.orin.citytaxi.png?random=99.9", "CrossPromotion/Icons/com.orin.citytaxi.png",
                 "image/png"},
        FileCase{"/CrossPromotion/Interstitials/com.orin.skyracer.jpg", "CrossPromotion/Interstitials/com.orin.skyracer.jpg",
                 "image/jpeg"},
        FileCase{"/CrossPromotion/Banner/com.orin.farmfrenzy.jpg?random=1&x=2",
                 "CrossPromotion/Banner/com.orin.farmfrenzy.jpg", "image/jpeg"}));

// Follows the chain a client would: the group controller gives a name, that name is a key in
// MoreApps.json, and each package listed there must have an icon, an interstitial and a banner.
TEST(StandInServerSamples, EveryListedAppOfTheGamesGroupHasItsThreePictures) {
    auto server = StartServer(kSamples);
    const std::string group = rawhttp::Get(server->port(), std::string("/CrossPromotion/GroupsController.php?unique_identifier=") + kGame).body;
    // Fatal, because the group is used as a key below.
    ASSERT_EQ(group, "Group1");
    EXPECT_EQ(rawhttp::Get(server->port(), std::string("/CrossPromotion/EnableController.php?unique_identifier=") + kGame).body, "1");

    auto apps = nlohmann::json::parse(ReadFile(kSamples / "CrossPromotion/MoreApps.json"));
    // apps is not const, so operator[] on an absent key inserts null and this check fails cleanly.
    ASSERT_TRUE(apps[group].is_array());
    int others = 0;
    for (const auto& app : apps[group]) {
        const std::string package = app.get<std::string>();
        if (package != kGame) ++others;
        for (const auto& [folder, ext, type] : {std::tuple{"Icons/", ".png", "image/png"},
                                                std::tuple{"Interstitials/", ".jpg", "image/jpeg"},
                                                std::tuple{"Banner/", ".jpg", "image/jpeg"}}) {
            // folder is a plain C string, so it is wrapped in std::string to make the
            // concatenation work. For package com.orin.citytaxi the first target is
            // /CrossPromotion/Icons/com.orin.citytaxi.png?random=3.
            rawhttp::Response r = rawhttp::Get(server->port(), "/CrossPromotion/" + std::string(folder) + package + ext + "?random=3");
            EXPECT_EQ(r.status, 200) << folder << package;
            EXPECT_EQ(r.header("content-type"), type) << folder << package;
        }
    }
    // Guards against an empty list, for which the loop would pass without checking anything. The
    // game itself is left out of the count, whether listed or not. Adding an app to the group
    // means changing this number.
    EXPECT_EQ(others, 3);

    auto config = nlohmann::json::parse(rawhttp::Get(server->port(), std::string("/OrinAnalytics/") + kGame + ".json").body);
    EXPECT_EQ(config["AnalyticsEnabled"], true);
    EXPECT_EQ(config["DebugMode"], false);
    // get<std::string>() throws if the value is not a string, which fails the test too.
    // OneSignalID only has to be a string and may be empty.
    EXPECT_FALSE(config["AnalyticsIDs"]["FlurryID"].get<std::string>().empty());
    EXPECT_TRUE(config["AnalyticsIDs"]["OneSignalID"].is_string());
}

// ---- Nothing outside the content folder -------------------------------------------------------

class ContentFolderBoundary : public testing::Test {
protected:
    // Puts the content one level below the temporary folder, so ".." leads to a real file,
    // secret.txt, and a 404 cannot come from there being nothing to find. Files that must not be
    // served contain the word "outside", which the test looks for in each body.
    void SetUp() override {
        content_ = temp_.path() / "content";
        WriteFile(temp_.path() / "secret.txt", "outside");
        WriteFile(content_ / "inside.txt", "inside");
        WriteFile(content_ / "sub/file.txt", "nested");
        // Two links leave the content folder, one to a file and one to a folder, and link-in stays
        // inside. Together they show that the link's destination decides, not the fact that it is
        // a link.
        fs::create_symlink(temp_.path() / "secret.txt", content_ / "link-out");
        fs::create_symlink(temp_.path(), content_ / "dir-out");
        fs::create_symlink(content_ / "inside.txt", content_ / "link-in");
        // The server's own files, beside the content.
        WriteFile(content_ / "README.md", "outside: notes");
        WriteFile(content_ / "CrossPromotion/groups.json", R"({"outside": {"group": "Group1"}})");
        WriteFile(content_ / ".env", "outside");
        WriteFile(content_ / "sub/.hidden.txt", "outside");
        // Only the README.md at the top is withheld. This one must be served, so its text avoids
        // the marker word.
        WriteFile(content_ / "sub/README.md", "a nested readme is content");
        // Last, since Start fails when the root folder does not exist.
        server_ = StartServer(content_);
    }
    // Must stay declared before server_: members are destroyed in reverse order, so the server
    // goes before its folder is removed.
    TempFolder temp_;
    fs::path content_;
    std::unique_ptr<StandInServer> server_;
};

TEST_F(ContentFolderBoundary, AnswersOnlyRegularFilesInside) {
    // An absolute path, so "/" in front gives a target starting with "//". The encoded variant
    // drops the leading slash with substr(1) and puts %2F in its place, which decodes to the same
    // thing.
    const std::string secretAbsolute = (temp_.path() / "secret.txt").string();
    struct Case {
        std::string target;
        int status;
    };
    // "/sub/../../secret.txt" climbs from sub to content to the temporary folder, where the file
    // exists, so it must be refused. "%252e" decodes once to the literal "%2e"; only a wrong
    // second decoding would make it a dot. "/./inside.txt" gets 404 although the file exists, so
    // dot segments are refused, not resolved. In "/inside.txt?../../secret.txt" the dots belong to
    // the query and do not matter. "%00" would end a C string after "inside.txt", which must not
    // turn the request into a hit.
    const Case cases[] = {
        {"/inside.txt", 200},
        {"/sub/file.txt", 200},
        {"/link-in", 200},
        {"/inside.txt?../../secret.txt", 200},
        {"/../secret.txt", 404},
        {"/sub/../../secret.txt", 404},
        {"/%2e%2e/secret.txt", 404},
        {"/%2E%2E%2Fsecret.txt", 404},
        {"/..%2fsecret.txt", 404},
        {"/sub/..%2F..%2Fsecret.txt", 404},
        {"/..%5csecret.txt", 404},
        {"/%252e%252e/secret.txt", 404},
        {"/./inside.txt", 404},
        {"//etc/passwd", 404},
        {"/etc/passwd", 404},
        {"/" + secretAbsolute, 404},
        {"/%2F" + secretAbsolute.substr(1), 404},
        {"/link-out", 404},
        {"/dir-out/secret.txt", 404},
        {"/inside.txt%00.png", 404},
        {"/inside.txt/", 404},
        {"/sub", 404},
        {"/", 404},
        {"/missing.txt", 404},
        // The server's own files are not served, as on nginx (deploy/nginx.conf).
        {"/README.md", 404},
        {"/README%2Emd", 404},
        {"/CrossPromotion/groups.json", 404},
        {"/CrossPromotion/groups.json?random=1", 404},
        {"/.env", 404},
        {"/%2Eenv", 404},
        {"/sub/.hidden.txt", 404},
        {"/sub/README.md", 200},
    };
    for (const Case& c : cases) {
        rawhttp::Response r = rawhttp::Get(server_->port(), c.target);
        EXPECT_TRUE(r.received) << c.target;
        EXPECT_EQ(r.status, c.status) << c.target;
        // Checked for 404 answers as well, so an error body that carried file content would fail.
        EXPECT_EQ(r.body.find("outside"), std::string::npos) << c.target;
    }
}

// ---- Group and switch controllers -------------------------------------------------------------

TEST(StandInServerControllers, AnswerFromTheMappingFile) {
    TempFolder temp;
    // com.c holds strings where others have a boolean or a clean name, to show that strings are
    // sent unchanged, trailing newline or space included. "a b" and "a+b" are decoys: a server
    // that decoded identifiers would find them and answer GroupY or GroupZ.
    WriteFile(temp.path() / "CrossPromotion/groups.json", R"({
        "com.a": {"group": "Group1", "enabled": true},
        "com.b": {"group": "Group2", "enabled": false},
        "com.c": {"group": "Group1\n", "enabled": "1 "},
        "com.d": {},
        "a b": {"group": "GroupY", "enabled": true},
        "a+b": {"group": "GroupZ", "enabled": true}
    })");
    auto server = StartServer(temp.path());
    struct Case {
        const char* target;
        int status;
        const char* body;
    };
    // true becomes "1" and false "0". A known entry without fields (com.d) gives an empty group
    // but "0" for the switch, while an unknown identifier gives an empty body from both
    // controllers. When the parameter is repeated the first one counts.
    const Case cases[] = {
        {"/CrossPromotion/GroupsController.php?unique_identifier=com.a", 200, "Group1"},
        {"/CrossPromotion/EnableController.php?unique_identifier=com.a", 200, "1"},
        {"/CrossPromotion/GroupsController.php?unique_identifier=com.b", 200, "Group2"},
        {"/CrossPromotion/EnableController.php?unique_identifier=com.b", 200, "0"},
        {"/CrossPromotion/GroupsController.php?unique_identifier=com.c", 200, "Group1\n"},
        {"/CrossPromotion/EnableController.php?unique_identifier=com.c", 200, "1 "},
        {"/CrossPromotion/GroupsController.php?unique_identifier=com.d", 200, ""},
        {"/CrossPromotion/EnableController.php?unique_identifier=com.d", 200, "0"},
        {"/CrossPromotion/GroupsController.php?unique_identifier=com.unknown", 200, ""},
        {"/CrossPromotion/EnableController.php?unique_identifier=com.unknown", 200, ""},
        {"/CrossPromotion/GroupsController.php?random=4&unique_identifier=com.a", 200, "Group1"},
        {"/CrossPromotion/GroupsController.php?unique_identifier=com.a&unique_identifier=com.b", 200, "Group1"},
        // Identifiers are looked up as sent, and only plain names: what nginx can answer from
        // its answer files. A percent-escape, even of a plain character, is not a plain name.
        {"/CrossPromotion/GroupsController.php?unique_identifier=a%20b", 200, ""},
        {"/CrossPromotion/EnableController.php?unique_identifier=a%20b", 200, ""},
        {"/CrossPromotion/GroupsController.php?unique_identifier=a+b", 200, ""},
        {"/CrossPromotion/GroupsController.php?unique_identifier=a%2Bb", 200, ""},
        {"/CrossPromotion/GroupsController.php?unique_identifier=com%2Ea", 200, ""},
        {"/CrossPromotion/GroupsController.php?unique_identifier=com.a%00", 200, ""},
        {"/CrossPromotion/GroupsController.php?unique_identifier=", 200, ""},
        {"/CrossPromotion/GroupsController.php?unique_identifier", 200, ""},
    };
    for (const Case& c : cases) {
        rawhttp::Response r = rawhttp::Get(server->port(), c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        EXPECT_EQ(r.body, c.body) << c.target;
        EXPECT_EQ(r.header("content-type"), "text/plain; charset=utf-8") << c.target;
    }
    // Without the parameter the answer is 400, unlike a parameter with an empty value, which gets
    // 200 and an empty body. The name must match exactly: neither an escaped underscore nor upper
    // case is accepted.
    for (const char* target : {"/CrossPromotion/GroupsController.php", "/CrossPromotion/GroupsController.php?unique%5Fidentifier=com.a",
                               "/CrossPromotion/EnableController.php?UNIQUE_IDENTIFIER=com.a"})
        EXPECT_EQ(rawhttp::Get(server->port(), target).status, 400) << target;
    // Controller paths are case-sensitive too, so this is an ordinary missing file, not a bad
    // request.
    EXPECT_EQ(rawhttp::Get(server->port(), "/CrossPromotion/groupscontroller.php?unique_identifier=com.a").status, 404);
}

TEST(StandInServerControllers, BrokenOrMissingMappingFileIsAServerError) {
    // Covers a mapping file that is absent, one that does not parse, and one that is valid JSON
    // but an array where an object is needed.
    for (const char* mapping : {"", "{not json", "[1, 2]"}) {
        TempFolder temp;
        if (*mapping) WriteFile(temp.path() / "CrossPromotion/groups.json", mapping);
        else fs::create_directories(temp.path() / "CrossPromotion");
        // StartServer expects success even here: a bad mapping does not prevent the start and only
        // shows as a 500 when a controller is asked.
        auto server = StartServer(temp.path());
        for (const char* controller : {"GroupsController.php", "EnableController.php"}) {
            rawhttp::Response r = rawhttp::Get(server->port(), std::string("/CrossPromotion/") + controller + "?unique_identifier=com.a");
            EXPECT_EQ(r.status, 500) << "mapping '" << mapping << "' " << controller;
        }
    }
}

// ---- Fault switches ----------------------------------------------------------------------------

TEST(StandInServerFaults, ChangeEveryAnswerAsAsked) {
    auto server = StartServer(kSamples);
    const std::string target = "/CrossPromotion/Icons/com.orin.herorescue.png?random=2";
    const std::string file = ReadFile(kSamples / "CrossPromotion/Icons/com.orin.herorescue.png");
    // Makes sure the picture is long enough for half of it, or a garbled copy, to differ clearly
    // from the whole.
    ASSERT_GT(file.size(), 100u);
    // Taken before any fault is set; it is the body expected later when a missing file is forced
    // to status 200.
    const std::string notFound = rawhttp::Get(server->port(), "/nothing-here").body;

    struct Case {
        const char* name;
        ServerFaults faults;
        std::string target;
        int status;
        std::string normalBody;
    };
    // A case that leaves status unset keeps the natural 200. A forced status changes the number
    // but not the body, so "/nothing-here" still sends its not-found text. Designated initializers
    // must follow the member order of ServerFaults, so status comes before truncate.
    const Case cases[] = {
        {"status", {.status = 503}, target, 503, file},
        {"status on a missing file", {.status = 200}, "/nothing-here", 200, notFound},
        {"garbage", {.garbage = true}, target, 200, file},
        {"truncate", {.truncate = true}, target, 200, file},
        {"truncate and status", {.status = 500, .truncate = true}, target, 500, file},
    };
    for (const Case& c : cases) {
        // Replaces the previous set as a whole: the truncate case follows garbage and still
        // expects unaltered bytes.
        server->SetFaults(c.faults);
        rawhttp::Response r = rawhttp::Get(server->port(), c.target);
        ASSERT_TRUE(r.received) << c.name;
        EXPECT_EQ(r.status, c.status) << c.name;
        // The length announced is that of the normal body even when truncated, which is how a
        // client can tell that the answer was cut short.
        EXPECT_EQ(r.header("content-length"), std::to_string(c.normalBody.size())) << c.name;
        if (c.faults.truncate) {
            // Integer division rounds down, so a body of 101 bytes would arrive as its first 50.
            EXPECT_EQ(r.body, c.normalBody.substr(0, c.normalBody.size() / 2)) << c.name;
        } else if (c.faults.garbage) {
            EXPECT_EQ(r.body.size(), c.normalBody.size()) << c.name;
            EXPECT_NE(r.body, c.normalBody) << c.name;
        } else {
            EXPECT_EQ(r.body, c.normalBody) << c.name;
        }
    }
    // An empty set of faults brings back normal answers without a restart.
    server->SetFaults({});
    EXPECT_EQ(rawhttp::Get(server->port(), target).body, file);
}

// A forced 204 or 304 is an answer without a body: no Content-Length and no body bytes, so a
// kept-alive connection stays in step. Two requests in one go get two bare answers.
TEST(StandInServerFaults, NoContentStatusesSendNoBody) {
    auto server = StartServer(kSamples);
    // Has no Connection header, so the server keeps the connection open for the second request.
    // That one asks for close, which ends the reading in Exchange; otherwise it would wait for its
    // receive time-out.
    const std::string get = "GET /OrinAnalytics/com.orin.herorescue.json HTTP/1.1\r\nHost: x\r\n\r\n";
    for (int status : {204, 304}) {
        server->SetFaults({.status = status});
        // Exchange splits at the first blank line only, so status and headers describe the first
        // answer and the whole second answer lands in r.body.
        const rawhttp::Response r = rawhttp::Exchange(
            server->port(), get + "GET /OrinAnalytics/com.orin.herorescue.json HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        ASSERT_TRUE(r.received) << status;
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.header("content-length"), "") << status;
        EXPECT_EQ(r.header("connection"), "keep-alive") << status;
        // The second answer follows the first's blank line at once, and nothing after it.
        const std::string second = "HTTP/1.1 " + std::to_string(status) + " ";
        // rfind with position 0 tests for a prefix. A stray body byte after the first answer would
        // push the second status line away from the start.
        EXPECT_EQ(r.body.rfind(second, 0), 0u) << status << ": " << r.body;
        const std::size_t end = r.body.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos) << r.body;
        EXPECT_EQ(r.body.substr(end + 4), "") << status;
        EXPECT_EQ(r.body.find("Content-Length"), std::string::npos) << r.body;
    }
}

// ---- Control from tests ------------------------------------------------------------------------

TEST(StandInServerControl, RecordsTargetsAsSentAndReportsItsAddress) {
    auto server = StartServer(kSamples);
    EXPECT_GT(server->port(), 0);
    EXPECT_EQ(server->BaseUrl(), "http://127.0.0.1:" + std::to_string(server->port()) + "/");
    rawhttp::Get(server->port(), "/CrossPromotion/MoreApps.json?random=12.5");
    rawhttp::Get(server->port(), "/missing?random=1");
    // Targets are kept in order of arrival with their queries, including one that was answered
    // with 404.
    EXPECT_EQ(server->ReceivedTargets(), (std::vector<std::string>{"/CrossPromotion/MoreApps.json?random=12.5", "/missing?random=1"}));
    server->ClearReceived();
    EXPECT_TRUE(server->ReceivedTargets().empty());
}

TEST(StandInServerControl, StartFailsForAMissingFolderOrABusyPort) {
    StandInServerOptions missing;
    missing.root = kSamples / "no-such-folder";
    std::string error;
    EXPECT_FALSE(StandInServer(missing).Start(&error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;

    // Stays alive to the end of the test, so its port remains taken while the second server tries
    // to use it.
    auto first = StartServer(kSamples);
    StandInServerOptions busy;
    busy.root = kSamples;
    busy.port = first->port();
    // Cleared so that the message from the missing folder cannot satisfy the last check.
    error.clear();
    EXPECT_FALSE(StandInServer(busy).Start(&error));
    EXPECT_FALSE(error.empty());
}

// Holds one answer back and stops the server meanwhile. The client runs on its own thread because
// its Get does not return until the answer is released.
TEST(StandInServerControl, StopEndsAnswersThatArePaused) {
    auto server = StartServer(kSamples);
    server->PauseAnswers();
    rawhttp::Response r;
    std::thread client([&] { r = rawhttp::Get(server->port(), "/OrinAnalytics/com.orin.herorescue.json"); });
    while (server->ReceivedTargets().empty()) std::this_thread::yield();
    // The loop above has seen the target recorded, so the request has reached the server before
    // Stop is called. Stop must come before join: joining first would wait on the held answer
    // until the client's receive time-out. r is read only after join, so the two threads never use
    // it at once.
    server->Stop();
    client.join();
    EXPECT_FALSE(server->IsRunning());
    // A paused answer is released by Stop, not dropped.
    EXPECT_EQ(r.status, 200);
}
