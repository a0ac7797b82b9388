/*
 * Feeds JSON text and files to the daily prize parser and loader, then compares both the prizes
 * returned and the error lines logged. The rule running through the cases is that a prize's
 * position in the list is its day, so a bad entry is blanked in place while a document that is bad
 * as a whole gives an empty list. Each check opens its own log capture before the call, because
 * the messages are compared word for word.
 */
#include "platform/daily_rewards/DailyPrizes.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

using platform::daily_rewards::DailyPrize;
using platform::daily_rewards::kMaxPrizeDays;
using platform::daily_rewards::LoadDailyPrizes;
using platform::daily_rewards::ParseDailyPrizes;

namespace {

// Keeps the text of Error lines in the order they were logged and drops other levels, so an
// informational message cannot upset the exact comparisons below.
std::vector<std::string> ErrorLines(const engine::ScopedLogCapture& log) {
    std::vector<std::string> lines;
    for (const auto& line : log.lines())
        if (line.level == engine::LogLevel::Error) lines.push_back(line.text);
    return lines;
}

// An entry with a fault logs one line and leaves a blank prize, so those after it do not move up.
// In [7, {TotalStars, 5}] the 7 becomes day 1 with nothing to grant, and the 5 coins stay on day
// 2.
TEST(DailyPrizes, BadDocumentsGiveNoPrizesAndBadEntriesKeepTheirDay) {
    struct Case {
        const char* text;
        std::vector<DailyPrize> prizes;
        std::vector<std::string> errors;
    };
    const DailyPrize nothing{};
    // The amounts probe both ends of the range: 0 and 2147483647 are accepted, while -1 and
    // 2147483648 are refused rather than clamped or wrapped. A fraction and a number in quotes are
    // refused too.
    const Case cases[] = {
        {R"({"prizes": [{"targetKey": "TotalStars", "amount": 100}, {"targetKey": "Gems", "amount": 0}]})",
         {{"TotalStars", 100}, {"Gems", 0}},
         {}},
        {"{", {}, {"Content p.json: not valid JSON; no daily prizes"}},
        {"", {}, {"Content p.json: not valid JSON; no daily prizes"}},
        {"[1, 2]", {}, {"Content p.json: prizes: not a list; no daily prizes"}},
        {R"({"prizes": {"targetKey": "TotalStars"}})", {}, {"Content p.json: prizes: not a list; no daily prizes"}},
        {R"({"prices": []})", {}, {"Content p.json: prizes: not a list; no daily prizes"}},
        {R"({"prizes": []})", {}, {"Content p.json: prizes: empty; no daily prizes"}},
        {R"({"prizes": [7, {"targetKey": "TotalStars", "amount": 5}]})",
         {nothing, {"TotalStars", 5}},
         {"Content p.json: prize 1: not an object; day 1 grants nothing"}},
        {R"({"prizes": [{"amount": 5}, {"targetKey": 3, "amount": 5}, {"targetKey": "", "amount": 5},
                        {"targetKey": "Total\u0007Stars", "amount": 5}]})",
         {nothing, nothing, nothing, nothing},
         {"Content p.json: prize 1: targetKey: missing; day 1 grants nothing",
          "Content p.json: prize 2: targetKey: not a word without control bytes; day 2 grants nothing",
          "Content p.json: prize 3: targetKey: not a word without control bytes; day 3 grants nothing",
          "Content p.json: prize 4: targetKey: not a word without control bytes; day 4 grants nothing"}},
        {R"({"prizes": [{"targetKey": "TotalStars"}, {"targetKey": "TotalStars", "amount": -1},
                        {"targetKey": "TotalStars", "amount": 2.5}, {"targetKey": "TotalStars", "amount": "100"},
                        {"targetKey": "TotalStars", "amount": 2147483648},
                        {"targetKey": "TotalStars", "amount": 2147483647}]})",
         {nothing, nothing, nothing, nothing, nothing, {"TotalStars", 2147483647}},
         {"Content p.json: prize 1: amount: missing; day 1 grants nothing",
          "Content p.json: prize 2: amount: not a whole number from 0 to 2147483647; day 2 grants nothing",
          "Content p.json: prize 3: amount: not a whole number from 0 to 2147483647; day 3 grants nothing",
          "Content p.json: prize 4: amount: not a whole number from 0 to 2147483647; day 4 grants nothing",
          "Content p.json: prize 5: amount: not a whole number from 0 to 2147483647; day 5 grants nothing"}},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps one case's errors out of the next comparison.
        engine::ScopedLogCapture log;
        EXPECT_EQ(ParseDailyPrizes(c.text, "p.json"), c.prizes) << c.text;
        EXPECT_EQ(ErrorLines(log), c.errors) << c.text;
    }
}

TEST(DailyPrizes, DaysBeyondTheLimitAreLeftOut) {
    std::string text = R"({"prizes": [)";
    // Each amount equals the entry's index, so the last prize kept shows where the list was cut:
    // with a limit of 366, amounts run from 0 to 367 and the last one kept is 365.
    for (int i = 0; i < kMaxPrizeDays + 2; ++i) text += std::string(i ? "," : "") + R"({"targetKey": "K", "amount": )" + std::to_string(i) + "}";
    text += "]}";
    engine::ScopedLogCapture log;
    auto prizes = ParseDailyPrizes(text, "p.json");
    ASSERT_EQ(prizes.size(), static_cast<size_t>(kMaxPrizeDays));
    EXPECT_EQ(prizes.back().amount, kMaxPrizeDays - 1);
    EXPECT_EQ(ErrorLines(log), std::vector<std::string>{"Content p.json: prizes: more than 366 days; the rest are left out"});
}

TEST(DailyPrizes, FilesThatCannotBeReadGiveNoPrizes) {
    hrtest::TempDir dir;
    // The second path is the directory itself, which exists but has no text to read, so checking
    // for existence alone would not be enough.
    for (const auto& path : {dir / "missing.json", dir.path()}) {
        engine::ScopedLogCapture log;
        EXPECT_TRUE(LoadDailyPrizes(path).empty());
        EXPECT_EQ(ErrorLines(log), std::vector<std::string>{"Content " + path.filename().string() + ": cannot be read; no daily prizes"});
    }
    // A good file in the same directory shows that the empty results above come from the paths and
    // not from the loader.
    hrtest::WriteFile(dir / "week.json", R"({"prizes": [{"targetKey": "TotalStars", "amount": 9}]})");
    EXPECT_EQ(LoadDailyPrizes(dir / "week.json"), (std::vector<DailyPrize>{{"TotalStars", 9}}));
}

TEST(DailyPrizes, TheShippedListIsAWeekOfCoinsWithoutFaults) {
    engine::ScopedLogCapture log;
    auto prizes = LoadDailyPrizes(std::filesystem::path(HR_SOURCE_DIR) / "assets" / "daily_rewards.json");
    EXPECT_TRUE(ErrorLines(log).empty());
    ASSERT_EQ(prizes.size(), 7u);
    // The loop relies on the size check above being an ASSERT, and a zero amount, which the parser
    // accepts, would fail here.
    for (const DailyPrize& prize : prizes) {
        EXPECT_EQ(prize.targetKey, "TotalStars");
        EXPECT_GT(prize.amount, 0);
    }
}

}  // namespace
