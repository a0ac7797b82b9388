// The daily bonus as the game answers it: a claim of day n sends "Day_n_Reward_Collected",
// credits a "TotalStars" prize to the coin balance and redraws the coin labels; a closed claim
// does none of it; other prizes credit nothing.
#include "game/menus/DailyBonusHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/PluginCalls.h"

namespace game {
namespace {

using platform::daily_rewards::DailyPrize;
using platform::daily_rewards::DailyRewards;

// 2027-01-01 12:00:00 UTC.
constexpr double kNoonNewYear2027 = 1798804800;

class DailyBonusHandlerTest : public ::testing::Test {
protected:
    DailyBonusHandlerTest() {
        ClearPluginRequests();
        world.application().calendar().Pin(kNoonNewYear2027);
    }

    // The daily-bonus panel: the calendar with `prizes` and the handler, whose redraw notes the
    // balance it finds.
    void MakePanel(std::vector<DailyPrize> prizes) {
        engine::GameObject& panel = world.CreateObject("dailyBonus");
        rewards = panel.AddComponent<DailyRewards>();
        rewards->prizes = std::move(prizes);
        handler = panel.AddComponent<DailyBonusHandler>();
        handler->updateCashTxt = [this] { redraws.push_back(Constant::GetTotalStars()); };
        world.Tick(0);
    }

    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    DailyRewards* rewards = nullptr;
    DailyBonusHandler* handler = nullptr;
    std::vector<int> redraws;  // the balance at each redraw of the coin labels
};

TEST_F(DailyBonusHandlerTest, EachDaysClaimSendsItsEventCreditsItsCoinsAndRedraws) {
    engine::PlayerPrefs::SetInt(PrefKey::TotalStars, 40);
    MakePanel({{"TotalStars", 100}, {"TotalStars", 150}, {"TotalStars", 200}});

    ASSERT_TRUE(rewards->ClaimDailyReward());
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Day_1_Reward_Collected"});
    EXPECT_EQ(Constant::GetTotalStars(), 140);
    EXPECT_EQ(redraws, std::vector<int>{140}) << "the labels are redrawn after the credit";

    EXPECT_FALSE(rewards->ClaimDailyReward()) << "a second claim the same day";
    EXPECT_EQ(LoggedEvents().size(), 1u);
    EXPECT_EQ(Constant::GetTotalStars(), 140);
    EXPECT_EQ(redraws.size(), 1u);

    world.application().calendar().Advance(24);
    ASSERT_TRUE(rewards->ClaimDailyReward());
    world.application().calendar().Advance(48);  // a missed day: the count goes on
    ASSERT_TRUE(rewards->ClaimDailyReward());
    EXPECT_EQ(LoggedEvents(), (std::vector<std::string>{"Day_1_Reward_Collected", "Day_2_Reward_Collected",
                                                        "Day_3_Reward_Collected"}));
    EXPECT_EQ(Constant::GetTotalStars(), 490);
    EXPECT_EQ(redraws, (std::vector<int>{140, 290, 490}));
}

TEST_F(DailyBonusHandlerTest, AClockSetBackGrantsNothingMore) {
    MakePanel({{"TotalStars", 100}, {"TotalStars", 150}});
    ASSERT_TRUE(rewards->ClaimDailyReward());
    world.application().calendar().Set(kNoonNewYear2027 - 3 * 86400);
    EXPECT_FALSE(rewards->ClaimDailyReward());
    world.application().calendar().Set(kNoonNewYear2027 + 6 * 3600);  // later the same day
    EXPECT_FALSE(rewards->ClaimDailyReward());
    EXPECT_EQ(Constant::GetTotalStars(), 100);
    EXPECT_EQ(LoggedEvents().size(), 1u);
}

TEST_F(DailyBonusHandlerTest, OnlyATotalStarsPrizeCredits) {
    struct Case {
        DailyPrize prize;
        bool errorLine;
    };
    const Case cases[] = {
        {{"Gems", 300}, true},  // a prize the game does not know: said once
        {{"", 0}, false},       // a bad entry of the prize list, already reported by the list
        {{"totalstars", 300}, true},  // keys are case-sensitive
        {{"TotalStars", 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prize.targetKey);
        engine::ScopedPlayerPrefs store;
        engine::PlayerPrefs::SetInt(PrefKey::TotalStars, 25);
        engine::ScopedLogCapture log;
        ClearPluginRequests();
        redraws.clear();
        handler = nullptr;
        engine::World w;
        engine::GameObject& panel = w.CreateObject("dailyBonus");
        auto* calendar = panel.AddComponent<DailyRewards>();
        calendar->prizes = {c.prize};
        panel.AddComponent<DailyBonusHandler>()->updateCashTxt = [this] { redraws.push_back(Constant::GetTotalStars()); };
        w.Tick(0);
        ASSERT_TRUE(calendar->ClaimDailyReward());
        EXPECT_EQ(Constant::GetTotalStars(), 25);
        EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Day_1_Reward_Collected"});
        EXPECT_EQ(redraws, std::vector<int>{25});
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "DailyBonusHandler: day 1's prize names"), c.errorLine);
    }
}

TEST_F(DailyBonusHandlerTest, TheHandlerFindsTheCalendarOnItsObjectOrSaysItHasNone) {
    engine::ScopedLogCapture log;
    engine::GameObject& alone = world.CreateObject("dailyBonus");
    alone.AddComponent<DailyBonusHandler>();
    world.Tick(0);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "DailyBonusHandler on dailyBonus: no daily-rewards calendar"));

    // A calendar on another object, set before the handler wakes.
    engine::GameObject& calendarObject = world.CreateObject("calendar");
    auto* calendar = calendarObject.AddComponent<DailyRewards>();
    calendar->prizes = {{"TotalStars", 70}};
    world.BeginBatch();
    engine::GameObject& panel = world.CreateObject("panel");
    auto* other = panel.AddComponent<DailyBonusHandler>();
    other->dailyRewards = engine::HandleOf(calendar);
    world.EndBatch();
    ASSERT_TRUE(calendar->ClaimDailyReward());
    EXPECT_EQ(Constant::GetTotalStars(), 70) << "no redraw set: the credit still happens";
}

TEST_F(DailyBonusHandlerTest, AClaimAfterTheHandlerIsGoneGrantsOnlyWhatTheCalendarStores) {
    MakePanel({{"TotalStars", 100}});
    world.Destroy(*handler);
    world.Tick(0);
    ASSERT_TRUE(rewards->ClaimDailyReward());
    EXPECT_EQ(Constant::GetTotalStars(), 0);
    EXPECT_TRUE(LoggedEvents().empty());
    EXPECT_TRUE(redraws.empty());
}

TEST(DailyBonusEvent, NamesTheDayInDecimal) {
    EXPECT_EQ(DailyBonusHandler::CollectedEventName(1), "Day_1_Reward_Collected");
    EXPECT_EQ(DailyBonusHandler::CollectedEventName(12), "Day_12_Reward_Collected");
}

}  // namespace
}  // namespace game
