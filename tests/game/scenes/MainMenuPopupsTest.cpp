// The settings popup and the daily bonus in the main menu the game builds from assets/: the
// popup's looks and pictures come from the content, its close goes back to the main menu, and
// a claimed prize shows in both coin labels.
#include "game/scenes/MainMenuPopups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/PluginCalls.h"
#include "game/menus/SettingsPopUp.h"
#include "game/scenes/GameScenes.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::PlayerPrefs;

const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

class MainMenuPopupsTest : public ::testing::Test {
protected:
    MainMenuPopupsTest() {
        ClearPluginRequests();
        world.application().calendar().Pin(1798804800);  // 2027-01-01 12:00 UTC
        RegisterGameScenes(world, AppSettings{}, kAssets);
        EXPECT_TRUE(world.LoadSceneNow("MainMenu"));
        world.Tick(0);
        Run(2);  // the start-up loading pause
    }
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) world.Tick(1.0 / 60);
    }
    GameObject* Find(const std::string& name) {
        const auto found = world.FindAllByName(name, true);
        return found.size() == 1 ? found.front() : nullptr;
    }
    bool Tap(const std::string& name) {
        GameObject* o = Find(name);
        return o && ui.Tap(engine::ScreenCenter(*o)).clicked;
    }
    std::string Label(const std::string& name) {
        GameObject* o = Find(name);
        engine::Text* text = o ? engine::FindNearestText(*o, true) : nullptr;
        return text ? text->text : "<none>";
    }

    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    engine::UISystem& ui = world.AddSystem<engine::UISystem>(world);
    engine::AudioSystem& audio = world.AddSystem<engine::AudioSystem>();
};

TEST_F(MainMenuPopupsTest, TheSettingsShowTheStoreAndCloseBackToTheMenu) {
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
    ASSERT_TRUE(popup->qualitySprites[0] && popup->qualitySprites[1]) << "the pictures named in MainMenu.json";
    const auto imageOf = [&](int i) { return Find("qualityImages[" + std::to_string(i) + "]")->GetComponent<engine::Image>(); };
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
    PlayerPrefs::SetInt(PrefKey::TotalStars, 30);
    ASSERT_TRUE(Tap("DailyBonusBtnClick"));
    ASSERT_TRUE(Tap("ClaimDailyReward"));
    EXPECT_EQ(Constant::GetTotalStars(), 130);
    EXPECT_EQ(Label("dailyRewardTxt"), "130");
    EXPECT_EQ(Label("totalRewardTxt"), "130");
    EXPECT_EQ(LoggedEvents().back(), "Day_1_Reward_Collected");
}

}  // namespace
}  // namespace game
