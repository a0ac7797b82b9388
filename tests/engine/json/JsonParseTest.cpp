/*
 * Checks that the parser refuses deep nesting with its own fault, apart from syntax errors, and
 * says at which byte it gave up. The depth counter is also tested alone, as its answer depends on
 * telling brackets inside strings from real ones.
 */
#include "engine/json/JsonParse.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

// Balanced empty lists inside one another: 3 levels give "[[[]]]", which has depth 3.
std::string Nested(int levels, const std::string& inner = "") {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

TEST(ParseJson, RefusesNestingPastTheLimitAndTakesItAtTheLimit) {
    struct Case {
        const char* name;
        std::string text;
        JsonFault fault;
        // Counted from 1; a 0 on a failing case leaves the position unchecked.
        std::size_t byte;
    };
    // The limit is 64 and counts objects and lists alike. In objectsTooDeep the five characters
    // before the lists already open one level, so the 64th list bracket is level 65, at byte 5 +
    // 64 = 69. Depth wins over syntax: unclosedAndTooDeep is also cut short, yet gives TooDeep.
    // Text that ends early is reported one past its last byte, so "[1, 2" gives 6.
    const Case cases[] = {
        {"flat", R"({"a": 1, "b": [1, 2]})", JsonFault::None, 0},
        {"atTheLimit", Nested(kMaxJsonDepth), JsonFault::None, 0},
        {"objectsAtTheLimit", std::string(R"({"a":)") + Nested(kMaxJsonDepth - 1) + "}", JsonFault::None, 0},
        {"oneTooDeep", Nested(kMaxJsonDepth + 1), JsonFault::TooDeep, std::size_t(kMaxJsonDepth + 1)},
        {"objectsTooDeep", std::string(R"({"a":)") + Nested(kMaxJsonDepth) + "}", JsonFault::TooDeep, 69},
        {"theCrashingDocument", "{\"Group1\":" + Nested(131060) + "}", JsonFault::TooDeep, 74},
        // Brackets inside strings, escaped quotes and backslashes are text, not nesting.
        {"bracketsInStrings", "[\"" + std::string(200, '[') + "\"]", JsonFault::None, 0},
        {"escapedQuote", "[\"\\\"[[[[\", \"\\\\\"]", JsonFault::None, 0},
        {"deepAfterAString", "[\"]]]]\"," + Nested(kMaxJsonDepth) + "]", JsonFault::TooDeep, 72},
        {"unclosedAndTooDeep", Nested(kMaxJsonDepth + 1).substr(0, kMaxJsonDepth + 1), JsonFault::TooDeep,
         std::size_t(kMaxJsonDepth + 1)},
        {"notJson", "<html>", JsonFault::Syntax, 1},
        {"cutShort", "[1, 2", JsonFault::Syntax, 6},
        {"empty", "", JsonFault::Syntax, 1},
        {"trailingText", "{} x", JsonFault::Syntax, 4},
        {"numberOverflow", "[1e999]", JsonFault::Syntax, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedJson parsed = ParseJson(c.text);
        EXPECT_EQ(parsed.fault, c.fault);
        EXPECT_EQ(parsed.ok(), c.fault == JsonFault::None);
        EXPECT_EQ(parsed.value.is_discarded(), c.fault != JsonFault::None);
        if (c.fault != JsonFault::None && c.byte > 0) {
            EXPECT_EQ(parsed.byte, c.byte);
        }
        switch (c.fault) {
            case JsonFault::None: EXPECT_EQ(parsed.error, ""); break;
            case JsonFault::TooDeep: EXPECT_EQ(parsed.error, "nested deeper than 64 levels"); break;
            // Only the start is compared, as the rest of a syntax message varies with the text.
            case JsonFault::Syntax: EXPECT_EQ(parsed.error.rfind("bad JSON", 0), 0u) << parsed.error; break;
        }
    }
}

TEST(ParseJson, KeepsTheValueAndHonoursAnotherLimit) {
    const ParsedJson parsed = ParseJson(R"({"list": [1, "two", {"three": 3}]})");
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value["list"][2]["three"], 3);
    // The limit is inclusive: three levels pass at 3 and fail at 2, and the message names the
    // limit given.
    EXPECT_EQ(ParseJson("[[[1]]]", 3).fault, JsonFault::None);
    const ParsedJson refused = ParseJson("[[[1]]]", 2);
    EXPECT_EQ(refused.fault, JsonFault::TooDeep);
    EXPECT_EQ(refused.error, "nested deeper than 2 levels");
}

TEST(JsonNestingDepth, CountsOutsideStringsAndStopsPastTheLimit) {
    EXPECT_EQ(JsonNestingDepth("1", 10), 0);
    EXPECT_EQ(JsonNestingDepth(R"({"a": [[], {"b": [1]}]})", 10), 4);
    EXPECT_EQ(JsonNestingDepth(R"(["[{[{", "\\", "\"["])", 10), 1);
    // Counting ends at the first level past the limit, so 1000 levels give 10 + 1.
    EXPECT_EQ(JsonNestingDepth(Nested(1000), 10), 11);
    // Closing brackets with nothing open do not go below zero.
    EXPECT_EQ(JsonNestingDepth("]]]][[", 10), 2);
}

}  // namespace
}  // namespace engine
