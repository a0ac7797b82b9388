// The server client against the real stand-in server on a free port, serving a copy of the
// sample content that each test may change: the group and switch answers, the apps document,
// missing and hostile pictures, and the server's fault switches.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/HttpPollSystem.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/ads/OrinConstants.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "tests/support/TestSupport.h"
#include "tools/standin_server/StandInServer.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using herorescue::server::ServerFaults;
using herorescue::server::StandInServer;

constexpr const char* kSelf = "com.orin.herorescue";
constexpr const char* kStore = "https://play.google.com/store/apps/details?id=";
const fs::path kSamples = fs::path(HR_SOURCE_DIR) / "assets/server";
const fs::path kHostile = fs::path(HR_SOURCE_DIR) / "tests/fixtures/pictures/hostile";

std::vector<std::string> PackagesOf(const AppDetailsList& list) {
    std::vector<std::string> out;
    if (list)
        for (const AppDetails& app : *list) out.push_back(app.packageName);
    return out;
}

// Every line captured, for failure messages.
std::string AllLines(const engine::ScopedLogCapture& log) {
    std::string out;
    for (const auto& line : log.lines()) out += line.text + "\n";
    return out;
}

// A test changes the content folder or the server's faults, calls Launch and RunToTheEnd, and then
// compares the raised lists, the captured log and the requests the server received. The content
// may still change after SetUp, because the files matter when the controller asks for them.
class CrossPromoServer : public testing::Test {
protected:
    void SetUp() override {
        // Tests delete and overwrite files, so they work on a copy and leave the samples in the
        // source tree as they are.
        fs::copy(kSamples, content.path(), fs::copy_options::recursive);
        herorescue::server::StandInServerOptions options;
        options.root = content.path();
        server = std::make_unique<StandInServer>(options);
        std::string error;
        ASSERT_TRUE(server->Start(&error)) << error;
        // DOMAIN_1 gets the address of the server just started. This is a static setting and the
        // port can differ between servers, so it is set anew for each test and before the
        // controller is enabled.
        OrinConstants::ConfigureDomainURLs({server->BaseUrl(), "", "", ""});
        world.AddSystem<engine::HttpPollSystem>();
        world.application().identifier = kSelf;
        // A braced list is evaluated from left to right, so the tokens lie in the order icon,
        // interstitial, banner, which TearDown relies on.
        subscriptions = {
            CrossPromotionServerController::onCrossPromoIconLoaded(world).Add([this](AppDetailsList l) { icons.push_back(l); }),
            CrossPromotionServerController::onInterstitialLoaded(world).Add(
                [this](AppDetailsList l) { interstitials.push_back(l); }),
            CrossPromotionServerController::onCrossPromoBannerLoaded(world).Add([this](AppDetailsList l) { banners.push_back(l); }),
        };
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a fatal failure in SetUp; without the three tokens
        // the indexes below would go past the end.
        if (subscriptions.size() != 3) return;  // SetUp stopped early
        CrossPromotionServerController::onCrossPromoIconLoaded(world).Remove(subscriptions[0]);
        CrossPromotionServerController::onInterstitialLoaded(world).Remove(subscriptions[1]);
        CrossPromotionServerController::onCrossPromoBannerLoaded(world).Remove(subscriptions[2]);
    }

    void SetGroups(const std::string& json) { hrtest::WriteFile(content / "CrossPromotion/groups.json", json); }
    void SetApps(const std::string& json) { hrtest::WriteFile(content / "CrossPromotion/MoreApps.json", json); }

    // The host (domain 1: the server) and the controller on it, enabled at once.
    CrossPromotionServerController& Launch(DomainName domain = DomainName::DOMAIN_1, int timeoutSeconds = 10) {
        // The batch holds back Awake and enabling until EndBatch, so domain, store address and
        // timeout are set before the first request uses them.
        world.BeginBatch();
        auto& hostObject = world.CreateObject("OrinAllPluginsDonotDestroy");
        hostObject.AddComponent<OrinAllPluginsDonotDestroy>()->_domianNameURL = domain;
        auto& object = world.CreateObject("CrossPromotionServerController", &hostObject.transform());
        auto* controller = object.AddComponent<CrossPromotionServerController>();
        controller->googleStoreBaseURL = kStore;
        controller->requestTimeoutSeconds = timeoutSeconds;
        world.EndBatch();
        return *controller;
    }

    // Frames of 1/60 s until every routine ended; fails after 20 s of wall time.
    void RunToTheEnd() {
        // Answers arrive in real time while a tick is a fixed step, so the limit is on the wall
        // clock and the short sleep leaves the server time to answer. A fatal failure here ends
        // only this helper; the calling test goes on.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (world.runningRoutineCount() > 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the fetch did not end";
            world.Tick(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::vector<std::string> TargetsStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& t : server->ReceivedTargets())
            if (t.starts_with(prefix)) out.push_back(t);
        return out;
    }

    void ExpectNoEvents() const {
        EXPECT_TRUE(icons.empty());
        EXPECT_TRUE(interstitials.empty());
        EXPECT_TRUE(banners.empty());
    }

    // Members are destroyed from the bottom up: the lists and the world go first, then the server,
    // then the folder it serves. The log is declared first so that it also captures what SetUp and
    // the other members' destructors write.
    engine::ScopedLogCapture log;
    hrtest::TempDir content{"hr-crosspromo"};
    std::unique_ptr<StandInServer> server;
    engine::World world;
    std::vector<int> subscriptions;
    std::vector<AppDetailsList> icons, interstitials, banners;
};

// The sample document yields three other apps, and the same three appear in all three lists, with
// pictures of a different size for each kind of display.
TEST_F(CrossPromoServer, LoadsThreeListsWithoutTheAppItselfInTheDocumentsOrder) {
    auto& controller = Launch();
    RunToTheEnd();
    ASSERT_EQ(icons.size(), 1u);
    ASSERT_EQ(interstitials.size(), 1u);
    ASSERT_EQ(banners.size(), 1u);
    const std::vector<std::string> promoted{"com.orin.citytaxi", "com.orin.farmfrenzy", "com.orin.skyracer"};
    EXPECT_EQ(PackagesOf(icons[0]), promoted);
    EXPECT_EQ(PackagesOf(interstitials[0]), promoted);
    EXPECT_EQ(PackagesOf(banners[0]), promoted);
    struct Size {
        const AppDetailsList* list;
        int width, height;
    };
    for (const Size& s : {Size{&icons[0], 128, 128}, Size{&interstitials[0], 360, 640}, Size{&banners[0], 640, 100}}) {
        for (const AppDetails& app : **s.list) {
            EXPECT_EQ(app.url, kStore + app.packageName);
            ASSERT_TRUE(app.icon);
            EXPECT_EQ(app.icon->texture()->width(), s.width);
            EXPECT_EQ(app.icon->texture()->height(), s.height);
            EXPECT_EQ(app.icon->rect(), (engine::TextureRect{0, 0, float(s.width), float(s.height)}));
            EXPECT_EQ(app.icon->pivot(), (engine::Vec2{0.5f, 0.5f}));
        }
    }
    EXPECT_EQ(controller.group, "Group1");
    EXPECT_EQ(controller.IsEnabled, "1");
    EXPECT_EQ(controller.baseURL, server->BaseUrl() + "CrossPromotion/");
    EXPECT_EQ(controller.storeBaseURL, kStore);

    // The group query, then the switch query, then the document: one after the other.
    const auto targets = server->ReceivedTargets();
    // Three queries and 3 apps times 3 pictures give 12 requests. The first three are fixed in
    // order because each waits for the answer before it; the pictures are merely counted by
    // folder.
    ASSERT_GE(targets.size(), 3u + 9u);
    EXPECT_EQ(targets[0], std::string("/CrossPromotion/GroupsController.php?unique_identifier=") + kSelf);
    EXPECT_EQ(targets[1], std::string("/CrossPromotion/EnableController.php?unique_identifier=") + kSelf);
    EXPECT_TRUE(targets[2].starts_with("/CrossPromotion/MoreApps.json?random=")) << targets[2];
    EXPECT_EQ(TargetsStartingWith("/CrossPromotion/Icons/").size(), 3u);
    EXPECT_EQ(TargetsStartingWith("/CrossPromotion/Interstitials/").size(), 3u);
    EXPECT_EQ(TargetsStartingWith("/CrossPromotion/Banner/").size(), 3u);
    // The identifier followed by a dot would be the start of a picture name. The two queries end
    // with the identifier and so do not match.
    for (const std::string& t : targets) EXPECT_EQ(t.find(std::string(kSelf) + "."), std::string::npos) << t;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info,
                             "OrinLogsManager: CrossPromotionServerController: icon Loading start For Package .... "
                             "com.orin.citytaxi"));
    EXPECT_TRUE(log.Contains("OrinLogsManager: CrossPromotionServerController: interstitial Loading start For "
                             "Package .... com.orin.skyracer"));
    EXPECT_TRUE(log.Contains("OrinLogsManager: CrossPromotionServerController: Banner Loading start For Package .... "
                             "com.orin.farmfrenzy"));
}

// One document and nine pictures make ten requests with a random value; the group and switch
// queries carry none and are passed over.
TEST_F(CrossPromoServer, EveryDocumentAndPictureRequestCarriesItsOwnRandomValue) {
    Launch();
    RunToTheEnd();
    std::set<std::string> randoms;
    int withRandom = 0;
    for (const std::string& t : server->ReceivedTargets()) {
        const auto at = t.find("?random=");
        if (at == std::string::npos) continue;
        ++withRandom;
        const std::string value = t.substr(at + 8);
        const float number = std::stof(value);
        EXPECT_GE(number, 0.0f);
        EXPECT_LE(number, 100.0f);
        randoms.insert(value);
    }
    EXPECT_EQ(withRandom, 10);
    EXPECT_EQ(randoms.size(), 10u);
}

// A failed picture costs one app its place in one list: the banner list still comes, with two
// apps, and the icon and interstitial lists keep three.
TEST_F(CrossPromoServer, AMissingBannerPictureLeavesThatAppOutOfTheBannerListOnly) {
    fs::remove(content / "CrossPromotion/Banner/com.orin.farmfrenzy.jpg");
    Launch();
    RunToTheEnd();
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(PackagesOf(banners[0]), (std::vector<std::string>{"com.orin.citytaxi", "com.orin.skyracer"}));
    ASSERT_EQ(icons.size(), 1u);
    ASSERT_EQ(interstitials.size(), 1u);
    EXPECT_EQ(icons[0]->size(), 3u);
    EXPECT_EQ(interstitials[0]->size(), 3u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "OrinLogsManager: CrossPromotionServerController: Load Cross "
                                                     "Promo Banner Error: HTTP/1.1 404 Not Found"));
}

// With its own identifier removed the list is empty, and an empty list is not raised at all and
// asks for no pictures.
TEST_F(CrossPromoServer, AGroupListingOnlyTheAppItselfRaisesNothing) {
    SetApps(R"({"Group1": ["com.orin.herorescue"]})");
    Launch();
    RunToTheEnd();
    ExpectNoEvents();
    EXPECT_TRUE(TargetsStartingWith("/CrossPromotion/Icons/").empty());
}

// One answer of the group and switch queries that must stop the fetch. documentAsked tells the two
// places apart: false when the answers themselves stop it, true when the document is fetched and
// has no such group.
struct AnswerCase {
    const char* name;
    const char* groups;        // groups.json
    const char* line;          // the line expected
    engine::LogLevel level;
    bool documentAsked;        // MoreApps.json requested
};

class CrossPromoAnswers : public CrossPromoServer, public testing::WithParamInterface<AnswerCase> {};

TEST_P(CrossPromoAnswers, LoadNothingAndSayWhy) {
    const AnswerCase& c = GetParam();
    SetGroups(c.groups);
    // Both groups in the document have an app to promote, so if nothing is loaded the reason lies
    // in the answers and not in an empty group.
    SetApps(R"({"Group1": ["com.orin.citytaxi"], "Group2": ["com.orin.skyracer"]})");
    Launch();
    RunToTheEnd();
    ExpectNoEvents();
    EXPECT_TRUE(log.Contains(c.level, std::string("OrinLogsManager: CrossPromotionServerController: ") + c.line))
        << c.name;
    EXPECT_EQ(TargetsStartingWith("/CrossPromotion/MoreApps.json").size(), c.documentAsked ? 1u : 0u);
    EXPECT_TRUE(TargetsStartingWith("/CrossPromotion/Icons/").empty());
}

using L = engine::LogLevel;
// The switch is on for exactly "1", so "1 " with a space and "true" read as off. Group1 in lower
// case already fails the check of the group answer, while Group3 passes it and fails in the
// document. The line break in the group name stays part of it and is written as \x0A in the log.
INSTANTIATE_TEST_SUITE_P(
    GroupAndSwitch, CrossPromoAnswers,
    testing::Values(
        AnswerCase{"switch1space", R"({"com.orin.herorescue": {"group": "Group1", "enabled": "1 "}})",
                   "Cross Promotion Is Disabled From Server Side", L::Info, false},
        AnswerCase{"switchTrue", R"({"com.orin.herorescue": {"group": "Group1", "enabled": "true"}})",
                   "Cross Promotion Is Disabled From Server Side", L::Info, false},
        AnswerCase{"switchOff", R"({"com.orin.herorescue": {"group": "Group1", "enabled": false}})",
                   "Cross Promotion Is Disabled From Server Side", L::Info, false},
        AnswerCase{"lowerCaseGroup", R"({"com.orin.herorescue": {"group": "group1", "enabled": true}})",
                   "Package name missmatch", L::Error, false},
        AnswerCase{"notListed", R"({"com.other": {"group": "Group1", "enabled": true}})", "Package name missmatch",
                   L::Error, false},
        AnswerCase{"groupWithLineBreak", R"({"com.orin.herorescue": {"group": "Group1\n", "enabled": true}})",
                   "MoreApps.json: no group \"Group1\\x0A\"; nothing to promote", L::Error, true},
        AnswerCase{"groupNotInDocument", R"({"com.orin.herorescue": {"group": "Group3", "enabled": true}})",
                   "MoreApps.json: no group \"Group3\"; nothing to promote", L::Error, true}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

struct DocumentCase {
    const char* name;
    const char* document;
    const char* line;
};

// 131,060 levels of lists in one group: 262,131 bytes, under the document cap.
const std::string kDeepApps =
    "{\"Group1\":" + std::string(131060, '[') + std::string(131060, ']') + "}";

class CrossPromoDocuments : public CrossPromoServer, public testing::WithParamInterface<DocumentCase> {};

TEST_P(CrossPromoDocuments, AreLoggedAndLoadNothing) {
    SetApps(GetParam().document);
    Launch();
    RunToTheEnd();
    ExpectNoEvents();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, GetParam().line)) << GetParam().name;
    EXPECT_TRUE(TargetsStartingWith("/CrossPromotion/Icons/").empty());
}

// The deep document is passed as a pointer into kDeepApps, which works because that string is
// defined earlier in this file, is initialised first and lives as long as the program. Elements
// are counted from 0, so element 3 is the nested list, whose string is not taken out and promoted.
INSTANTIATE_TEST_SUITE_P(
    Hostile, CrossPromoDocuments,
    testing::Values(DocumentCase{"notJson", "<html>oops</html>", "MoreApps.json: not JSON; nothing to promote"},
                    DocumentCase{"array", R"(["Group1"])", "MoreApps.json: not a JSON object; nothing to promote"},
                    DocumentCase{"groupIsObject", R"({"Group1": {"0": "com.orin.citytaxi"}})",
                                 "MoreApps.json: group \"Group1\" is not an array; nothing to promote"},
                    DocumentCase{"groupIsString", R"({"Group1": "com.orin.citytaxi"})",
                                 "MoreApps.json: group \"Group1\" is not an array; nothing to promote"},
                    DocumentCase{"tooDeep", kDeepApps.c_str(),
                                 "MoreApps.json: nested deeper than 64 levels; nothing to promote"},
                    DocumentCase{"onlyNonStrings", R"({"Group1": [7, null, {"a": 1}, ["com.orin.citytaxi"]]})",
                                 "element 3 of the group is not a string; skipped"}),
    [](const testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.name); });

// The icon, interstitial and banner loaders each go through the group on their own, so the
// elements at 0 and 2 are reported three times each: 2 x 3 = 6 lines.
TEST_F(CrossPromoServer, NonStringElementsAreSkippedAndTheStringsStillLoad) {
    SetApps(R"({"Group1": [1, "com.orin.citytaxi", false, "com.orin.skyracer"]})");
    Launch();
    RunToTheEnd();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(PackagesOf(icons[0]), (std::vector<std::string>{"com.orin.citytaxi", "com.orin.skyracer"}));
    EXPECT_EQ(log.Count("of the group is not a string; skipped"), 6);  // two elements, three loaders
}

// Slashes, spaces, & and ? inside an identifier are percent-encoded, so ../ becomes ..%2F and the
// whole name stays one segment below Icons. The same encoding goes into the store link, while
// packageName keeps the plain text.
TEST_F(CrossPromoServer, IdentifiersAreOnePathSegmentAndStoreLinksStayOneValue) {
    // The file has the plain name: the server decodes a%20b%26c.png back to it. The other two
    // identifiers have no picture here, so their requests are made and fail, and one app is left.
    hrtest::WriteFile(content / "CrossPromotion/Icons/a b&c.png",
                      hrtest::ReadFile(content / "CrossPromotion/Icons/com.orin.citytaxi.png"));
    SetApps(R"({"Group1": ["../OrinAnalytics/com.orin.herorescue", "a b&c", "x?y#z"]})");
    Launch();
    RunToTheEnd();
    const auto iconTargets = TargetsStartingWith("/CrossPromotion/Icons/");
    ASSERT_EQ(iconTargets.size(), 3u);
    EXPECT_TRUE(iconTargets[0].starts_with("/CrossPromotion/Icons/..%2FOrinAnalytics%2Fcom.orin.herorescue.png?random="))
        << iconTargets[0];
    EXPECT_TRUE(iconTargets[1].starts_with("/CrossPromotion/Icons/a%20b%26c.png?random=")) << iconTargets[1];
    EXPECT_TRUE(iconTargets[2].starts_with("/CrossPromotion/Icons/x%3Fy%23z.png?random=")) << iconTargets[2];
    ASSERT_EQ(icons.size(), 1u);
    ASSERT_EQ(icons[0]->size(), 1u);
    EXPECT_EQ((*icons[0])[0].packageName, "a b&c");
    EXPECT_EQ((*icons[0])[0].url, std::string(kStore) + "a%20b%26c");
}

// Each list loses just the apps whose own picture was refused: the icons lose citytaxi and
// skyracer, the interstitials farmfrenzy, the banners skyracer. No refusal carries over to another
// list.
TEST_F(CrossPromoServer, PicturesTheDecoderRefusesCountAsFailedDownloads) {
    const fs::path folder = content / "CrossPromotion";
    fs::copy_file(kHostile / "bomb8_8192.png", folder / "Icons/com.orin.citytaxi.png",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(kHostile / "dht_overflow.jpg", folder / "Interstitials/com.orin.farmfrenzy.jpg",
                  fs::copy_options::overwrite_existing);
    // Half of a real picture has a proper beginning and breaks off in its data, unlike the plain
    // text written below, which is no picture from its first byte.
    const std::string banner = hrtest::ReadFile(folder / "Banner/com.orin.skyracer.jpg");
    hrtest::WriteFile(folder / "Banner/com.orin.skyracer.jpg", banner.substr(0, banner.size() / 2));
    hrtest::WriteFile(folder / "Icons/com.orin.skyracer.png", "not a picture at all");
    Launch();
    RunToTheEnd();
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(PackagesOf(icons[0]), (std::vector<std::string>{"com.orin.farmfrenzy"}));
    ASSERT_EQ(interstitials.size(), 1u);
    EXPECT_EQ(PackagesOf(interstitials[0]), (std::vector<std::string>{"com.orin.citytaxi", "com.orin.skyracer"}));
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(PackagesOf(banners[0]), (std::vector<std::string>{"com.orin.citytaxi", "com.orin.farmfrenzy"}));
    for (const char* refused : {"icon picture of com.orin.citytaxi", "interstitial picture of com.orin.farmfrenzy",
                                "banner picture of com.orin.skyracer", "icon picture of com.orin.skyracer"})
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, std::string("CrossPromotionServerController: the ") + refused))
            << refused << "\n" << AllLines(log);
}

// Each failed download gets an error line that says what was asked, from where and what
// happened, beside the lines the client always wrote.
TEST_F(CrossPromoServer, FailedDownloadsSayWhatWasAskedFromWhereAndWhatHappened) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string asked;     // the error line starts with this, then the request URL
        std::string happened;  // and goes on with this
        std::string outcome;   // and ends with this
        std::string kept;      // the line written beside it, at the information level
    };
    const std::string C = "OrinLogsManager: CrossPromotionServerController: ";
    // Each case breaks a different step: the switch answer, the document, the download of a
    // picture, and the decoding of a picture that did arrive. The last says refused instead of
    // failed.
    const Case cases[] = {
        {"switch answer too long",
         [this] {
             // 5000 characters pass the limit of 4096 bytes, so the request fails and the switch
             // counts as off.
             SetGroups(R"({"com.orin.herorescue": {"group": "Group1", "enabled": ")" + std::string(5000, '1') + R"("}})");
         },
         C + "the switch answer from ", " failed: Response body exceeds the limit of 4096 bytes", "; it reads as off",
         C + "Cross Promotion Is Disabled From Server Side"},
        {"apps document missing", [this] { fs::remove(content / "CrossPromotion/MoreApps.json"); },
         C + "the apps document from ", " failed: HTTP/1.1 404 Not Found", "; nothing to promote", "HTTP/1.1 404 Not Found"},
        {"banner picture missing",
         [this] { fs::remove(content / "CrossPromotion/Banner/com.orin.farmfrenzy.jpg"); },
         C + "the banner picture of com.orin.farmfrenzy from ", " failed: HTTP/1.1 404 Not Found",
         "; left out of the banner list", C + "Load Cross Promo Banner Error: HTTP/1.1 404 Not Found"},
        {"icon picture refused",
         [this] { hrtest::WriteFile(content / "CrossPromotion/Icons/com.orin.citytaxi.png", "no picture"); },
         C + "the icon picture of com.orin.citytaxi from ", " was refused: ", "; left out of the icon list", ""},
    };
    const std::string url = server->BaseUrl() + "CrossPromotion/";
    // Parallel to cases, matched by i. Addresses with a random value stop at random= because the
    // number changes with each request.
    const std::string where[] = {url + "EnableController.php?unique_identifier=com.orin.herorescue", url + "MoreApps.json?random=",
                                 url + "Banner/com.orin.farmfrenzy.jpg?random=", url + "Icons/com.orin.citytaxi.png?random="};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Known good answers are written first and prepare damages something afterwards; the other
        // way round, its change to the groups file or the document would be overwritten.
        SetApps(R"({"Group1": ["com.orin.citytaxi", "com.orin.farmfrenzy"]})");
        SetGroups(R"({"com.orin.herorescue": {"group": "Group1", "enabled": true}})");
        c.prepare();
        log.Clear();
        auto& controller = Launch();
        RunToTheEnd();
        int found = 0;
        for (const auto& line : log.lines()) {
            if (line.level != engine::LogLevel::Error || !line.text.starts_with(c.asked + where[i])) continue;
            ++found;
            EXPECT_NE(line.text.find(c.happened), std::string::npos) << line.text;
            EXPECT_TRUE(line.text.ends_with(c.outcome)) << line.text;
        }
        EXPECT_EQ(found, 1) << AllLines(log);
        if (!c.kept.empty()) {
            EXPECT_TRUE(log.Contains(engine::LogLevel::Info, c.kept)) << AllLines(log);
        }
        // Destroying the host takes its child, the controller, with it, so the next Launch starts
        // with a single one; the copy then puts back the files this case deleted or replaced.
        world.Destroy(controller.gameObject().transform().parent()->gameObject());
        world.Tick(1.0 / 60);
        fs::copy(kSamples, content.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        ++i;
    }
}

// The document is well-formed, closed with an element without a comma, so its size alone stops it.
// At 300 KiB and more it lies above the cap, which the 262,131 bytes of kDeepApps still fit.
TEST_F(CrossPromoServer, AnOversizedDocumentIsAFailedRequest) {
    std::string huge = R"({"Group1": [)";
    while (huge.size() < 300 * 1024) huge += R"("com.orin.citytaxi",)";
    huge += R"("com.orin.citytaxi"]})";
    SetApps(huge);
    Launch();
    RunToTheEnd();
    ExpectNoEvents();
    EXPECT_TRUE(TargetsStartingWith("/CrossPromotion/Icons/").empty());
}

TEST_F(CrossPromoServer, AnOversizedPictureIsAFailedDownload) {
    auto& controller = Launch();
    // Setting the limit after Launch is early enough: no frame has run yet, and the pictures are
    // asked for after the group, switch and document answers.
    controller.maxPictureBytes = 16 * 1024;  // the sample interstitials are larger, the icons smaller
    RunToTheEnd();
    EXPECT_EQ(icons.size(), 1u);
    // With all three interstitial pictures too large, the list is left out altogether instead of
    // being raised empty; the three log lines are one for each app.
    EXPECT_TRUE(interstitials.empty());
    EXPECT_EQ(log.Count("OrinLogsManager: CrossPromotionServerController: LoadInterstitials: "), 3);
}

struct FaultCase {
    const char* name;
    ServerFaults faults;
    const char* line;  // part of the one error line: the group request's error text
};

class CrossPromoFaults : public CrossPromoServer, public testing::WithParamInterface<FaultCase> {};

// The faults already act on the first request, the group query, so the document is not asked for.
// The timeout of one second keeps the stalling case short and makes it end as timed out.
TEST_P(CrossPromoFaults, EndTheFetchAtTheGroupRequestWithItsError) {
    server->SetFaults(GetParam().faults);
    Launch(DomainName::DOMAIN_1, /*timeoutSeconds=*/1);
    RunToTheEnd();
    ExpectNoEvents();
    int errors = 0;
    for (const auto& line : log.lines())
        errors += line.level == engine::LogLevel::Error &&
                  line.text.starts_with("OrinLogsManager: CrossPromotionServerController: ") &&
                  line.text.find(GetParam().line) != std::string::npos;
    EXPECT_EQ(errors, 1) << AllLines(log);
    EXPECT_TRUE(TargetsStartingWith("/CrossPromotion/MoreApps.json").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Server, CrossPromoFaults,
    testing::Values(FaultCase{"status500", ServerFaults{0, 500, false, false}, "HTTP/1.1 500"},
                    FaultCase{"stalling", ServerFaults{3000, 0, false, false}, "timed out"},
                    FaultCase{"truncated", ServerFaults{0, 0, true, false}, ""}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Asks for no particular message: the fetch has to end by itself, within the limit of RunToTheEnd,
// and raise no list.
TEST_F(CrossPromoServer, GarbageAnswersLoadNothing) {
    server->SetFaults(ServerFaults{0, 0, false, true});
    Launch();
    RunToTheEnd();
    ExpectNoEvents();
}

TEST_F(CrossPromoServer, AnUnreachableServerEndsWithOneErrorLine) {
    const std::string base = server->BaseUrl();
    // Stopped after SetUp has stored its address, so the controller asks a port where the server
    // no longer listens.
    server->Stop();
    Launch();
    RunToTheEnd();
    ExpectNoEvents();
    // Counts error lines of any part that logs with this prefix, so 1 also means that the failed
    // group request is not followed by further failing requests.
    int errors = 0;
    for (const auto& line : log.lines())
        errors += line.level == engine::LogLevel::Error && line.text.starts_with("OrinLogsManager: ");
    EXPECT_EQ(errors, 1);
}

TEST_F(CrossPromoServer, NoServerChosenFetchesNothing) {
    // DOMAIN_2 is a server domain without a base URL in this deployment.
    for (DomainName domain : {DomainName::NONE, DomainName::DOMAIN_5, DomainName::DOMAIN_2}) {
        // Each domain gets a world and a capture of its own, so a line or routine from one domain
        // cannot pass for another's. The fixture's server runs just to show that it receives
        // nothing.
        engine::ScopedLogCapture lines;
        engine::World other;
        other.AddSystem<engine::HttpPollSystem>();
        other.BeginBatch();
        auto& hostObject = other.CreateObject("OrinAllPluginsDonotDestroy");
        hostObject.AddComponent<OrinAllPluginsDonotDestroy>()->_domianNameURL = domain;
        other.CreateObject("CrossPromotionServerController").AddComponent<CrossPromotionServerController>();
        other.EndBatch();
        other.Tick(1.0 / 60);
        EXPECT_EQ(other.runningRoutineCount(), 0);
        EXPECT_TRUE(lines.Contains(engine::LogLevel::Error, "OrinLogsManager: CrossPromotionServerController: Dear "
                                                            "Developer Select Domain Name For Cross Promotion"))
            << static_cast<int>(domain);
    }
    EXPECT_TRUE(server->ReceivedTargets().empty());
    ExpectNoEvents();
}

TEST_F(CrossPromoServer, EnablingAgainFetchesAgainAndADestroyedControllerCancelsItsRequests) {
    auto& controller = Launch();
    RunToTheEnd();
    // Disabling and enabling starts the whole fetch again and raises fresh lists, compared as
    // shared pointers: the same apps, but not the same object.
    controller.SetEnabled(false);
    controller.SetEnabled(true);
    RunToTheEnd();
    EXPECT_EQ(icons.size(), 2u);
    EXPECT_NE(icons[0], icons[1]);  // a new list each time

    // The answers are held back so that the request is still open when the controller is
    // destroyed. Its routine has to end without them, and the count of icon lists has to stay at
    // 2.
    server->PauseAnswers();
    controller.SetEnabled(false);
    controller.SetEnabled(true);
    world.Tick(1.0 / 60);
    world.Destroy(controller.gameObject());
    world.Tick(1.0 / 60);
    EXPECT_EQ(world.runningRoutineCount(), 0);
    server->ResumeAnswers();
    EXPECT_EQ(icons.size(), 2u);
}

}  // namespace
}  // namespace game
