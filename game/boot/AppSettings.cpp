/*
 * Turns the settings JSON into an AppSettings and works out the server addresses from it. Load
 * reads the file and hands its text to Parse, which checks the fields in a fixed order and stops
 * at the first fault, so a caller gets either a filled struct or one error line. ServerBaseURL and
 * CollectorURL work on the parsed fields later, and rely on the URL form that Parse has enforced.
 */
#include "game/boot/AppSettings.h"
#include "engine/json/JsonParse.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace game {
namespace {

using nlohmann::json;

// Writes `out` only on success and `error` only on failure. An empty string passes here; fields
// that need more are checked afterwards in Parse.
bool ReadString(const json& doc, const char* key, std::string& out, std::string& error) {
    auto it = doc.find(key);
    if (it == doc.end()) {
        error = std::string("settings: missing \"") + key + "\"";
        return false;
    }
    if (!it->is_string()) {
        error = std::string("settings: \"") + key + "\" must be a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

// Wider than IsServerDomain: NONE and DOMAIN_5 may be chosen, but "domainURLs" refuses them as
// keys, so with either ServerBaseURL gives "".
bool IsDomainName(const std::string& s) {
    return s == "NONE" || s == "DOMAIN_5" || IsServerDomain(s);
}

}  // namespace

bool IsServerDomain(const std::string& domain) {
    return domain == "DOMAIN_1" || domain == "DOMAIN_2" || domain == "DOMAIN_3" || domain == "DOMAIN_4";
}

bool IsServerBaseURL(const std::string& url) {
    bool scheme = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    // Without "://" find returns npos and the sum wraps round to 2; the result is unaffected, as
    // `scheme` is then false.
    std::string::size_type hostStart = url.find("://") + 3;
    return scheme && url.size() > hostStart + 1 && url.back() == '/' &&
           url.find_first_of(" \t\r\n") == std::string::npos;
}

std::string AppSettings::ServerBaseURL() const {
    auto it = domainURLs.find(domain);
    // Parse doesn't require an entry for the chosen domain, so even DOMAIN_1 can end up here with
    // no URL.
    return it == domainURLs.end() ? std::string() : it->second;
}

std::string AppSettings::CollectorURL() const {
    if (!collectorURL.empty()) return collectorURL;
    const std::string base = ServerBaseURL();
    // The base ends in "/", as IsServerBaseURL demands, so the path is joined without a separator.
    return base.empty() ? std::string() : base + "OrinAnalytics/collect";
}

std::optional<AppSettings> AppSettings::Parse(const std::string& jsonText, std::string& error) {
    engine::ParsedJson parsed = engine::ParseJson(jsonText);
    const json& doc = parsed.value;
    // Tested before the general check below, so that too deep nesting is reported in the parser's
    // own words.
    if (parsed.fault == engine::JsonFault::TooDeep) {
        error = "settings: " + parsed.error;
        return std::nullopt;
    }
    if (doc.is_discarded() || !doc.is_object()) {
        error = "settings: not a JSON object";
        return std::nullopt;
    }
    AppSettings s;
    // Pairs each required key with the field it fills. The order decides which fault is reported:
    // with "version" and "domain" both missing, the error names "version".
    for (auto [key, field] : {std::pair{"packageIdentifier", &s.packageIdentifier}, std::pair{"version", &s.version},
                              std::pair{"platform", &s.platform}, std::pair{"adAppKey", &s.adAppKey},
                              std::pair{"domain", &s.domain}, std::pair{"storeWebAddress", &s.storeWebAddress},
                              std::pair{"developerAccount", &s.developerAccount},
                              std::pair{"moreGamesLink", &s.moreGamesLink}, std::pair{"privacyLink", &s.privacyLink}})
        if (!ReadString(doc, key, *field, error)) return std::nullopt;
    if (s.packageIdentifier.empty()) {
        error = "settings: \"packageIdentifier\" must not be empty";
        return std::nullopt;
    }
    if (s.platform != "Desktop" && s.platform != "Android") {
        error = "settings: \"platform\" must be \"Desktop\" or \"Android\"";
        return std::nullopt;
    }
    if (!IsDomainName(s.domain)) {
        error = "settings: \"domain\" must be one of NONE, DOMAIN_1 … DOMAIN_5";
        return std::nullopt;
    }
    auto urls = doc.find("domainURLs");
    if (urls == doc.end() || !urls->is_object()) {
        error = "settings: \"domainURLs\" must be an object";
        return std::nullopt;
    }
    // An empty object is accepted and leaves the map empty.
    for (auto& [name, value] : urls->items()) {
        if (!IsServerDomain(name)) {
            error = "settings: \"domainURLs\" has unknown key \"" + name + "\" (DOMAIN_1 … DOMAIN_4)";
            return std::nullopt;
        }
        // The type test must come first, because get<std::string>() throws on a value that isn't a
        // string.
        if (!value.is_string() || !IsServerBaseURL(value.get<std::string>())) {
            error = "settings: \"domainURLs\"." + name + " must be an http(s) URL ending in \"/\"";
            return std::nullopt;
        }
        s.domainURLs[name] = value.get<std::string>();
    }
    auto games = doc.find("otherGames");
    // The exact size keeps the indexing below within both the JSON array and the four-element
    // `otherGames`.
    if (games == doc.end() || !games->is_array() || games->size() != 4) {
        error = "settings: \"otherGames\" must be an array of four addresses";
        return std::nullopt;
    }
    for (size_t i = 0; i < 4; ++i) {
        if (!(*games)[i].is_string()) {
            error = "settings: \"otherGames\" must hold strings";
            return std::nullopt;
        }
        s.otherGames[i] = (*games)[i].get<std::string>();
    }
    if (auto collector = doc.find("collectorURL"); collector != doc.end()) {
        const bool http = collector->is_string() && (collector->get<std::string>().rfind("http://", 0) == 0 ||
                                                     collector->get<std::string>().rfind("https://", 0) == 0);
        // An empty string passes and leaves the default to CollectorURL. Unlike a base URL, a
        // value here needs no final slash, since CollectorURL returns it without adding a path.
        if (!collector->is_string() ||
            (!collector->get<std::string>().empty() &&
             (!http || collector->get<std::string>().find_first_of(" \t\r\n") != std::string::npos))) {
            error = "settings: \"collectorURL\" must be empty or an absolute http(s) URL";
            return std::nullopt;
        }
        s.collectorURL = collector->get<std::string>();
    }
    if (auto fps = doc.find("showFrameRate"); fps != doc.end()) {
        // Only a JSON boolean will do: 1 or "true" is an error.
        if (!fps->is_boolean()) {
            error = "settings: \"showFrameRate\" must be true or false";
            return std::nullopt;
        }
        s.showFrameRate = fps->get<bool>();
    }
    return s;
}

std::optional<AppSettings> AppSettings::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "settings: cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file sets the failbit of `text`, yet str() still gives "" for Parse to judge.
    text << in.rdbuf();
    auto s = Parse(text.str(), error);
    // Parse knows only the text, so the path is added here; the error for an unopened file already
    // names it.
    if (!s) error += " (" + path + ")";
    return s;
}

}  // namespace game
