// Per-app settings: identity, the ad SDK's app key, the maker's server choice with its base
// URLs, and the store and web links. One JSON file (assets/settings.json by default):
//
//   {
//     "packageIdentifier": "com.orin.herorescue",   // the app's package identifier
//     "version": "1.0",
//     "platform": "Desktop",                         // "Desktop" or "Android"
//     "adAppKey": "…",                               // the mediation SDK's app key
//     "domain": "DOMAIN_1",                          // which server: NONE, DOMAIN_1 … DOMAIN_5
//     "domainURLs": {"DOMAIN_1": "http://127.0.0.1:8765/", …},  // base URLs, each ending in "/"
//     "storeWebAddress": "https://play.google.com",  // the app store's web address
//     "developerAccount": "…",                       // the maker's account name in the store
//     "moreGamesLink": "…", "privacyLink": "…",
//     "otherGames": ["…", "…", "…", "…"],            // four addresses
//     "collectorURL": ""                             // optional: where analytics batches go
//   }
// An absent or empty "collectorURL" means the configured server's base URL followed by
// "OrinAnalytics/collect" (none when no server is configured); any other value must be an
// absolute http(s) URL.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>

namespace game {

struct AppSettings {
    std::string packageIdentifier = "com.orin.herorescue";
    std::string version = "1.0";
    std::string platform = "Desktop";
    std::string adAppKey;
    std::string domain = "NONE";
    std::map<std::string, std::string> domainURLs;  // "DOMAIN_1" … "DOMAIN_4" → base URL
    std::string storeWebAddress;
    std::string developerAccount;
    std::string moreGamesLink;
    std::string privacyLink;
    std::array<std::string, 4> otherGames;
    std::string collectorURL;  // as written; CollectorURL() applies the default
    // Optional "showFrameRate" (default false): the frame-rate line (FPS_Test_) shows from the
    // launch.
    bool showFrameRate = false;

    // Where analytics batches are sent: collectorURL, else ServerBaseURL() + "OrinAnalytics/collect",
    // or "" when neither is set.
    std::string CollectorURL() const;

    // The base URL of the configured domain, or "" when none is configured.
    std::string ServerBaseURL() const;

    // Parses a settings document. On failure returns nothing and sets `error` to one line
    // naming the first bad field.
    static std::optional<AppSettings> Parse(const std::string& jsonText, std::string& error);
    static std::optional<AppSettings> Load(const std::string& path, std::string& error);
};

// True for the domains that can have a server: DOMAIN_1 … DOMAIN_4 (NONE and DOMAIN_5 never do).
bool IsServerDomain(const std::string& domain);

// True for an absolute http(s) URL ending in "/".
bool IsServerBaseURL(const std::string& url);

}  // namespace game
