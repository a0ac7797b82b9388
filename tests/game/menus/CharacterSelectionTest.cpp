// The character selection: ownership by "BuyPlayer_" + k, the four buttons, buying at the
// price, the not-enough-coins popup and its video, choosing, the carousel's rules, the weapon
// panel, and stored choices out of range.
#include "game/menus/PlayerBuyHandler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/menus/MenuScene.h"

namespace game {
namespace {

using engine::PlayerPrefs;
using hrtest::MenuScene;

// The visibility of the four buttons, in the order buy, select, selected, start. The braced
// expectations below rely on this order.
struct Buttons {
    bool buy, select, selected, start;
    bool operator==(const Buttons&) const = default;
};
// Lets a failed comparison print the four flags by name.
std::ostream& operator<<(std::ostream& out, const Buttons& b) {
    return out << "buy " << b.buy << " select " << b.select << " selected " << b.selected << " start " << b.start;
}
Buttons Shown(const PlayerBuyHandler& h) {
    return {h.buyBtn->activeSelf(), h.selectBtn->activeSelf(), h.selectedBtn->activeSelf(), h.startBtn->activeSelf()};
}
// Returns the index of the one active model, or -2 when none or several are active. A comparison
// with an expected index therefore also checks that the other models are hidden.
int ShownModel(const std::vector<engine::GameObject*>& models) {
    int at = -1, count = 0;
    for (std::size_t i = 0; i < models.size(); ++i)
        if (models[i]->activeSelf()) at = static_cast<int>(i), ++count;
    return count == 1 ? at : -2;
}
// Call this after Build, with the stored preferences already in place. The runs before and after
// the panel call give the menu time to settle before a test clicks the carousel.
void OpenCharacters(MenuScene& s) {
    s.Run(1.1);
    s.menu->playerSelection_Panel();
    s.Run(1.1);
}

TEST(CharacterOwnership, OwnedExactlyWhenTheKeyHoldsTheCharactersOwnNumber) {
    // A nonzero value is not enough: index 2 needs "BuyPlayer_3" to hold 3, so a stored 1 leaves
    // it unowned.
    struct Case {
        int index;
        int stored;  // "BuyPlayer_" + (index + 1); -1: absent
        bool owned;
    } cases[] = {{2, 1, false}, {2, 3, true}, {2, -1, false}, {4, 5, true}, {4, 4, false}, {1, 2, true}, {1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " holding " << c.stored);
        // A new scope for each case keeps one case's key from reaching the next. The absent case
        // for index 2 comes right after one that stores the matching number under the same key.
        engine::ScopedPlayerPrefs prefs;
        if (c.stored >= 0) PlayerPrefs::SetInt("BuyPlayer_" + std::to_string(c.index + 1), c.stored);
        EXPECT_EQ(PlayerBuyHandler::IsOwned(c.index), c.owned);
    }
}

TEST(CharacterButtons, FreshInstallOwnsAndChoosesTheFirstHero) {
    MenuScene s;
    s.Build();
    // Nothing was stored before Build, so the building of the menu itself wrote the first hero's
    // ownership.
    EXPECT_EQ(PlayerPrefs::GetInt("BuyPlayer_1", 0), 1);
    EXPECT_EQ(s.buy->counter, 0);
    EXPECT_EQ(Shown(*s.buy), (Buttons{false, false, true, true}));
    EXPECT_EQ(ShownModel(s.heroes), 0);
    EXPECT_EQ(ShownModel(s.cars), 0);
}

// In the last row hero 3 is the stored choice but is not owned, and only the buy button shows:
// ownership is decided before the choice is looked at.
TEST(CharacterButtons, ShowBuySelectOrTheChosenMarkForTheHeroOnView) {
    struct Case {
        int view;
        bool owned;
        int selected;
        Buttons buttons;
    } cases[] = {{3, false, 0, {true, false, false, false}},
                 {3, true, 0, {false, true, false, false}},
                 {3, true, 3, {false, false, true, true}},
                 {3, false, 3, {true, false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owned " << c.owned << " selected " << c.selected);
        MenuScene s;
        // The two keys count differently. Ownership of index 3 is "BuyPlayer_4" holding 4, while
        // "SelectedPlayer" holds the index itself.
        if (c.owned) PlayerPrefs::SetInt("BuyPlayer_4", 4);
        PlayerPrefs::SetInt("SelectedPlayer", c.selected);
        s.Build();
        s.buy->PlayerBtnClick(c.view);
        EXPECT_EQ(s.buy->counter, c.view);
        EXPECT_EQ(ShownModel(s.heroes), c.view);
        EXPECT_EQ(ShownModel(s.cars), c.view);
        EXPECT_EQ(Shown(*s.buy), c.buttons);
    }
}

// The rows for index 1 fix the edge: a balance of 800 buys and leaves 0, while 799 is refused and
// stays 799.
TEST(CharacterPurchase, BuysAtExactlyThePriceAndOpensThePopupOneCoinShort) {
    struct Case {
        int index;
        int balance;
        bool bought;
        const char* event;
    } cases[] = {{1, 800, true, "Grey_Robot_Buy"},  {1, 799, false, nullptr}, {2, 1500, true, "Red_Spider_Buy"},
                 {3, 9000, true, "Green_Robot_Buy"}, {4, 4000, true, "Red_Robot_Buy"}, {4, 0, false, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " with " << c.balance);
        MenuScene s;
        PlayerPrefs::SetInt("TotalStars", c.balance);
        s.Build();
        OpenCharacters(s);
        s.buy->PlayerBtnClick(c.index);
        // Drops the events logged while the menu was opening, so the list checked below holds only
        // what the purchase sent.
        ClearPluginRequests();
        const int price = s.buy->playerPrice[static_cast<std::size_t>(c.index)];
        s.buy->PlayerBuy();
        const std::string key = "BuyPlayer_" + std::to_string(c.index + 1);
        if (c.bought) {
            EXPECT_EQ(PlayerPrefs::GetInt(key, 0), c.index + 1);
            EXPECT_EQ(s.Balance(), c.balance - price);
            EXPECT_EQ(s.totalRewardTxt->text, std::to_string(c.balance - price));
            // Buying does not choose the hero. The select button replaces the buy button, and
            // start stays hidden until the hero is selected.
            EXPECT_EQ(Shown(*s.buy), (Buttons{false, true, false, false}));
            EXPECT_EQ(LoggedEvents(), std::vector<std::string>{c.event});
            EXPECT_FALSE(s.notSufficientCash->activeSelf());
        } else {
            // A refused purchase leaves no key behind, not even one holding 0.
            EXPECT_FALSE(PlayerPrefs::HasKey(key));
            EXPECT_EQ(s.Balance(), c.balance);
            EXPECT_TRUE(s.notSufficientCash->activeSelf());
            // The popup takes the place of the heroes and vehicles, so both lists are hidden while
            // it is open.
            EXPECT_FALSE(s.buy->superHeroList->activeSelf());
            EXPECT_FALSE(s.buy->vehicles->activeSelf());
            EXPECT_TRUE(LoggedEvents().empty());
        }
    }
}

TEST(CharacterPurchase, TwoTapsOnBuyBuyOnceAndTheSecondMeetsTheSelectButtonInItsPlace) {
    MenuScene s;
    PlayerPrefs::SetInt("TotalStars", 5000);
    s.Build();
    OpenCharacters(s);
    s.nextButton->Click();
    ASSERT_TRUE(s.buyButton->gameObject().activeSelf());
    EXPECT_TRUE(s.Tap(s.buyButton->gameObject()));
    // The first tap bought the hero and swapped the buttons, so this one lands on select. The
    // balance of 4200 is 5000 less a single price of 800, and the saved choice of 1 shows what the
    // second tap did.
    s.Tap(s.buyButton->gameObject());
    EXPECT_EQ(s.Balance(), 4200);
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedPlayer", 0), 1);
}

TEST(CharacterPurchase, AWatchedVideoInThePopupCreditsFiveHundredRefreshesTheLabelsAndClosesIt) {
    struct Case {
        const char* state;
        bool credited;
    } cases[] = {{"incentivized_result_complete", true}, {"incentivized_result_skipped", false}, {"INCENTIVIZED_RESULT_COMPLETE", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        MenuScene s;
        PlayerPrefs::SetInt("TotalStars", 100);
        s.Build();
        OpenCharacters(s);
        s.buy->PlayerBtnClick(1);
        // A balance of 100 is below the price of 800, which opens the popup the video is offered
        // from.
        s.buy->PlayerBuy();
        ASSERT_TRUE(s.notSufficientCash->activeSelf());
        ClearPluginRequests();
        // Kept because an uncredited result must leave this label exactly as it was.
        const std::string dailyBefore = s.dailyRewardTxt->text;
        s.buy->WatchVideoToEarnCoins();
        ASSERT_EQ(RequestedRewardedVideos(), std::vector<std::string>{"MainMenuRewarded"});
        // The test answers the video request itself by calling the stored callback. A completed
        // view makes 100 + 500 = 600, and other results leave the balance at 100 and the popup
        // open.
        RewardedVideoCallbacks()[0](c.state, "");
        EXPECT_EQ(s.Balance(), c.credited ? 600 : 100);
        EXPECT_EQ(s.totalRewardTxt->text, c.credited ? "600" : "100");
        EXPECT_EQ(s.dailyRewardTxt->text, c.credited ? "600" : dailyBefore);
        EXPECT_EQ(s.notSufficientCash->activeSelf(), !c.credited);
        EXPECT_EQ(s.buy->superHeroList->activeSelf(), c.credited);
        EXPECT_EQ(LoggedEvents(), c.credited ? std::vector<std::string>{"watch_video_EarnCoins"} : std::vector<std::string>{});
    }
}

TEST(CharacterChoice, SelectingSavesTheHeroOnViewAndShowsTheMarkAndStart) {
    MenuScene s;
    PlayerPrefs::SetInt("BuyPlayer_3", 3);
    s.Build();
    OpenCharacters(s);
    // Two steps from page 0 reach index 2, the hero whose ownership was stored above as
    // "BuyPlayer_3".
    s.nextButton->Click();
    s.nextButton->Click();
    ASSERT_EQ(s.buy->counter, 2);
    EXPECT_EQ(Shown(*s.buy), (Buttons{false, true, false, false}));
    s.buy->SelectedPlayer();
    EXPECT_EQ(PlayerPrefs::GetInt("SelectedPlayer", 0), 2);
    EXPECT_EQ(Shown(*s.buy), (Buttons{false, false, true, true}));
}

TEST(CharacterCarouselRules, PreviousIsClosedOnTheFirstPageAndNextOnTheLast) {
    MenuScene s;
    s.Build();
    OpenCharacters(s);
    EXPECT_EQ(s.carousel->currentPage(), 0);
    EXPECT_FALSE(s.previousButton->interactable);
    EXPECT_TRUE(s.nextButton->interactable);
    // There are five pages, 0 to 4, so four clicks reach the last one.
    for (int i = 0; i < 4; ++i) s.nextButton->Click();
    EXPECT_EQ(s.carousel->currentPage(), 4);
    EXPECT_TRUE(s.previousButton->interactable);
    EXPECT_FALSE(s.nextButton->interactable);
    // A click on a closed button reports false, and the card on view stays the same.
    EXPECT_FALSE(s.nextButton->Click());
    EXPECT_EQ(ShownModel(s.cards), 4);
}

TEST(CharacterCarouselRules, EachStepPutsThePagesHeroOnViewAndShowsStartOnlyOnTheChosenOne) {
    MenuScene s;
    PlayerPrefs::SetInt("SelectedPlayer", 2);
    PlayerPrefs::SetInt("BuyPlayer_3", 3);
    s.Build();
    OpenCharacters(s);
    // The carousel opens on the stored choice, so the steps below start from page 2 and not from
    // page 0.
    ASSERT_EQ(s.carousel->currentPage(), 2);
    struct Step {
        bool next;
        int page;
        bool start;
    } steps[] = {{true, 3, false}, {false, 2, true}, {false, 1, false}, {false, 0, false}, {true, 1, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.page);
        (step.next ? s.nextButton : s.previousButton)->Click();
        EXPECT_EQ(s.carousel->currentPage(), step.page);
        EXPECT_EQ(s.buy->counter, step.page);
        EXPECT_EQ(ShownModel(s.heroes), step.page);
        EXPECT_EQ(ShownModel(s.cards), step.page);
        EXPECT_EQ(s.buy->startBtn->activeSelf(), step.start);
    }
}

// The view is clamped to 0..4, so 7 and 5 show hero 4 and -1 shows hero 0. The stored number
// itself is kept and an error is logged.
TEST(CharacterStoredChoice, OutOfRangeShowsTheNearestHeroSendsNoSelectionAndLeavesTheStore) {
    struct Case {
        int stored;
        int shown;
    } cases[] = {{7, 4}, {-1, 0}, {5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        MenuScene s;
        PlayerPrefs::SetInt("SelectedPlayer", c.stored);
        s.Build();
        OpenCharacters(s);
        EXPECT_EQ(s.buy->counter, c.shown);
        EXPECT_EQ(ShownModel(s.heroes), c.shown);
        EXPECT_EQ(s.carousel->currentPage(), c.shown);
        EXPECT_FALSE(s.buy->startBtn->activeSelf());  // nothing valid is chosen
        EXPECT_EQ(PlayerPrefs::GetInt("SelectedPlayer", 0), c.stored);
        EXPECT_TRUE(s.log.Contains(engine::LogLevel::Error, "outside 0..4"));
    }
}

TEST(CharacterReEnable, TheResetCounterIsBroughtBackToTheHeroOnView) {
    MenuScene s;
    s.Build();
    OpenCharacters(s);
    s.nextButton->Click();
    s.nextButton->Click();
    s.nextButton->Click();
    ASSERT_EQ(s.buy->counter, 3);
    // Disabling and enabling resets the counter, which must then be set again from the hero on
    // view. PlayerBuy works from the counter, so a stale value would buy a different hero from the
    // one shown.
    s.buy->SetEnabled(false);
    s.buy->SetEnabled(true);
    EXPECT_EQ(s.buy->counter, 3);
    EXPECT_EQ(ShownModel(s.heroes), 3);
    EXPECT_EQ(Shown(*s.buy), (Buttons{true, false, false, false}));
    // The balance is stored only now, after the menu was built, so PlayerBuy has to read it at the
    // time of the call.
    PlayerPrefs::SetInt("TotalStars", 2500);
    s.buy->PlayerBuy();
    EXPECT_EQ(PlayerPrefs::GetInt("BuyPlayer_4", 0), 4);
    // Together with the check above, this shows that the purchase went to index 3 and not to index
    // 1.
    EXPECT_FALSE(PlayerPrefs::HasKey("BuyPlayer_2"));
}

// A stored 2 does not mark the second weapon when the panel starts: both weapons then show their
// buy buttons, just as with a stored 0.
TEST(WeaponPanel, ShowsOnlyTheFirstWeaponAsTakenAgainWhenItStarts) {
    struct Case {
        int stored;
        bool firstTaken;
    } cases[] = {{1, true}, {2, false}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        MenuScene s;
        PlayerPrefs::SetInt("BuyGunNo", c.stored);
        s.Build();
        s.Run(1.1);
        s.shopPanel->SetActive(true);
        // The weapon panel sets its marks when it starts, so it needs a frame after being made
        // active.
        s.Run(hrtest::kMenuFrame);
        EXPECT_EQ(s.guns->selectedGun_1->activeSelf(), c.firstTaken);
        EXPECT_EQ(s.guns->buyGun_1->activeSelf(), !c.firstTaken);
        EXPECT_FALSE(s.guns->selectedGun_2->activeSelf());
        EXPECT_TRUE(s.guns->buyGun_2->activeSelf());
    }
}

TEST(WeaponPanel, TakingAWeaponSavesItAndShowsItsMark) {
    MenuScene s;
    s.Build();
    s.guns->BuyGUN_2();
    EXPECT_EQ(PlayerPrefs::GetInt("BuyGunNo", 0), 2);
    EXPECT_FALSE(s.guns->buyGun_2->activeSelf());
    EXPECT_TRUE(s.guns->selectedGun_2->activeSelf());
    // One key holds the weapon taken last, so taking the first weapon overwrites the 2 with 1.
    s.guns->BuyGUN_1();
    EXPECT_EQ(PlayerPrefs::GetInt("BuyGunNo", 0), 1);
    EXPECT_TRUE(s.guns->selectedGun_1->activeSelf());
}

}  // namespace
}  // namespace game
