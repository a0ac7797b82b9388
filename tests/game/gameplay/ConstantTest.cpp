/*
 * Checks how the static settings and progress functions of Constant map onto stored preferences:
 * which value stands in for a missing key, which calls write, and which of them flush. The fixture
 * owns a scoped preference store; a test seeds or clears it, calls Constant, then reads the raw
 * key back to compare. Because several tests walk through tables of cases on that one store, they
 * clear it before each row. Reads pass -1 as the fallback where a missing key must not look like a
 * stored result.
 */
#include "game/gameplay/Constant.h"

#include "engine/prefs/PlayerPrefs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace game {
namespace {

using engine::PlayerPrefs;
using ::testing::IsEmpty;

// The two ends of int, used to show that adding to a stored number stops at the limit instead of
// wrapping round.
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

class ConstantTest : public ::testing::Test {
protected:
    engine::PreferenceStore& store() { return prefs_.store(); }
    // An empty optional writes nothing, so the key stays absent. That is a different state from a
    // stored 0, and several tables below depend on the difference.
    void Seed(std::string_view key, std::optional<int> value) {
        if (value) store().SetInt(key, *value);
    }

    // GoogleTest builds a new fixture for each TEST_F, so this member is constructed afresh and
    // nothing is carried over through it.
    engine::ScopedPlayerPrefs prefs_;
};

TEST_F(ConstantTest, AFreshInstallHasSoundAndMusicOnAndMediumQuality) {
    EXPECT_TRUE(Constant::IsSoundOn());
    EXPECT_TRUE(Constant::IsMusicOn());
    EXPECT_EQ(Constant::GetQualityLevel(), 1);
    EXPECT_EQ(Constant::GetTotalStars(), 0);
    EXPECT_THAT(store().Keys(), IsEmpty()) << "reading a setting must not write it";
}

TEST_F(ConstantTest, SwitchesAreOnOnlyWhenTheStoredValueIsZero) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    // The stored number works as an "off" flag: absent or 0 means on, while 1, 5 and even -1 mean
    // off. A test for "greater than zero" would fail on the last row.
    const Case cases[] = {{std::nullopt, true}, {0, true}, {1, false}, {5, false}, {-1, false}};
    const std::pair<std::string_view, bool (*)()> switches[] = {
        {PrefKey::IsSoundOn, &Constant::IsSoundOn},
        {PrefKey::IsMusicOn, &Constant::IsMusicOn},
    };
    for (const auto& [key, isOn] : switches) {
        for (const Case& c : cases) {
            // Clears what the previous row left, otherwise the absent case of the second switch
            // would not start from an empty store.
            store().DeleteAll();
            Seed(key, c.stored);
            // -999 is just the label printed for an absent key; no row stores it.
            EXPECT_EQ(isOn(), c.on) << key << " = " << c.stored.value_or(-999);
        }
    }
}

TEST_F(ConstantTest, QualityLevelReadsTheStoredValueWithDefaultOne) {
    // A stored 0 must come back as 0. The default of 1 applies to a missing key, not to a zero
    // value.
    const std::pair<std::optional<int>, int> cases[] = {
        {std::nullopt, 1}, {0, 0}, {1, 1}, {2, 2}};
    for (const auto& [stored, expected] : cases) {
        store().DeleteAll();
        Seed(PrefKey::QualityLevel, stored);
        EXPECT_EQ(Constant::GetQualityLevel(), expected);
    }
    // Each level differs from the one stored before it (2 is left by the table above), so a setter
    // that wrote nothing would fail at each step.
    for (int level : {0, 2, 1}) {
        Constant::SetQualityLevel(level);
        EXPECT_EQ(store().GetInt(PrefKey::QualityLevel, -1), level);
        EXPECT_EQ(Constant::GetQualityLevel(), level);
    }
    // Setting the quality writes to the store but leaves the flush to someone else, unlike
    // SetTotalStars.
    EXPECT_EQ(store().flushCount(), 0);
}

// This getter has a side effect: on an empty store it also writes the 1 it returns, where the
// getters in the first test leave the store without keys.
TEST_F(ConstantTest, GetTotalLevelsUnlockOnAnEmptyStoreReturnsOneAndStoresIt) {
    EXPECT_EQ(Constant::GetTotalLevelsUnlock(), 1);
    EXPECT_TRUE(store().HasKey(PrefKey::TotalLevelsUnlock));
    EXPECT_EQ(store().GetInt(PrefKey::TotalLevelsUnlock, -1), 1);
}

TEST_F(ConstantTest, InitializeTestsPresenceAndLeavesAStoredValueAlone) {
    // 0 is in the list because Initialize must ask whether the key exists. Testing the value for
    // zero would turn a stored 0 into 1.
    for (int stored : {0, 1, 7, 20}) {
        store().SetInt(PrefKey::TotalLevelsUnlock, stored);
        Constant::Initialize();
        EXPECT_EQ(store().GetInt(PrefKey::TotalLevelsUnlock, -1), stored);
        EXPECT_EQ(Constant::GetTotalLevelsUnlock(), stored);
    }
    store().DeleteAll();
    Constant::Initialize();
    EXPECT_EQ(store().GetInt(PrefKey::TotalLevelsUnlock, -1), 1);
}

TEST_F(ConstantTest, SetTotalLevelsUnlockAddsOneUpToTheLastLevel) {
    // The argument 20 is the cap. An absent key counts as 1 and becomes 2, 19 becomes 20, and 20
    // stays. A value already past the cap, such as 25, is neither raised nor pulled down, and the
    // largest int is not incremented, so it cannot overflow.
    const std::pair<std::optional<int>, int> cases[] = {
        {std::nullopt, 2}, {0, 1}, {1, 2}, {5, 6}, {19, 20}, {20, 20}, {25, 25}, {kMax, kMax},
    };
    for (const auto& [stored, expected] : cases) {
        store().DeleteAll();
        Seed(PrefKey::TotalLevelsUnlock, stored);
        Constant::SetTotalLevelsUnlock(20);
        EXPECT_EQ(store().GetInt(PrefKey::TotalLevelsUnlock, -1), expected)
            << "stored " << stored.value_or(-999);
    }
    EXPECT_EQ(store().flushCount(), 0);
    // The cap is the content's count of levels, not a number of the code's.
    store().DeleteAll();
    Seed(PrefKey::TotalLevelsUnlock, 20);
    Constant::SetTotalLevelsUnlock(21);
    EXPECT_EQ(store().GetInt(PrefKey::TotalLevelsUnlock, -1), 21);
}

TEST_F(ConstantTest, SetTotalStarsAddsAndFlushesEveryTime) {
    struct Case {
        std::optional<int> stored;
        int added;
        int expected;
    };
    // The sum saturates: five below the maximum plus 10 gives the maximum, and five above the
    // minimum minus 10 gives the minimum. Negative amounts are accepted, so 1000 with -250 leaves
    // 750.
    const Case cases[] = {
        {std::nullopt, 0, 0}, {120, 0, 120},     {120, 30, 150},         {std::nullopt, 500, 500},
        {1000, -250, 750},    {kMax - 5, 10, kMax}, {kMin + 5, -10, kMin},
    };
    for (const Case& c : cases) {
        store().DeleteAll();
        Seed(PrefKey::TotalStars, c.stored);
        // The count runs on across the rows, so each row compares with its own starting value.
        // Adding 0 must flush as well.
        const int flushesBefore = store().flushCount();
        Constant::SetTotalStars(c.added);
        EXPECT_EQ(store().GetInt(PrefKey::TotalStars, -1), c.expected)
            << c.stored.value_or(-999) << " + " << c.added;
        EXPECT_EQ(Constant::GetTotalStars(), c.expected);
        EXPECT_EQ(store().flushCount(), flushesBefore + 1) << "a credit of " << c.added;
    }
}

// The first round of reads would fill a cache if there were one. The values are then changed
// through PlayerPrefs behind Constant's back, and the second round must see them, including the
// unlock count that its getter had just stored as 1.
TEST_F(ConstantTest, EveryCallReadsTheStoreAtOnce) {
    EXPECT_TRUE(Constant::IsSoundOn());
    EXPECT_TRUE(Constant::IsMusicOn());
    EXPECT_EQ(Constant::GetQualityLevel(), 1);
    EXPECT_EQ(Constant::GetTotalStars(), 0);
    EXPECT_EQ(Constant::GetTotalLevelsUnlock(), 1);

    PlayerPrefs::SetInt(PrefKey::IsSoundOn, 1);
    PlayerPrefs::SetInt(PrefKey::IsMusicOn, 1);
    PlayerPrefs::SetInt(PrefKey::QualityLevel, 2);
    PlayerPrefs::SetInt(PrefKey::TotalStars, 80);
    PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, 9);

    EXPECT_FALSE(Constant::IsSoundOn());
    EXPECT_FALSE(Constant::IsMusicOn());
    EXPECT_EQ(Constant::GetQualityLevel(), 2);
    EXPECT_EQ(Constant::GetTotalStars(), 80);
    EXPECT_EQ(Constant::GetTotalLevelsUnlock(), 9);
}

TEST(PrefKeyNames, PatternKeysAreTheNumberWithoutLeadingZeros) {
    const std::pair<std::string, std::string> cases[] = {
        {PrefKey::LevelStars(1), "1_Star_"},   {PrefKey::LevelStars(7), "7_Star_"},
        {PrefKey::LevelStars(20), "20_Star_"}, {PrefKey::BuyPlayer(1), "BuyPlayer_1"},
        {PrefKey::BuyPlayer(5), "BuyPlayer_5"},
    };
    for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace game
