// The settings popup and the daily bonus put on a built menu: their buttons tapped where the
// layout puts them, the quality pictures read from files, and what a layout that lacks parts
// gets.
#include "game/scenes/MenuPopups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/media/Texture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/PluginCalls.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::PlayerPrefs;

// 2027-01-01 12:00:00 UTC.
constexpr double kNoonNewYear2027 = 1798804800;

// The pictures and the daily prizes are read from here unless a test passes a folder of its own.
const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

// A button of 100 x 40 at (x, y) holding the named looks, each filling it.
nlohmann::json Button(const std::string& name, float x, float y, const std::vector<std::string>& looks = {}) {
    // Starts as an explicit array, since a default json value is null and a button without looks
    // would then have null for its children.
    nlohmann::json children = nlohmann::json::array();
    for (const std::string& look : looks) children.push_back({{"name", look}, {"rect", "fill"}, {"image", nlohmann::json::object()}});
    // Anchors and pivot are all zero, so x and y place the button's own zero corner relative to
    // that of its parent. SetQualityButton(1) at (350, 0) spans 350 to 450 by 0 to 40, and a tap
    // at its centre lands on (400, 20).
    return {{"name", name},
            {"rect", {{"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}}, {"anchoredPosition", {x, y}}, {"sizeDelta", {100, 40}}}},
            {"image", nlohmann::json::object()},
            {"button", nlohmann::json::object()},
            {"children", children}};
}

// The menu's two popups as a scene lays them out.
nlohmann::json MenuUi() {
    // The buttons are placed so that none overlap, as a tap goes to whatever lies at a button's
    // centre. The order of the children matters too: one test below removes and edits parts by
    // index.
    nlohmann::json settings = {{"name", "settingPanel"}, {"rect", "fill"}, {"children", nlohmann::json::array()}};
    settings["children"].push_back(Button("SoundBtnClick", 0, 0, {"soundButtonImages[0]", "soundButtonImages[1]"}));
    settings["children"].push_back(Button("MusicBtnClick", 0, 100, {"musicButtonImages[0]", "musicButtonImages[1]"}));
    for (int i = 0; i < 3; ++i)
        settings["children"].push_back(Button("SetQualityButton(" + std::to_string(i) + ")", 200 + 150.0f * i, 0,
                                              {"qualityImages[" + std::to_string(i) + "]"}));
    settings["children"].push_back(Button("CloseBtnClick", 700, 500));
    // The bonus fills the same canvas as the settings, so it starts inactive and a test switches
    // it on. Its label does not take part in the hit test and so cannot catch a tap meant for the
    // claim button.
    nlohmann::json daily = {{"name", "dailyBonus"}, {"rect", "fill"}, {"active", false},
                            {"children", {Button("ClaimDailyReward", 300, 300), {{"name", "dailyRewardTxt"}, {"text", {{"text", ""}, {"raycastTarget", false}}}}}}};
    return {{"name", "MenuCanvas"}, {"canvas", nlohmann::json::object()}, {"children", {settings, daily}}};
}

class MenuPopupsTest : public ::testing::Test {
protected:
    // The builder takes the world, which is declared before it and therefore ready. Here ui is the
    // builder; the UI system is reached through UISystem::Of.
    MenuPopupsTest() : ui(world, "Menu.json") {
        world.AddSystem<engine::UISystem>(world);
        world.application().calendar().Pin(kNoonNewYear2027);
        ClearPluginRequests();
    }
    // The elements are built first because both attach calls look up their parts by name among
    // them. The callback given to the daily bonus counts redraws, standing in for the labels a
    // real menu would update.
    void Build(const nlohmann::json& element, const nlohmann::json& document, const fs::path& assets = kAssets) {
        world.BeginBatch();
        ui.Build(element);
        popup = AttachSettingsPopUp(ui, document, assets);
        daily = AttachDailyBonus(ui, assets, [this] { ++redraws; });
        world.EndBatch();
        world.Tick(0);
    }
    bool Tap(const char* name) {
        GameObject* o = ui.Find(name);
        return o && engine::UISystem::Of(world).Tap(engine::ScreenCenter(*o)).clicked;
    }
    // Expects the element to exist; it returns null when the element has no image component.
    const engine::Image* QualityImage(int i) { return ui.Find(("qualityImages[" + std::to_string(i) + "]").c_str())->GetComponent<engine::Image>(); }

    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    UiBuilder ui;
    SettingsPopUp* popup = nullptr;
    DailyBonusHandler* daily = nullptr;
    int redraws = 0;
    // Order matters: the first file is the picture for the chosen quality, the second for the
    // others.
    const nlohmann::json sprites = {{"qualitySprites", {"ui/quality_chosen.png", "ui/quality_other.png"}}};
};

TEST_F(MenuPopupsTest, TheSettingsButtonsReachThePopup) {
    engine::ScopedLogCapture log;
    Build(MenuUi(), sprites);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(ui.errorCount(), 0);

    ASSERT_TRUE(Tap("SoundBtnClick"));
    // The fallback passed to GetInt differs from the expected value here and in the checks below,
    // so a key that was never written fails instead of passing by default.
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsSoundOn, 0), 1);
    EXPECT_FALSE(ui.Find("soundButtonImages[1]")->activeSelf());
    ASSERT_TRUE(Tap("MusicBtnClick"));
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsMusicOn, 0), 1);
    ASSERT_TRUE(Tap("SetQualityButton(2)"));
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::QualityLevel, 1), 2);
    EXPECT_EQ(world.application().GetQualityLevel(), 2);
    // One event in all: the sound and music switches log nothing.
    EXPECT_EQ(LoggedEvents(), std::vector<std::string>{"Display_Quality_High"});
    ASSERT_TRUE(Tap("CloseBtnClick"));
    EXPECT_FALSE(ui.Find("settingPanel")->activeSelf());
}

TEST_F(MenuPopupsTest, TheQualityPicturesComeFromTheirFiles) {
    Build(MenuUi(), sprites);
    const engine::UISprite& chosen = popup->qualitySprites[0];
    const engine::UISprite& other = popup->qualitySprites[1];
    ASSERT_TRUE(chosen && other);
    EXPECT_NE(chosen.source, other.source);
    // The source is held without its concrete type. The cast relies on pictures read from files
    // being stored as engine::Sprite, and IsValid then shows that the file was decoded.
    auto* picture = static_cast<const engine::Sprite*>(chosen.source.get());
    EXPECT_TRUE(picture->IsValid());
    EXPECT_EQ(chosen.width, picture->texture()->width());
    EXPECT_EQ(chosen.height, picture->texture()->height());
    EXPECT_EQ(QualityImage(1)->sprite.source, chosen.source) << "a fresh install chooses medium";
    EXPECT_EQ(QualityImage(0)->sprite.source, other.source);
    EXPECT_EQ(QualityImage(2)->sprite.source, other.source);
}

TEST_F(MenuPopupsTest, BadPictureListsAreSaidAndLeaveTheSpritesEmpty) {
    hrtest::TempDir assets;
    hrtest::WriteFile(assets / "ui/not_a_picture.png", "plain text");
    hrtest::WriteFile(assets / "daily_rewards.json", R"({"prizes": [{"targetKey": "TotalStars", "amount": 5}]})");
    struct Case {
        nlohmann::json document;
        std::string error;
    };
    // Two cases share one document because both of its entries are bad and each must get its own
    // line; the first failure may not hide the second. A list of the wrong length or type is
    // refused as a whole before any file is opened, so its message is about the list and not about
    // reading ui/a.png.
    const Case cases[] = {
        {nlohmann::json::object(), "qualitySprites: not a list of two picture files"},
        {{{"qualitySprites", {"ui/a.png"}}}, "qualitySprites: not a list of two picture files"},
        {{{"qualitySprites", {"ui/a.png", 3}}}, "qualitySprites: not a list of two picture files"},
        {{{"qualitySprites", {"ui/missing.png", "ui/not_a_picture.png"}}}, "qualitySprites[0]: cannot read"},
        {{{"qualitySprites", {"ui/missing.png", "ui/not_a_picture.png"}}}, "qualitySprites[1]: "},
        {{{"qualitySprites", {"ui", "ui"}}}, "qualitySprites[0]: "},  // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document.dump());
        engine::ScopedLogCapture log;
        // A separate world and builder for each case, so no popup or element is left over from the
        // one before.
        engine::World w;
        UiBuilder builder(w, "Menu.json");
        builder.Build(MenuUi());
        SettingsPopUp* p = AttachSettingsPopUp(builder, c.document, assets.path());
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.error));
        EXPECT_FALSE(p->qualitySprites[0]);
        w.Tick(0);
        EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsSoundOn, 0), 0) << "the popup still works";
    }
}

TEST_F(MenuPopupsTest, TheClaimButtonClaimsOncePerDay) {
    PlayerPrefs::SetInt(PrefKey::TotalStars, 10);
    Build(MenuUi(), sprites);
    // The popups share the canvas, so the settings are hidden and the bonus, built inactive, is
    // shown. A frame then runs before the tap.
    ui.Find("settingPanel")->SetActive(false);
    ui.Find("dailyBonus")->SetActive(true);
    world.Tick(1.0 / 60);
    ASSERT_TRUE(Tap("ClaimDailyReward"));
    EXPECT_EQ(Constant::GetTotalStars(), 110) << "day 1 of assets/daily_rewards.json";
    EXPECT_EQ(redraws, 1);
    // The button still accepts the click after a claim; it is the handler that gives nothing more
    // that day.
    ASSERT_TRUE(Tap("ClaimDailyReward"));
    EXPECT_EQ(Constant::GetTotalStars(), 110);
    world.application().calendar().Advance(24);
    ASSERT_TRUE(Tap("ClaimDailyReward"));
    // Day 2 is worth 150: 110 + 150 = 260. Three taps give two events and two redraws, so the
    // refused claim neither logs nor redraws.
    EXPECT_EQ(Constant::GetTotalStars(), 260);
    EXPECT_EQ(LoggedEvents(), (std::vector<std::string>{"Day_1_Reward_Collected", "Day_2_Reward_Collected"}));
    EXPECT_EQ(redraws, 2);
}

// Both attach calls return null and name the element they missed, and the build still runs to its
// end.
TEST_F(MenuPopupsTest, AMenuWithoutThePopupsSaysSoAndBuildsOn) {
    engine::ScopedLogCapture log;
    Build({{"name", "MenuCanvas"}, {"canvas", nlohmann::json::object()}}, sprites);
    EXPECT_EQ(popup, nullptr);
    EXPECT_EQ(daily, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "settingPanel: no element of this name was built"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "dailyBonus: no element of this name was built"));
}

TEST_F(MenuPopupsTest, APopupMissingSomeOfItsPartsWorksWithTheRest) {
    nlohmann::json menu = MenuUi();
    auto& settings = menu["children"][0]["children"];
    // The order of these two edits matters. Index 1 is the music button; once it is gone, index 1
    // is SetQualityButton(0), whose first child is qualityImages[0]. The two music pictures go
    // with their button, as they are its children.
    settings.erase(settings.begin() + 1);                  // no music switch
    settings[1]["children"][0].erase("image");             // qualityImages[0] without an image
    engine::ScopedLogCapture log;
    Build(menu, sprites);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "musicButtonImages[0]: no element of this name was built"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "MusicBtnClick: no element of this name was built"));
    // The element itself is still there, so the message is about its image and not about a missing
    // name.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "qualityImages[0]: no image"));
    ASSERT_TRUE(Tap("SetQualityButton(0)"));
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::QualityLevel, 1), 0);
    // Choosing quality 0 cannot change its own picture, which has no image, but button 1 must
    // still lose the chosen look it had from the start.
    EXPECT_EQ(QualityImage(1)->sprite.source, popup->qualitySprites[1].source);
    ASSERT_TRUE(Tap("SoundBtnClick"));
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKey::IsSoundOn, 0), 1);
}

}  // namespace
}  // namespace game
