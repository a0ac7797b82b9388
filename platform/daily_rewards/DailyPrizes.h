// The prize list of the daily-bonus calendar, read from content (assets/daily_rewards.json):
//
//   {
//     "prizes": [                                   // day 1 first; at most kMaxPrizeDays
//       {"targetKey": "TotalStars", "amount": 100},  // what the day credits, and how much
//       …
//     ]
//   }
//
// `targetKey` is a non-empty word without control bytes naming what the prize credits (the
// game credits "TotalStars" to the coin balance); `amount` is a whole number from 0 to
// 2147483647. Bad data never stops the calendar: each fault is one error line
// "Content SOURCE: …" and
//   - an unreadable file, text that is not JSON (or nested deeper than 64 levels), or a
//     document without a "prizes" list: no prizes (the calendar grants nothing);
//   - a bad entry (not an object, a bad key or amount): that day is kept, granting nothing
//     (empty key, amount 0), so the days after it keep their numbers;
//   - entries beyond kMaxPrizeDays are left out.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::daily_rewards {

struct DailyPrize {
    std::string targetKey;  // empty: the day grants nothing
    int amount = 0;
    bool operator==(const DailyPrize&) const = default;
};

inline constexpr int kMaxPrizeDays = 366;

// The prizes of a document's text; `source` names it in log lines.
std::vector<DailyPrize> ParseDailyPrizes(std::string_view text, std::string_view source);
// The prizes of a file, named by its file name in log lines.
std::vector<DailyPrize> LoadDailyPrizes(const std::filesystem::path& file);

}  // namespace platform::daily_rewards
