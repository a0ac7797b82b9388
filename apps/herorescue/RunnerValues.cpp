/*
 * Turns numbers, preferences and raw bytes into text for output and error lines. Escaping and
 * cutting are kept apart: one shared routine walks the characters, and its callers choose whether
 * bytes are escaped on the way.
 */
#include "apps/herorescue/RunnerValues.h"

#include <cstdio>

#include "engine/prefs/PlayerPrefs.h"

namespace app {

std::string EscapeControlBytes(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Unsigned, so that UTF-8 bytes from 0x80 up pass the test below even where char is
        // signed.
        auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b != 0x7F) {
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", b);
            out += buf;
        }
    }
    return out;
}

namespace {

// The bytes up to `maxChars` characters (UTF-8 sequences count as one), each written by
// `write`, then "…" when there were more.
template <typename Write>
std::string CutAt(std::string_view bytes, std::size_t maxChars, Write write) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
        // Only the first byte of a character is counted, so a cut never splits a UTF-8 sequence.
        // With a limit of 2, "ab" comes back whole and "abc" becomes "ab…".
        if (!continuation && chars++ == maxChars) return out + "\u2026";
        write(out, bytes.substr(i, 1));
    }
    return out;
}

}  // namespace

std::string EchoOf(std::string_view bytes, std::size_t maxChars) {
    // The limit counts characters before escaping, so the result can be longer than maxChars.
    return CutAt(bytes, maxChars, [](std::string& out, std::string_view b) { out += EscapeControlBytes(b); });
}

std::string CutOff(std::string_view text, std::size_t maxChars) {
    return CutAt(text, maxChars, [](std::string& out, std::string_view b) { out += b; });
}

std::string FormatNumber(double v) {
    char buf[64];
    // This keeps six significant digits: 0.5 stays 0.5, while 1234567 becomes 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

std::string PrefValue(const std::string& key) {
    // The key is tested first, because the default of 0 would look like a stored 0.
    return engine::PlayerPrefs::HasKey(key) ? std::to_string(engine::PlayerPrefs::GetInt(key, 0)) : "absent";
}

}  // namespace app
