// The settings popup, the daily bonus and the shop in the main menu the game builds from
// assets/: the popup's looks and pictures come from the content, its close goes back to the main
// menu, a claimed prize shows in both coin labels, the daily bonus's calendar shows the saved
// state and balance as it opens, and each shop item has its picture.
#include "game/scenes/MainMenuPopups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/PluginCalls.h"
#include "game/menus/SettingsPopUp.h"
#include "game/scenes/GameScenes.h"
#include "platform/daily_rewards/DailyRewards.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::PlayerPrefs;

// HR_SOURCE_DIR is a macro set by the build, so the content is found whatever folder the tests are
// started from.
const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

// Fixture with the main menu loaded and past its loading pause. The members are declared after the
// constructor but are built before its body runs, so the UI and audio systems are already in the
// world when the scene loads.
class MainMenuPopupsTest : public ::testing::Test {
protected:
    // The plugin requests are cleared first because a test here reads the last logged event. The
    // calendar is pinned before the scene is registered and loaded, so no part of the menu sees
    // the real date.
    MainMenuPopupsTest() {
        ClearPluginRequests();
        world.application().calendar().Pin(1798804800);  // 2027-01-01 12:00 UTC
        RegisterGameScenes(world, AppSettings{}, kAssets);
        EXPECT_TRUE(world.LoadSceneNow("MainMenu"));
        world.Tick(0);
        Run(2);  // the start-up loading pause
    }
    // Advances in frames of 1/60 s instead of one long tick, so timers and animations pass through
    // their intermediate states. Run(2) makes about 120 ticks.
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) world.Tick(1.0 / 60);
    }
    // Hidden objects are found too, which the tests need to read activeSelf on closed panels. Two
    // objects of one name give null just as a missing one does, so a name used here must stay
    // unique in the scene.
    GameObject* Find(const std::string& name) {
        const auto found = world.FindAllByName(name, true);
        return found.size() == 1 ? found.front() : nullptr;
    }
    // The tap goes through the hit test at the object's centre, so a button that is covered or not
    // yet able to take a tap gives false, as does a name that is not found.
    bool Tap(const std::string& name) {
        GameObject* o = Find(name);
        return o && ui.Tap(engine::ScreenCenter(*o)).clicked;
    }
    // The placeholder turns a missing object or text into a readable mismatch in the comparison
    // instead of a null dereference.
    std::string Label(const std::string& name) {
        GameObject* o = Find(name);
        engine::Text* text = o ? engine::FindNearestText(*o, true) : nullptr;
        return text ? text->text : "<none>";
    }

    // Members are destroyed in reverse order, so the scoped preferences are in place before the
    // world is built and outlast it. The two references below need the world and must stay after
    // it.
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    engine::UISystem& ui = world.AddSystem<engine::UISystem>(world);
    engine::AudioSystem& audio = world.AddSystem<engine::AudioSystem>();
};

TEST_F(MainMenuPopupsTest, TheSettingsShowTheStoreAndCloseBackToTheMenu) {
    // Written after the scene has loaded, so the popup has to read the store when it opens. Only
    // music is stored: its image 0 must show, while sound, with no value stored, shows image 1.
    PlayerPrefs::SetInt(PrefKey::IsMusicOn, 1);
    ASSERT_TRUE(Tap("Setting_Panel"));
    ASSERT_TRUE(Find("settingPanel")->activeInHierarchy());
    EXPECT_FALSE(Find("mainMenuPanel")->activeSelf());
    EXPECT_TRUE(Find("soundButtonImages[1]")->activeSelf());
    EXPECT_FALSE(Find("soundButtonImages[0]")->activeSelf());
    EXPECT_TRUE(Find("musicButtonImages[0]")->activeSelf());
    EXPECT_FALSE(Find("musicButtonImages[1]")->activeSelf());
    world.Tick(1.0 / 60);

    auto* popup = Find("settingPanel")->GetComponent<SettingsPopUp>();
    ASSERT_NE(popup, nullptr);
    // Without this check two missing pictures would compare equal below and the test would pass
    // with nothing to show.
    ASSERT_TRUE(popup->qualitySprites[0] && popup->qualitySprites[1]) << "the pictures named in MainMenu.json";
    const auto imageOf = [&](int i) { return Find("qualityImages[" + std::to_string(i) + "]")->GetComponent<engine::Image>(); };
    // Sprite 0 is the look of the chosen quality and sprite 1 that of the others. With nothing
    // stored the choice is button 1; the tap on button 0 must swap the two looks.
    EXPECT_EQ(imageOf(1)->sprite.source, popup->qualitySprites[0].source);
    ASSERT_TRUE(Tap("SetQualityButton(0)"));
    EXPECT_EQ(imageOf(0)->sprite.source, popup->qualitySprites[0].source);
    EXPECT_EQ(imageOf(1)->sprite.source, popup->qualitySprites[1].source);

    EXPECT_FALSE(Tap("CloseBtnClick")) << "the close button grows in before it takes a tap";
    Run(0.4);
    ASSERT_TRUE(Tap("CloseBtnClick"));
    EXPECT_FALSE(Find("settingPanel")->activeSelf());
    EXPECT_TRUE(Find("loadingPanel")->activeSelf()) << "back to the menu through its loading pause";
    Run(1.5);
    EXPECT_TRUE(Find("mainMenuPanel")->activeSelf());
    EXPECT_FALSE(Find("loadingPanel")->activeSelf());
}

TEST_F(MainMenuPopupsTest, AClaimShowsInBothCoinLabels) {
    // With no day stored the claim is for day 1, whose prize is 100, so 30 becomes 130.
    PlayerPrefs::SetInt(PrefKey::TotalStars, 30);
    ASSERT_TRUE(Tap("DailyBonusBtnClick"));
    ASSERT_TRUE(Tap("ClaimDailyReward"));
    EXPECT_EQ(Constant::GetTotalStars(), 130);
    EXPECT_EQ(Label("dailyRewardTxt"), "130");
    EXPECT_EQ(Label("totalRewardTxt"), "130");
    // Just the last event is compared, so anything logged by opening the panel does not matter.
    EXPECT_EQ(LoggedEvents().back(), "Day_1_Reward_Collected");
}

// ---- the daily bonus's calendar

// A saved state of the calendar and what the panel shows for it as it opens.
struct CalendarCase {
    const char* name;
    std::optional<int> lastDay;       // DailyRewards.Day; unset: never stored
    std::optional<int> claimedDaysAgo;  // DailyRewards.LastClaimDay as days before today
    std::vector<int> ticked;          // the days shown ticked
    // After a claim today this stays on the claimed day; otherwise it is the day that can be
    // claimed now.
    int highlighted;                  // the day shown as today's
    const char* nextPrize;            // the line under the tiles
    // Also tells the test whether a claim is open: "Claim" means that the tap pays.
    const char* claimLabel;
};

// The count goes on by one day once the claim day is past, and after day 7 it wraps to day 1 with
// the ticks cleared. Day 3 claimed yesterday makes today day 4 (250) and tomorrow day 5 (300); day
// 7 claimed today announces day 1 (100).
const CalendarCase kCalendarCases[] = {
    {"NoClaimYet", std::nullopt, std::nullopt, {}, 1, "Today: 100 coins   Tomorrow: 150 coins", "Claim"},
    {"DayThreeClaimedToday", 3, 0, {1, 2, 3}, 3, "Come back tomorrow for 250 coins", "Claimed"},
    {"DayThreeClaimedYesterday", 3, 1, {1, 2, 3}, 4, "Today: 250 coins   Tomorrow: 300 coins", "Claim"},
    // A missed day does not start the week again: the count goes on.
    {"StreakBroken", 3, 5, {1, 2, 3}, 4, "Today: 250 coins   Tomorrow: 300 coins", "Claim"},
    {"DaySevenClaimedToday", 7, 0, {1, 2, 3, 4, 5, 6, 7}, 7, "Come back tomorrow for 100 coins", "Claimed"},
    {"AfterDaySeven", 7, 1, {}, 1, "Today: 100 coins   Tomorrow: 150 coins", "Claim"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CalendarCase. It makes failures print the case's name instead of its bytes.
void PrintTo(const CalendarCase& c, std::ostream* os) { *os << c.name; }

class DailyCalendarTest : public MainMenuPopupsTest, public ::testing::WithParamInterface<CalendarCase> {
protected:
    // Which days' ticks and highlights are shown, day 1 first.
    std::vector<int> Shown(const char* part) {
        std::vector<int> days;
        // Object names count from 0 and days from 1, hence the i + 1. A missing object is reported
        // and the loop goes on, so one run names all that are missing.
        for (int i = 0; i < 7; ++i) {
            GameObject* o = Find(std::string(part) + "[" + std::to_string(i) + "]");
            if (!o) ADD_FAILURE() << part << "[" << i << "] is missing";
            else if (o->activeInHierarchy()) days.push_back(i + 1);
        }
        return days;
    }
};

TEST_P(DailyCalendarTest, OpensOnTheSavedStateAndBalance) {
    const CalendarCase& c = GetParam();
    const auto today = world.application().calendar().Today();
    // The state is stored after the menu has loaded and before the panel opens, so a panel that
    // kept values from loading would fail. Unset fields leave their keys unwritten.
    if (c.lastDay) PlayerPrefs::SetInt(platform::daily_rewards::kDayKey, *c.lastDay);
    if (c.claimedDaysAgo)
        PlayerPrefs::SetInt(platform::daily_rewards::kLastClaimDayKey, static_cast<int>(today - *c.claimedDaysAgo));
    PlayerPrefs::SetInt(PrefKey::TotalStars, 4321);

    ASSERT_TRUE(Tap("DailyBonusBtnClick"));
    EXPECT_EQ(Label("dailyRewardTxt"), "4321") << "the stored coins, before any claim";
    EXPECT_EQ(Shown("dailyTileTick"), c.ticked);
    EXPECT_EQ(Shown("dailyTileToday"), std::vector<int>{c.highlighted});
    for (int day = 1; day <= 7; ++day)
        EXPECT_EQ(Label("dailyTileDay[" + std::to_string(day - 1) + "]"),
                  day == c.highlighted ? "Today" : "Day " + std::to_string(day));
    EXPECT_EQ(Label("dailyNextPrizeTxt"), c.nextPrize);
    EXPECT_EQ(Label("ClaimDailyRewardLabel"), c.claimLabel);

    // A claim, open or not, shows at once: today's tile ticked, the button taken.
    const bool open = std::string(c.claimLabel) == "Claim";
    // The prizes of days 1 to 7, written out here, so a change to the packaged daily prizes has to
    // be made here as well.
    const int amounts[] = {100, 150, 200, 250, 300, 400, 500};
    // The button must take the tap even when today's prize is gone; what differs is the payment.
    // Day 3 claimed yesterday gives 4321 + 250 = 4571, while day 3 claimed today stays at 4321.
    ASSERT_TRUE(Tap("ClaimDailyReward"));
    const int expected = 4321 + (open ? amounts[c.highlighted - 1] : 0);
    EXPECT_EQ(Constant::GetTotalStars(), expected);
    EXPECT_EQ(Label("dailyRewardTxt"), std::to_string(expected));
    // After the tap the ticks run from day 1 to today's in both situations: a paid claim adds
    // today's tick, and a refused one finds it there already. After a finished week that is day 1
    // alone.
    std::vector<int> tickedAfter;
    for (int day = 1; day <= c.highlighted; ++day) tickedAfter.push_back(day);
    EXPECT_EQ(Shown("dailyTileTick"), tickedAfter);
    EXPECT_EQ(Shown("dailyTileToday"), std::vector<int>{c.highlighted});
    EXPECT_EQ(Label("ClaimDailyRewardLabel"), "Claimed");
}

// The case names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(SavedStates, DailyCalendarTest, ::testing::ValuesIn(kCalendarCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainMenuPopupsTest, TheOpenCalendarTurnsToTheNextDayWhenTheDateChanges) {
    ASSERT_TRUE(Tap("DailyBonusBtnClick"));
    ASSERT_TRUE(Tap("ClaimDailyReward"));
    EXPECT_EQ(Label("ClaimDailyRewardLabel"), "Claimed");
    // From the pinned noon, 24 hours lead to noon of the next day. The panel stays open, so the
    // following tick has to notice the new date without a tap.
    world.application().calendar().Advance(24);
    world.Tick(1.0 / 60);
    EXPECT_EQ(Label("ClaimDailyRewardLabel"), "Claim");
    // Index 1 is day 2: the highlight moves on while day 1 keeps its tick.
    EXPECT_TRUE(Find("dailyTileToday[1]")->activeInHierarchy());
    EXPECT_FALSE(Find("dailyTileToday[0]")->activeInHierarchy());
    EXPECT_TRUE(Find("dailyTileTick[0]")->activeInHierarchy());
    EXPECT_EQ(Label("dailyNextPrizeTxt"), "Today: 150 coins   Tomorrow: 200 coins");
}

// ---- the shop

// Whether `object` is `ancestor` or lies under it.
bool Under(const GameObject& object, const GameObject& ancestor) {
    // The walk starts at the object itself, which is why an object counts as lying under itself.
    // Identity is by address, so equal names do not matter.
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &ancestor) return true;
    return false;
}

TEST_F(MainMenuPopupsTest, EachShopItemShowsItsPictureOnItsCard) {
    ASSERT_TRUE(Tap("ShopBtnClick"));
    // The list is in drawing order, so an item with a higher index is painted over those before
    // it.
    const std::vector<engine::UIDrawItem> drawn = ui.CollectDrawList();
    std::vector<std::vector<engine::Color>> pictures;
    for (const std::string item : {"gun1", "gun2"}) {
        SCOPED_TRACE(item);
        GameObject* picture = Find(item + "Picture");
        GameObject* card = Find(item + "Card");
        ASSERT_TRUE(picture && card);
        const engine::Rect cardRect = engine::GetScreenRect(*card);
        // Stays empty until the card itself is met in the list. A part of the picture that comes
        // earlier would be hidden behind the card and ends the test.
        std::optional<std::size_t> cardAt;
        std::vector<engine::Color> colours;
        for (std::size_t k = 0; k < drawn.size(); ++k) {
            const GameObject& o = drawn[k].graphic->gameObject();
            if (&o == card) cardAt = k;
            if (!Under(o, *picture)) continue;
            ASSERT_TRUE(cardAt) << o.name() << " is drawn under its card";
            const engine::Rect r = drawn[k].rect;
            // Edges may touch: a part that fills its card exactly still passes.
            EXPECT_TRUE(r.x >= cardRect.x && r.y >= cardRect.y && r.x + r.width <= cardRect.x + cardRect.width &&
                        r.y + r.height <= cardRect.y + cardRect.height)
                << o.name() << " leaves its card";
            // The colours in drawing order stand for the picture when the two items are compared,
            // so pictures that differ in shape alone would count as the same.
            colours.push_back(drawn[k].graphic->color);
        }
        EXPECT_GE(colours.size(), 8u) << "a picture of several parts";
        pictures.push_back(colours);
    }
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_NE(pictures[0], pictures[1]) << "each item has a picture of its own";
}

}  // namespace
}  // namespace game
