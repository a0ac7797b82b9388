#include "engine/core/RecentList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

TEST(RecentList, KeepsTheMostRecentInOrderAndNumbersEveryEntry) {
    struct Case {
        int pushed;
        std::vector<int> kept;
        std::uint64_t first;
    };
    // Capacity 3.
    const Case cases[] = {
        {0, {}, 0}, {2, {0, 1}, 0}, {3, {0, 1, 2}, 0}, {4, {1, 2, 3}, 1}, {1000, {997, 998, 999}, 997},
    };
    for (const Case& c : cases) {
        RecentList<int> list(3);
        for (int i = 0; i < c.pushed; ++i) list.push_back(i);
        EXPECT_EQ(list, c.kept) << c.pushed;
        EXPECT_LE(list.size(), list.capacity());
        EXPECT_EQ(list.total(), std::uint64_t(c.pushed));
        EXPECT_EQ(list.firstNumber(), c.first) << c.pushed;
        // Entry i is number firstNumber() + i, which here is the value pushed.
        for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(std::uint64_t(list[i]), list.firstNumber() + i);
    }
}

TEST(RecentList, AClearForgetsTheEntriesButNotTheNumbering) {
    RecentList<std::string> list(2);
    list.push_back("a");
    list.push_back("b");
    // A reader that has read up to number 2 …
    const std::uint64_t seen = list.total();
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.firstNumber(), 2u);
    list.push_back("c");
    // … finds exactly the new entry.
    std::vector<std::string> fresh;
    for (std::uint64_t n = std::max(seen, list.firstNumber()); n < list.total(); ++n)
        fresh.push_back(list[n - list.firstNumber()]);
    EXPECT_EQ(fresh, std::vector<std::string>{"c"});
    EXPECT_EQ(list.front(), "c");
    EXPECT_EQ(list.back(), "c");
}

}  // namespace
}  // namespace engine
