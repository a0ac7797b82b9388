/*
 * Encodes identifiers for use in URLs and checks a link before it is opened. The check accepts
 * what the encoder can produce after the store prefix, so a link built from prefix and encoded
 * identifier passes unless the identifier is empty.
 */
#include "game/plugins/crosspromo/CrossPromoLinks.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "game/plugins/analytics/OrinLogsManager.h"

namespace game {
namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

bool IsHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

std::string Hex(unsigned char c, const char* format) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, format, c);
    return buffer;
}

}  // namespace

std::string EncodeUrlComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Read as unsigned so that bytes from 0x80 up do not turn negative and print as more than two
    // digits: the UTF-8 bytes C3 A9 give "%C3%A9".
    for (unsigned char c : text) {
        if (IsUnreserved(c))
            out.push_back(static_cast<char>(c));
        else
            out += Hex(c, "%%%02X");
    }
    return out;
}

bool IsStoreLink(std::string_view url, std::string_view storePrefix) {
    // Every string starts with an empty prefix, so a display whose storeBaseURL was left unset
    // would otherwise accept any link.
    if (!storePrefix.starts_with("https://") && !storePrefix.starts_with("http://")) return false;
    if (!url.starts_with(storePrefix) || url.size() == storePrefix.size()) return false;
    const std::string_view id = url.substr(storePrefix.size());
    for (std::size_t i = 0; i < id.size(); ++i) {
        const auto c = static_cast<unsigned char>(id[i]);
        if (IsUnreserved(c)) continue;
        // Both digits must lie inside the identifier: in "a%2F" the "%" is at 1 and 3 < 4 passes,
        // while "a%2" fails. A bare "/", "?" or "&" is refused below.
        if (c == '%' && i + 2 < id.size() && IsHex(static_cast<unsigned char>(id[i + 1])) &&
            IsHex(static_cast<unsigned char>(id[i + 2]))) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

void SendCrossPromoEvent(engine::World& world, const std::string& eventName) {
    if (OrinAnalyticsManager* analytics = OrinAnalyticsManager::Instance(world)) analytics->LogEvent(eventName);
}

void OpenStoreLink(engine::World& world, const engine::Object& source, const std::string& url,
                   const std::string& storePrefix) {
    if (!IsStoreLink(url, storePrefix)) {
        OrinLogsManager::DebugLogError(source, "not a store link of " + engine::PrintableText(storePrefix) + ": \"" +
                                                   engine::PrintableText(url) + "\"; not opened");
        return;
    }
    world.application().OpenURL(url);
}

}  // namespace game
