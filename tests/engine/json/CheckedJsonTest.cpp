/*
 * Feeds small JSON objects to the checked readers and compares the exact text they report. A
 * report collects lines under a prefix, and an entry made on it adds the file name and its own
 * label, so a fault reads as prefix, file, label, path and reason. An entry that has failed stays
 * failed, which is why the table test builds a new one for each case.
 */
#include "engine/json/CheckedJson.h"

#include "engine/core/Log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace engine {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

// Each read on a fresh entry of {"n": 2.5, "i": 7, "s": "x", "v": [1, 2, 3], ...}: what it gives
// back and the one line it reports.
TEST(JsonEntry, EachReadReportsItsFirstFaultAsOneLine) {
    // The value of big is 2^64 - 1, which an unsigned 64-bit integer holds and a signed one does
    // not.
    const json obj = json::parse(R"({"n": 2.5, "i": 7, "big": 18446744073709551615, "s": "x", "empty": "",
                                     "v": [1, 2, 3], "bad": [1, "2", 3], "far": [1, 2, 1e6], "o": {}, "l": []})");
    struct Case {
        const char* name;
        std::function<bool(JsonEntry&)> read;
        bool ok;
        const char* line;  // "" for none
    };
    // Targets for the reads to write to, shared by the cases; the checks look at the returned
    // result and the reported line.
    float f = 0;
    int i = 0;
    std::string s;
    Vec3 v;
    // In numberOutside the path "at" and the key "n" join as "at.n", and 2.5 falls below the
    // minimum of 3. In hugeUnsigned the line shows the largest signed 64-bit value, where a plain
    // wrap would give -1. Entries of a vector are counted from 0, so "entry 2" is the third.
    const Case cases[] = {
        {"number", [&](JsonEntry& e) { return e.Number(obj, "", "n", f, 0, 10); }, true, ""},
        {"numberOutside", [&](JsonEntry& e) { return e.Number(obj, "at", "n", f, 3, 10); }, false,
         "Content f.json: level 1: at.n: 2.5 outside 3..10"},
        {"numberIsText", [&](JsonEntry& e) { return e.Number(obj, "", "s", f, 0, 10); }, false,
         "Content f.json: level 1: s: expected a number, got \"x\""},
        {"optionalAbsent", [&](JsonEntry& e) { return e.Number(obj, "", "none", f, 0, 1, false); }, true, ""},
        {"requiredAbsent", [&](JsonEntry& e) { return e.Int(obj, "", "none", i, 0, 1); }, false,
         "Content f.json: level 1: none: missing"},
        {"intFromFraction", [&](JsonEntry& e) { return e.Int(obj, "", "n", i, 0, 10); }, false,
         "Content f.json: level 1: n: expected a whole number, got 2.5"},
        {"hugeUnsigned", [&](JsonEntry& e) { return e.Int(obj, "", "big", i, 0, 10); }, false,
         "Content f.json: level 1: big: 9223372036854775807 outside 0..10"},
        {"emptyText", [&](JsonEntry& e) { return e.String(obj, "", "empty", s); }, false,
         "Content f.json: level 1: empty: must not be empty"},
        {"choice", [&](JsonEntry& e) { return e.Choice(obj, "", "s", s, {"a", "b"}); }, false,
         "Content f.json: level 1: s: expected one of \"a\", \"b\", got \"x\""},
        {"vector", [&](JsonEntry& e) { return e.Vector3(obj, "", "v", v, true, -5, 5); }, true, ""},
        {"vectorWithText", [&](JsonEntry& e) { return e.Vector3(obj, "", "bad", v, true, -5, 5); }, false,
         "Content f.json: level 1: bad: expected [x, y, z] numbers, got [1,\"2\",3]"},
        {"vectorOutside", [&](JsonEntry& e) { return e.Vector3(obj, "", "far", v, true, -5, 5); }, false,
         "Content f.json: level 1: far: entry 2 is 1000000, outside -5..5"},
        {"objectIsList", [&](JsonEntry& e) { return e.Object(obj, "", "l") != nullptr; }, false,
         "Content f.json: level 1: l: expected an object, got []"},
        {"listIsObject", [&](JsonEntry& e) { return e.Array(obj, "", "o") != nullptr; }, false,
         "Content f.json: level 1: o: expected a list, got {}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        JsonReport report(lines, "Content ");
        JsonEntry entry(report, "f.json", "level 1: ");
        // Has to exist before the read, since the line is expected in the log as well as in the
        // report, once in each.
        ScopedLogCapture log;
        EXPECT_EQ(c.read(entry), c.ok);
        EXPECT_EQ(entry.failed(), !c.ok);
        if (*c.line) {
            EXPECT_THAT(lines, ElementsAre(c.line));
            EXPECT_EQ(log.Count(c.line), 1);
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST(JsonEntry, AFailedEntryAddsNoFurtherLine) {
    const json obj = json::parse(R"({"a": "x", "b": "y"})");
    std::vector<std::string> lines;
    JsonReport report(lines, "Settings ");
    JsonEntry entry(report, "s.json", "");
    float f = 0;
    EXPECT_FALSE(entry.Number(obj, "", "a", f, 0, 1));
    EXPECT_FALSE(entry.Number(obj, "", "b", f, 0, 1));
    // The key "a" is there, yet an entry that has already failed gives null.
    EXPECT_EQ(entry.Member(obj, "", "a"), nullptr);
    EXPECT_THAT(lines, ElementsAre("Settings s.json: a: expected a number, got \"x\""));
}

TEST(DescribeJson, CutsLongValuesToFortyCharacters) {
    EXPECT_EQ(DescribeJson(json("short")), "\"short\"");
    const std::string described = DescribeJson(json(std::string(100, 'a')));
    // The quoted text is 102 characters long; 37 of them are kept and the three dots bring it to
    // 40.
    EXPECT_EQ(described.size(), 40u);
    EXPECT_EQ(described.substr(37), "...");
    EXPECT_EQ(DescribeJson(json(std::string("\xff"))), "\"\xEF\xBF\xBD\"");  // invalid UTF-8 replaced
}

}  // namespace
}  // namespace engine
