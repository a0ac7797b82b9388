// The main menu controller: the loading pauses in game time, the coin labels, the menu's
// rewarded video, the selection events, the links and the showcases around the prompts.
#include "game/menus/UI_Controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/menus/MenuScene.h"

namespace game {
namespace {

using engine::PlayerPrefs;
using hrtest::MenuScene;

TEST(MainMenuStart, ShowsTheLoadingOverlayForTheDelayInGameTimeThenTheMenuWithTheBalance) {
    // The delay counts in game time while the clock runs in real time, so at half scale a delay of
    // 1 s ends after 2 s. That case gets two frames of slack instead of one. A delay of 0 still
    // leaves the overlay up after Build, and the menu appears with the next frame.
    struct Case {
        float delay;
        float timeScale;
        double gameSecondsBefore;  // the menu is still hidden this long after the launch, in real time
        double shownBy;
    } cases[] = {{1, 1, 1 - 2 * hrtest::kMenuFrame, 1 + hrtest::kMenuFrame},
                 {2.5f, 1, 2.5 - 2 * hrtest::kMenuFrame, 2.5 + hrtest::kMenuFrame},
                 {1, 0.5f, 2 - 2 * hrtest::kMenuFrame, 2 + 2 * hrtest::kMenuFrame},
                 {0, 1, 0, hrtest::kMenuFrame}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " at scale " << c.timeScale);
        MenuScene s;
        PlayerPrefs::SetInt("TotalStars", 1234);
        s.world.time().timeScale = c.timeScale;
        s.Build({.loadingDelay = c.delay});
        EXPECT_EQ(s.totalRewardTxt->text, "1234");
        EXPECT_TRUE(s.loadingPanel->activeSelf());
        EXPECT_FALSE(s.mainMenuPanel->activeSelf());
        // For a delay of 0 there is no earlier moment to step to; the checks right after Build
        // already cover it.
        if (c.gameSecondsBefore > 0) {
            s.clock.RunUntil(c.gameSecondsBefore);
            EXPECT_TRUE(s.loadingPanel->activeSelf());
            EXPECT_FALSE(s.mainMenuPanel->activeSelf());
        }
        // RunUntil takes a moment counted from the launch, not a length, so this goes on from the
        // first stop and runs only the frames left.
        s.clock.RunUntil(c.shownBy);
        EXPECT_TRUE(s.mainMenuPanel->activeSelf());
        EXPECT_FALSE(s.loadingPanel->activeSelf());
    }
}

TEST(MainMenuStart, StandsStillWhileTheGameIsFrozen) {
    MenuScene s;
    s.world.time().timeScale = 0;
    s.Build();
    // Five real seconds are far beyond the pause, but at scale 0 no game time passes and it never
    // ends.
    s.Run(5);
    EXPECT_TRUE(s.loadingPanel->activeSelf());
    EXPECT_FALSE(s.mainMenuPanel->activeSelf());
}

TEST(MainMenuStart, StopsTheMusicThenPlaysTheMenuLoopAndAsksForTheBanner) {
    MenuScene s;
    s.Build();
    ASSERT_TRUE(s.audio.Played("menuMusic"));
    // front() is the earliest sound on record, so this also checks that nothing is played before
    // the menu loop. The banner is likewise expected to be the first plugin request.
    EXPECT_EQ(s.audio.record().front().clip, "menuMusic");
    EXPECT_TRUE(s.audio.record().front().loop);
    ASSERT_FALSE(PluginRequests().empty());
    EXPECT_EQ(PluginRequests().front().kind, PluginRequest::Kind::ShowBanner);
}

TEST(MainMenuStart, RunsWithoutASoundController) {
    MenuScene s;
    s.Build({.sound = false});
    s.Run(1.1);
    EXPECT_TRUE(s.mainMenuPanel->activeSelf());
    // With a sound controller this call plays btnClickSound. Here it has to pass over the sound
    // and still carry its pause through to the panel.
    s.menu->playerSelection_Panel();
    s.Run(1.1);
    EXPECT_TRUE(s.playerSelectionPanel->activeSelf());
    EXPECT_TRUE(s.audio.record().empty());
}

TEST(MainMenuInstance, TheFirstControllerRegistersAndALaterOneTakesOverOnceItIsGone) {
    MenuScene s;
    s.Build();
    EXPECT_EQ(UI_Controller::instance(s.world), s.menu);
    engine::GameObject& other = s.Make("other");
    auto* second = other.AddComponent<UI_Controller>();
    // A second controller added while the first lives does not displace it. Only once the first is
    // destroyed does the lookup below return the second.
    EXPECT_EQ(UI_Controller::instance(s.world), s.menu);
    s.world.Destroy(*s.uiRoot);
    s.Run(hrtest::kMenuFrame);
    EXPECT_EQ(UI_Controller::Instance(s.world), second);
}

TEST(MainMenuCoins, UpdateCashTxtWritesTheBalanceIntoBothLabels) {
    MenuScene s;
    s.Build();
    // Writing the store changes no label by itself; the text follows when UpdateCashTxt reads the
    // balance. TestCoinsAdd refreshes the labels on its own, so adding 1000 shows 1987 without
    // another call.
    PlayerPrefs::SetInt("TotalStars", 987);
    s.menu->UpdateCashTxt();
    EXPECT_EQ(s.totalRewardTxt->text, "987");
    EXPECT_EQ(s.dailyRewardTxt->text, "987");
    s.menu->TestCoinsAdd();
    EXPECT_EQ(s.Balance(), 1987);
    EXPECT_EQ(s.dailyRewardTxt->text, "1987");
}

TEST(MainMenuRewardedVideo, CreditsFiveHundredOnlyWhenTheVideoWasWatchedToTheEnd) {
    struct Case {
        const char* state;
        int credited;
    } cases[] = {{"incentivized_result_complete", 500}, {"incentivized_result_closed", 0},
                 {"Incentivized_Result_Complete", 0},   {"incentivized_result_complete ", 0},
                 {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        MenuScene s;
        PlayerPrefs::SetInt("TotalStars", 40);
        s.Build();
        s.menu->RewardOnAdWatch();
        ASSERT_EQ(RequestedRewardedVideos(), std::vector<std::string>{"MainMenuRewarded"});
        ASSERT_EQ(RewardedVideoCallbacks().size(), 1u);
        RewardedVideoCallbacks()[0](c.state, "MainMenuRewarded");
        EXPECT_EQ(s.Balance(), 40 + c.credited);
        // No refresh is called here, so the callback itself must update the label when it credits:
        // 40 becomes 540.
        EXPECT_EQ(s.totalRewardTxt->text, std::to_string(40 + c.credited));
        const std::vector<std::string> events = LoggedEvents();
        // Requests are not cleared after the start, so the event is counted among whatever else
        // was logged rather than compared with the whole list.
        EXPECT_EQ(std::count(events.begin(), events.end(), "watch_video_EarnCoins"), c.credited ? 1 : 0);
    }
}

TEST(MainMenuRewardedVideo, TwoWatchedVideosCreditAThousand) {
    MenuScene s;
    s.Build();
    s.menu->RewardOnAdWatch();
    s.menu->RewardOnAdWatch();
    // Both videos are requested before either one ends, so each request needs a callback of its
    // own and each must credit once: 0, 500, 1000.
    ASSERT_EQ(RewardedVideoCallbacks().size(), 2u);
    for (const auto& callback : RewardedVideoCallbacks()) callback("incentivized_result_complete", "");
    EXPECT_EQ(s.Balance(), 1000);
    EXPECT_EQ(s.dailyRewardTxt->text, "1000");
}

TEST(MainMenuRewardedVideo, AVideoThatEndsAfterTheMenuIsGoneStillCredits) {
    MenuScene s;
    s.Build();
    s.menu->RewardOnAdWatch();
    s.world.Destroy(*s.uiRoot);
    s.Run(hrtest::kMenuFrame);
    // The controller that asked for the video no longer exists, so the callback must reach the
    // balance without going through it. Only the balance is checked, as the labels belonged to the
    // menu.
    RewardedVideoCallbacks()[0]("incentivized_result_complete", "");
    EXPECT_EQ(s.Balance(), 500);
}

TEST(MainMenuLevelSelection, SendsPlayThenTheSelectionEventOfTheStoredCharacter) {
    // Characters 0 to 4 each have an event. For other numbers, here 5, 7 and -1, only the play
    // event is sent, the level panel opens all the same and the stored number is left untouched.
    struct Case {
        int selected;
        const char* event;  // null: none
    } cases[] = {{0, "Black_Spider_Selected"}, {1, "Grey_Robot_Selected"}, {2, "Red_Spider_Selected"},
                 {3, "Green_Robot_Selected"},  {4, "Red_Robot_Selected"},  {5, nullptr},
                 {7, nullptr},                 {-1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        MenuScene s;
        PlayerPrefs::SetInt("SelectedPlayer", c.selected);
        s.Build();
        s.Run(1.1);
        // Leaves the log empty, so that both the silence during the pause and the exact list after
        // it can be checked.
        ClearPluginRequests();
        s.playerSelectionPanel->SetActive(true);
        s.menu->LevelSelection_Panel();
        EXPECT_FALSE(s.playerSelectionPanel->activeSelf());  // at once
        EXPECT_TRUE(s.loadingPanel->activeSelf());
        // The events wait for the end of the pause, while the panel closes and the overlay shows
        // at once.
        EXPECT_TRUE(LoggedEvents().empty());
        s.Run(1 + hrtest::kMenuFrame);
        std::vector<std::string> expected{"Play_Btn_clk"};
        if (c.event) expected.push_back(c.event);
        // Comparing whole vectors checks the order too: the play event comes before the
        // character's.
        EXPECT_EQ(LoggedEvents(), expected);
        EXPECT_TRUE(s.levelSelection_Panel->activeSelf());
        EXPECT_FALSE(s.loadingPanel->activeSelf());
        EXPECT_EQ(PlayerPrefs::GetInt("SelectedPlayer", 0), c.selected);
    }
}

TEST(MainMenuPanels, ThePlayButtonShowsTheCharacterSelectionAfterThePauseOverTheMenu) {
    MenuScene s;
    s.Build();
    s.Run(1.1);
    ClearPluginRequests();
    s.menu->playerSelection_Panel();
    // The main menu stays active beneath the overlay during the pause. It is swapped for the
    // character selection when the pause ends, which is also when the event is sent.
    EXPECT_TRUE(s.mainMenuPanel->activeSelf());
    EXPECT_TRUE(s.loadingPanel->activeSelf());
    s.Run(1 + hrtest::kMenuFrame);
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"MainMenu_playBtn_clk"});
    EXPECT_TRUE(s.playerSelectionPanel->activeSelf());
    EXPECT_FALSE(s.mainMenuPanel->activeSelf());
    EXPECT_FALSE(s.loadingPanel->activeSelf());
    EXPECT_TRUE(s.audio.Played("btnClickSound"));
}

TEST(MainMenuPanels, ATapDuringAPauseMeetsTheOverlayAndNeitherSkipsNorRepeatsIt) {
    MenuScene s;
    s.Build();
    s.Run(1.1);
    ASSERT_TRUE(s.Tap(s.playButton->gameObject()));
    s.Run(0.5);
    // Tap reports whether the button was reached. Half a second into the pause the overlay takes
    // the tap, so no second pause may start.
    EXPECT_FALSE(s.Tap(s.playButton->gameObject()));  // the overlay is on top
    ClearPluginRequests();
    // Completes the first pause, which began at the first tap: 0.5 s before the refused tap and
    // 0.5 s plus a frame after it.
    s.Run(0.5 + hrtest::kMenuFrame);
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"MainMenu_playBtn_clk"});
    // A pause wrongly started by the second tap would end 0.5 s after the first one. This run goes
    // well past that, so a repeated event would show up.
    s.Run(1.1);
    EXPECT_EQ(LoggedEvents().size(), 1u);
}

TEST(MainMenuLinks, OpenTheStorePagesAndTheConfiguredAddresses) {
    MenuScene s;
    s.Build();
    struct Case {
        // A plain function pointer suffices because the lambdas capture nothing; the menu is
        // handed in as the argument.
        void (*call)(UI_Controller&);
        std::vector<std::string> urls;
    } cases[] = {
        {[](UI_Controller& m) { m.GoTorateUS(); }, {"https://store.example/store/apps/details?id=com.example.herorescue"}},
        {[](UI_Controller& m) { m.MoreGamesYes(); }, {"https://store.example/store/apps/developer?id=Maker+Games"}},
        {[](UI_Controller& m) { m.moreAppsButtonAction(); }, {"https://maker.example/more"}},
        {[](UI_Controller& m) { m.PrivacyPolicyYes(); }, {"https://maker.example/privacy"}},
        {[](UI_Controller& m) {
             // Four addresses are configured, for 0 to 3. The loop also tries -1 and 4, which must
             // open nothing, and the expected list shows this by holding only four entries.
             for (int a = -1; a <= 4; ++a) m.Check(a);
         },
         {"https://g.example/0", "https://g.example/1", "https://g.example/2", "https://g.example/3"}},
    };
    for (const Case& c : cases) {
        // The list of opened addresses grows with every call, so it is emptied to compare each
        // case alone.
        s.world.application().ClearOpenedUrls();
        c.call(*s.menu);
        EXPECT_EQ(s.world.application().openedUrls(), c.urls);
    }
}

TEST(MainMenuQuit, SendsTheQuitEventThenAsksToQuit) {
    MenuScene s;
    s.Build();
    ClearPluginRequests();
    s.menu->GameQuit();
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"OnApplicationQuit"});
    EXPECT_TRUE(s.world.application().quitRequested());
}

TEST(MainMenuShowcases, HiddenUnderTheMoreGamesAndPrivacyPromptsAndBackOnTheMainMenu) {
    // Both prompts follow the same course: the showcases go as soon as the prompt opens and return
    // with the main menu.
    for (bool privacy : {false, true}) {
        SCOPED_TRACE(privacy ? "privacy" : "more games");
        MenuScene s;
        s.Build();
        s.Run(1.1);
        engine::GameObject& heroes = *s.buy->superHeroList;
        engine::GameObject& cars = *s.buy->vehicles;
        if (privacy) s.menu->PrivacyPolicy();
        else s.menu->MoreGAmePanel();
        EXPECT_TRUE((privacy ? s.privacypanel : s.moreGamePanel)->activeSelf());
        EXPECT_FALSE(heroes.activeSelf());
        EXPECT_FALSE(cars.activeSelf());
        if (privacy) s.menu->PrivacyPolicyNo();
        else s.menu->MoreGAmePanel_Off();
        // Closing the prompt starts a pause, so the showcases are still hidden right after the
        // call and come back only when the main menu does.
        EXPECT_FALSE(heroes.activeSelf());  // until the pause ends
        s.Run(1 + hrtest::kMenuFrame);
        EXPECT_TRUE(s.mainMenuPanel->activeSelf());
        EXPECT_TRUE(heroes.activeSelf());
        EXPECT_TRUE(cars.activeSelf());
    }
}

TEST(MainMenuPanels, TheShopShowsTheBalanceAndRefreshesTheMenuLabels) {
    MenuScene s;
    s.Build();
    s.Run(1.1);
    // The balance changes after the labels were first written, so 321 can appear only if opening
    // the shop reads the store again. No frame runs after the click: the shop opens without a
    // pause, unlike the character and level selections.
    PlayerPrefs::SetInt("TotalStars", 321);
    s.menu->ShopBtnClick();
    EXPECT_TRUE(s.shopPanel->activeSelf());
    EXPECT_FALSE(s.mainMenuPanel->activeSelf());
    EXPECT_EQ(s.coinsTxt->text, "321");
    EXPECT_EQ(s.totalRewardTxt->text, "321");
    EXPECT_EQ(s.dailyRewardTxt->text, "321");
}

}  // namespace
}  // namespace game
