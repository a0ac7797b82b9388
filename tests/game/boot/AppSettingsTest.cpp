/*
 * Tests how settings are read from JSON text and how the server and collector addresses are
 * derived from them. Most tests take one valid document, change a single field, dump it to text
 * and parse it again, so a failure points at that field. Parse returns a value or nothing, and on
 * failure the error text says which field was wrong.
 */
#include "game/boot/AppSettings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

// Builds a new document on each call, so tests may edit theirs freely. It leaves out collectorURL
// and showFrameRate, which makes it the check that both are optional, and it gives addresses for
// DOMAIN_1 and DOMAIN_2 only.
nlohmann::json ValidSettings() {
    return nlohmann::json::parse(R"({
      "packageIdentifier": "com.example.game", "version": "2.1", "platform": "Android",
      "adAppKey": "key", "domain": "DOMAIN_2",
      "domainURLs": {"DOMAIN_1": "http://127.0.0.1:1/", "DOMAIN_2": "https://cfg.example/base/"},
      "storeWebAddress": "https://store.example", "developerAccount": "Dev",
      "moreGamesLink": "https://more.example", "privacyLink": "https://privacy.example",
      "otherGames": ["a", "b", "c", "d"]})");
}

TEST(AppSettings, ParsesEveryFieldAndPicksTheConfiguredServer) {
    std::string error;
    auto s = game::AppSettings::Parse(ValidSettings().dump(), error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->packageIdentifier, "com.example.game");
    EXPECT_EQ(s->platform, "Android");
    // The address comes from looking up domain in domainURLs: DOMAIN_2 is chosen, so the DOMAIN_1
    // entry is ignored.
    EXPECT_EQ(s->ServerBaseURL(), "https://cfg.example/base/");
    EXPECT_EQ(s->otherGames[3], "d");
}

TEST(AppSettings, DomainWithoutURLMeansNoServer) {
    // DOMAIN_3 and DOMAIN_5 are accepted names that have no entry in domainURLs, which gives an
    // empty address and not a parse error. An unknown name such as DOMAIN_9 is refused in the next
    // test.
    for (const char* domain : {"NONE", "DOMAIN_5", "DOMAIN_3"}) {
        auto doc = ValidSettings();
        doc["domain"] = domain;
        std::string error;
        auto s = game::AppSettings::Parse(doc.dump(), error);
        ASSERT_TRUE(s) << domain << ": " << error;
        EXPECT_EQ(s->ServerBaseURL(), "") << domain;
    }
}

TEST(AppSettings, RejectsBadDocumentsWithTheFieldNamed) {
    struct Case {
        const char* field;
        nlohmann::json value;  // null: remove the field
    };
    const Case cases[] = {
        {"packageIdentifier", nullptr}, {"packageIdentifier", 5},          {"packageIdentifier", ""},
        {"platform", "iOS"},            {"domain", "DOMAIN_9"},             {"domainURLs", "x"},
        {"otherGames", {"a", "b"}},     {"otherGames", {"a", "b", "c", 4}}, {"privacyLink", nullptr},
        {"collectorURL", 5},            {"collectorURL", "ftp://x.example/collect"},
        {"collectorURL", "collect"},    {"collectorURL", "http://a b/collect"},
        {"showFrameRate", "yes"},       {"showFrameRate", 1},
    };
    for (const auto& c : cases) {
        auto doc = ValidSettings();
        // A nullptr in the table becomes a JSON null, which selects removal here and is never
        // written into the document.
        if (c.value.is_null())
            doc.erase(c.field);
        else
            doc[c.field] = c.value;
        // Declared inside the loop, so a message left from an earlier row cannot satisfy the
        // search for the field name.
        std::string error;
        EXPECT_FALSE(game::AppSettings::Parse(doc.dump(), error)) << c.field << " = " << c.value;
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
    auto doc = ValidSettings();
    // The bad address sits under DOMAIN_1 while DOMAIN_2 is selected, so entries that are not in
    // use are checked as well.
    doc["domainURLs"]["DOMAIN_1"] = "ftp://127.0.0.1/";
    std::string error;
    EXPECT_FALSE(game::AppSettings::Parse(doc.dump(), error));
    EXPECT_FALSE(game::AppSettings::Parse("{not json", error));
    EXPECT_FALSE(game::AppSettings::Parse("[]", error));
}

TEST(AppSettings, TheFrameRateLineIsOffUnlessTheSettingsTurnItOn) {
    // The null row leaves the field out and so tests the default.
    for (auto [value, shown] : {std::pair{nlohmann::json(), false}, std::pair{nlohmann::json(false), false},
                                std::pair{nlohmann::json(true), true}}) {
        auto doc = ValidSettings();
        if (!value.is_null()) doc["showFrameRate"] = value;
        std::string error;
        auto s = game::AppSettings::Parse(doc.dump(), error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->showFrameRate, shown) << value;
    }
}

TEST(AppSettings, ServerBaseURLShape) {
    struct Case {
        const char* url;
        bool ok;
    };
    for (auto [url, ok] : {Case{"http://127.0.0.1:8765/", true}, Case{"https://a.example/x/", true},
                           Case{"http://127.0.0.1:8765", false}, Case{"file:///etc/", false},
                           Case{"http:///", false}, Case{"http://a b/", false}, Case{"", false}})
        EXPECT_EQ(game::IsServerBaseURL(url), ok) << url;
}

TEST(AppSettings, CollectorDefaultsToTheConfiguredServer) {
    struct Case {
        const char* domain;
        nlohmann::json collector;  // null: left out
        const char* expected;
    };
    // A missing or empty collectorURL falls back to the chosen server, and to an empty result when
    // there is none. An explicit address is used unchanged, even with domain NONE, and needs no
    // closing slash.
    const Case cases[] = {
        {"DOMAIN_2", nullptr, "https://cfg.example/base/OrinAnalytics/collect"},
        {"DOMAIN_2", "", "https://cfg.example/base/OrinAnalytics/collect"},
        {"DOMAIN_1", "", "http://127.0.0.1:1/OrinAnalytics/collect"},
        {"DOMAIN_2", "https://ingest.example/v1/batch", "https://ingest.example/v1/batch"},
        {"NONE", nullptr, ""},
        {"NONE", "http://ingest.example/", "http://ingest.example/"},
    };
    for (const Case& c : cases) {
        auto doc = ValidSettings();
        doc["domain"] = c.domain;
        if (!c.collector.is_null()) doc["collectorURL"] = c.collector;
        std::string error;
        auto s = game::AppSettings::Parse(doc.dump(), error);
        ASSERT_TRUE(s) << error;
        EXPECT_EQ(s->CollectorURL(), c.expected) << c.domain << " " << c.collector;
    }
}

TEST(AppSettings, TheShippedSettingsFileLoads) {
    std::string error;
    // Reads the real file from the source tree, so a change of server in assets/settings.json must
    // be matched in the two addresses below.
    auto s = game::AppSettings::Load(std::string(HR_SOURCE_DIR) + "/assets/settings.json", error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->ServerBaseURL(), "http://127.0.0.1:8765/");
    EXPECT_EQ(s->CollectorURL(), "http://127.0.0.1:8765/OrinAnalytics/collect");
}

}  // namespace
