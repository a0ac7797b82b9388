/*
 * Turns the prize document into a list whose index gives the day. LoadDailyPrizes reads the file's
 * bytes and hands them to ParseDailyPrizes, which checks the document's shape and passes each
 * entry to ReadPrize. A fault in the document as a whole yields an empty list, while a fault in
 * one entry yields an empty prize in its place. Faults are reported as lines and returned as
 * values, so callers get a usable list either way.
 */
#include "platform/daily_rewards/DailyPrizes.h"
#include "engine/json/CheckedJson.h"
#include "engine/json/JsonParse.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>


namespace platform::daily_rewards {

namespace {

using nlohmann::json;

// The cast matters: where char is signed, bytes of UTF-8 text above 0x7F would be negative and
// count as control bytes. Spaces pass.
bool IsWord(const std::string& s) {
    return !s.empty() && std::none_of(s.begin(), s.end(), [](char ch) {
        auto b = static_cast<unsigned char>(ch);
        return b < 0x20 || b == 0x7F;
    });
}

// The prize of one entry, or a prize granting nothing (with a line) when the entry is bad.
DailyPrize ReadPrize(engine::JsonReport& report, const json& entry, int day, std::string_view source) {
    engine::JsonEntry e(report, std::string(source), "prize " + std::to_string(day) + ": ");
    const std::string fallback = "; day " + std::to_string(day) + " grants nothing";
    if (!entry.is_object()) {
        e.Fail("", "not an object" + fallback);
        return {};
    }
    const json* key = e.Member(entry, "", "targetKey", true, fallback);
    if (!key) return {};
    if (!key->is_string() || !IsWord(key->get<std::string>())) {
        e.Fail("targetKey", "not a word without control bytes" + fallback);
        return {};
    }
    const json* amount = e.Member(entry, "", "amount", true, fallback);
    if (!amount) return {};
    // Whole numbers from 0 are read as unsigned; negative ones as signed.
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    // The type test comes first, so -1 and 100.0 are refused, being stored as signed and floating
    // point. Comparing in 64 bits before the cast keeps 2147483648 from wrapping to a negative
    // amount.
    if (!amount->is_number_unsigned() || amount->get<std::uint64_t>() > kMax) {
        e.Fail("amount", "not a whole number from 0 to 2147483647" + fallback);
        return {};
    }
    return {key->get<std::string>(), static_cast<int>(amount->get<std::uint64_t>())};
}

}  // namespace

std::vector<DailyPrize> ParseDailyPrizes(std::string_view text, std::string_view source) {
    std::vector<std::string> lines;  // logged as they come; the caller keeps none
    engine::JsonReport report(lines, "Content ");
    const engine::ParsedJson parsed = engine::ParseJson(text);
    const json& doc = parsed.value;
    // Tested before the general parse failure so that excessive nesting is logged with its own
    // message.
    if (parsed.fault == engine::JsonFault::TooDeep) {
        report.Line(source, parsed.error + "; no daily prizes");
        return {};
    }
    if (doc.is_discarded()) {
        report.Line(source, "not valid JSON; no daily prizes");
        return {};
    }
    auto list = doc.is_object() ? doc.find("prizes") : doc.end();
    // The order of the tests matters: `list` is dereferenced only once it is known to point at a
    // member.
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
        report.Line(source, "prizes: not a list; no daily prizes");
        return {};
    }
    if (list->empty()) report.Line(source, "prizes: empty; no daily prizes");
    std::vector<DailyPrize> prizes;
    for (const json& entry : *list) {
        // Checked before adding, so of 400 entries the first 366 are kept, and one line covers all
        // the rest.
        if (static_cast<int>(prizes.size()) == kMaxPrizeDays) {
            report.Line(source, "prizes: more than " + std::to_string(kMaxPrizeDays) + " days; the rest are left out");
            break;
        }
        // The size before the push gives the day: with two prizes stored, this entry is day 3. Bad
        // entries must be pushed too, or later days would shift.
        prizes.push_back(ReadPrize(report, entry, static_cast<int>(prizes.size()) + 1, source));
    }
    return prizes;
}

std::vector<DailyPrize> LoadDailyPrizes(const std::filesystem::path& file) {
    const std::string source = file.filename().string();
    std::vector<std::string> lines;  // logged as they come; the caller keeps none
    engine::JsonReport report(lines, "Content ");
    std::error_code ec;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    // The regular-file test is needed because some platforms let a directory be opened as a
    // stream. An empty file passes as empty text and is left to the parser to judge.
    if (std::filesystem::is_regular_file(file, ec) && in) text << in.rdbuf();
    if (!std::filesystem::is_regular_file(file, ec) || !in || in.bad()) {
        report.Line(source, "cannot be read; no daily prizes");
        return {};
    }
    return ParseDailyPrizes(text.str(), source);
}

}  // namespace platform::daily_rewards
