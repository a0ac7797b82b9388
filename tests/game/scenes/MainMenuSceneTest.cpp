// The main-menu scene as the game builds it from assets/: every panel and button a player can
// press is there under its name and wired, the showcases can be drawn, and a player taps from
// the menu to the level selection. Broken content is logged and leaves a menu that runs.
#include "game/scenes/MainMenuScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/boot/CrossButtonAnimationScript.h"
#include "game/boot/SuperheroMenu.h"
#include "game/gameplay/LevelContent.h"
#include "game/menus/LevelController.h"
#include "game/gameplay/PluginCalls.h"
#include "game/menus/PlayerBuyHandler.h"
#include "game/menus/UI_Controller.h"
#include "game/plugins/crosspromo/CrossPromoClientController.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "game/scenes/CrossPromoScene.h"
#include "game/scenes/GameScenes.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::PlayerPrefs;

const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

// The menu built from a content folder of its own: the packaged gameplay documents and daily
// prizes, and `menu` as scenes/MainMenu.json (no such file when null).
struct MenuFromContent {
    // The folder is filled before the scene is registered and loaded, since loading reads from it.
    // The files directly in gameplay are copied, but not subfolders, as fs::copy without options
    // does not descend.
    MenuFromContent(const AppSettings& settings, const std::string* menu) : dir("hr-menu") {
        fs::create_directories(dir.path() / "scenes");
        fs::copy(kAssets / "gameplay", dir.path() / "gameplay");
        fs::copy_file(kAssets / "daily_rewards.json", dir.path() / "daily_rewards.json");
        if (menu) hrtest::WriteFile(dir.path() / "scenes" / "MainMenu.json", *menu);
        w.AddSystem<engine::UISystem>(w);
        w.AddSystem<engine::AudioSystem>();
        RegisterGameScenes(w, settings, dir.path());
        // Kept for the test to assert, because GoogleTest's fatal assertions cannot be used in a
        // constructor.
        loaded = w.LoadSceneNow("MainMenu");
    }
    // Declared before the world, so the folder is removed after the world has been destroyed.
    hrtest::TempDir dir;
    engine::World w;
    bool loaded = false;
};

// Fixture that leaves the scene unloaded until Launch, so a test can first store preferences or
// build objects that must exist before the menu.
class MainMenuScene : public ::testing::Test {
protected:
    MainMenuScene() {
        ClearPluginRequests();
        // Made-up settings whose values are distinct, so a link that ends up in the wrong field of
        // the controller shows.
        settings.storeWebAddress = "https://store.example";
        settings.developerAccount = "Maker";
        settings.privacyLink = "https://maker.example/privacy";
        settings.moreGamesLink = "https://maker.example/more";
        settings.otherGames = {"https://g.example/a", "https://g.example/b", "https://g.example/c", "https://g.example/d"};
    }
    // The tick of zero length lets the scene take its first frame without using up any of the
    // loading pause, so the menu is still under its loading overlay on return. A failed assertion
    // here leaves Launch alone and does not stop the calling test.
    void Launch(const fs::path& assets = kAssets) {
        RegisterGameScenes(world, settings, assets);
        ASSERT_TRUE(world.LoadSceneNow("MainMenu"));
        world.Tick(0);
    }
    void Run(double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) world.Tick(1.0 / 60);
    }
    // Includes hidden objects, and gives null for a duplicated name as well as a missing one. The
    // button test relies on this to prove that names are unique.
    GameObject* Find(const std::string& name) {
        const auto found = world.FindAllByName(name, true);
        return found.size() == 1 ? found.front() : nullptr;
    }
    // Taps the centre of the named button as a player would; whether it was clicked.
    bool Tap(const std::string& name) {
        GameObject* o = Find(name);
        if (!o) return false;
        return ui.Tap(engine::ScreenCenter(*o)).clicked;
    }

    engine::ScopedPlayerPrefs prefs;
    // Stands before the world, so lines logged while the world is built, loaded or destroyed are
    // captured too.
    engine::ScopedLogCapture log;
    engine::World world;
    engine::UISystem& ui = world.AddSystem<engine::UISystem>(world);
    engine::AudioSystem& audio = world.AddSystem<engine::AudioSystem>();
    AppSettings settings;
};

TEST_F(MainMenuScene, BuildsFromTheContentWithoutAnError) {
    Launch();
    // Only lines of level Error fail the test; warnings are let through. The text of the line is
    // printed to show which content is at fault.
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(MainMenuScene, EveryButtonAPlayerCanPressIsThereUnderItsName) {
    Launch();
    std::vector<std::string> names{
        "playerSelection_Panel", "Setting_Panel", "ShopBtnClick", "DailyBonusBtnClick", "Exit_Panel", "RateUsPAnel",
        "MoreGAmePanel", "PrivacyPolicy", "WatchAdsPanel", "moreAppsButtonAction", "gameDownloadPanel_On",
        "previousButton", "nextButton", "buyBtn", "selectBtn", "startBtn", "playerSelection_Panel_Off",
        "WatchVideoToEarnCoins", "NoEnoughCash_Off", "PlayBtnClick", "WatchVideoToUnlockLevel",
        "LevelSelection_Panel_Off", "SoundBtnClick", "MusicBtnClick", "SetQualityButton(0)", "SetQualityButton(1)",
        "SetQualityButton(2)", "CloseBtnClick", "ClaimDailyReward", "DailyBonusBackBtn", "ShopPanelBackBtn",
        "buyGun_1", "buyGun_2", "GameQuit", "Exit_Panel_Off", "GoTorateUS", "RateUsPAnel_Off", "MoreGamesYes",
        "MoreGAmePanel_Off", "gameDownloadPanel_Off", "RewardOnAdWatch", "WatchAdsPanel_Off", "PrivacyPolicyYes",
        "PrivacyPolicyNo", "downloadNow", "downloadLater", "NewGameButtons[0]"};
    // Indices run from 0, so the last of the twenty level buttons is levelsList[19].
    for (int i = 0; i < 20; ++i) names.push_back("levelsList[" + std::to_string(i) + "]");
    for (int a = 0; a < 4; ++a) names.push_back("Check(" + std::to_string(a) + ")");
    for (const std::string& name : names) {
        GameObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        auto* button = o->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << name;
        // The settings popup's and the daily bonus's buttons are wired with their components.
        if (name.find("Sound") == std::string::npos && name.find("Music") == std::string::npos &&
            name.find("Quality") == std::string::npos && name != "CloseBtnClick" && name != "ClaimDailyReward") {
            EXPECT_GE(button->onClick.listenerCount(), 1) << name;
        }
    }
    for (const char* label : {"totalRewardTxt", "dailyRewardTxt", "coinsTxt"}) {
        GameObject* o = Find(label);
        ASSERT_NE(o, nullptr) << label;
        // The text must sit on the named object itself; one on a child does not count.
        EXPECT_NE(o->GetComponent<engine::Text>(), nullptr) << label;
    }
    // These four names are also in the list above, whose assertion has ended the test if one is
    // missing, so the result of Find can be used directly.
    for (const char* close : {"NoEnoughCash_Off", "Exit_Panel_Off", "PrivacyPolicyNo", "CloseBtnClick"})
        EXPECT_NE(Find(close)->GetComponent<CrossButtonAnimationScript>(), nullptr) << close;
}

TEST_F(MainMenuScene, TheControllerHasEveryPanelTheLinksAndTheSettings) {
    Launch();
    UI_Controller* menu = UI_Controller::Instance(world);
    ASSERT_NE(menu, nullptr);
    // The braced list compiles only while the members have one type. A panel added to the
    // controller has to be added here by hand to be checked.
    for (const auto* panel : {&menu->mainMenuPanel, &menu->loadingPanel, &menu->playerSelectionPanel,
                              &menu->levelSelection_Panel, &menu->settingPanel, &menu->shopPanel, &menu->dailyBonus,
                              &menu->exit_Panel, &menu->rateUsPanel, &menu->moreGamePanel, &menu->gamesPanel,
                              &menu->watchAdsPanel, &menu->privacypanel})
        EXPECT_TRUE(panel->Get() != nullptr);
    EXPECT_TRUE(menu->totalRewardTxt.Get() && menu->dailyRewardTxt.Get() && menu->playerBuyHandler.Get());
    EXPECT_EQ(menu->privacyLink, settings.privacyLink);
    EXPECT_EQ(menu->otherGames, settings.otherGames);
    // Until the loading pause is over the overlay takes the taps, so the button could not be
    // clicked.
    Run(1.1);
    ASSERT_TRUE(Tap("RateUsPAnel"));
    ASSERT_TRUE(Tap("GoTorateUS"));
    // The address is the store's web address, the details path and the application's own
    // identifier. Comparing the whole list also proves that the tap opened nothing else.
    EXPECT_EQ(world.application().openedUrls(),
              std::vector<std::string>{"https://store.example/store/apps/details?id=" + world.application().identifier});
}

TEST_F(MainMenuScene, TheShowcasesCarryRenderDescriptionsThePosingHeroAndTheContentsPrices) {
    Launch();
    // The expected prices are read from the same packaged content as the menu, so a new price
    // needs no change here.
    const GameContent content = LoadGameContent(kAssets / "gameplay");
    PlayerBuyHandler* handler = world.FindObjectOfType<PlayerBuyHandler>();
    ASSERT_NE(handler, nullptr);
    // Both sizes are asserted before the loop because it indexes the lists up to 4.
    ASSERT_EQ(handler->superHeroesList.size(), 5u);
    ASSERT_EQ(handler->vehiclesList.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        GameObject& hero = *handler->superHeroesList[i];
        // The renderer may be on the hero or on a child and is looked for in hidden objects too,
        // whereas SuperheroMenu must be on the hero object itself.
        EXPECT_NE(hero.GetComponentInChildren<engine::MeshRenderer>(true), nullptr);
        EXPECT_NE(hero.GetComponent<SuperheroMenu>(), nullptr);
        EXPECT_NE(handler->vehiclesList[i]->GetComponentInChildren<engine::MeshRenderer>(true), nullptr);
        EXPECT_EQ(handler->playerPrice[i], content.heroes[i].price);
    }
}

TEST_F(MainMenuScene, APlayerTapsFromTheMenuToALevel) {
    // Stored before Launch so that the menu is built with it. Three unlocked levels open
    // levelsList[0] to levelsList[2]; levelsList[3] is the first that must refuse a tap.
    PlayerPrefs::SetInt("TotalLevelsUnlock", 3);
    Launch();
    EXPECT_FALSE(Tap("playerSelection_Panel"));  // under the loading overlay
    Run(1.1);
    ASSERT_TRUE(Tap("playerSelection_Panel"));
    Run(1.1);
    ASSERT_TRUE(Find("playerSelectionPanel")->activeInHierarchy());
    // The second hero is not owned yet, so the buy button appears. The test then goes back to the
    // first one, which can be started with.
    ASSERT_TRUE(Tap("nextButton"));
    EXPECT_TRUE(Find("buyBtn")->activeInHierarchy());
    EXPECT_TRUE(Find("superHeroesList[1]")->activeSelf());
    ASSERT_TRUE(Tap("previousButton"));
    ASSERT_TRUE(Tap("startBtn"));
    Run(1.1);
    ASSERT_TRUE(Find("levelSelection_Panel")->activeInHierarchy());
    EXPECT_FALSE(Tap("levelsList[3]"));
    ASSERT_TRUE(Tap("levelsList[2]"));
    // Levels count from 1 and the buttons from 0, so levelsList[2] selects level 3. The choice
    // must be both in the running world and in the preferences.
    EXPECT_EQ(LevelController::SelectedLevel(world), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelNo", 0), 3);
    const std::vector<std::string> events = LoggedEvents();
    // The whole sequence is compared, so an extra event, a missing one or a changed order fails.
    // Looking at the second hero and going back must log nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"MainMenu_playBtn_clk", "Play_Btn_clk", "Black_Spider_Selected"}));
    EXPECT_EQ(RequestedInterstitials(), std::vector<std::string>{"Item_Store"});
}

// The cross-promotion icon (its own canvas, drawn over the menu's screens) is covered by every
// popup and full-screen panel of the menu: drawn under its dimming, and a tap on it reaches the
// popup and not the store.
TEST_F(MainMenuScene, PopupsCoverTheCrossPromotionIconInDrawingAndInTheHitTest) {
    // The cross-promotion objects are made before the menu is loaded and kept across scene loads,
    // so the icon is already there when the menu's own canvas is built.
    world.BeginBatch();
    GameObject& host = world.CreateObject("OrinAllPluginsDonotDestroy");
    world.DontDestroyOnLoad(host);
    BuildCrossPromotion(world, settings, kAssets, host.transform());
    world.EndBatch();
    Launch();
    auto* icon = CrossPromoClientController::Instance(world);
    ASSERT_TRUE(icon && icon->_crossPromoBtn);
    // The event is raised by hand with one app, so the icon appears without a server. The app's
    // address is the base URL followed by "com.a", the same string the tap is later expected to
    // open.
    auto apps = std::make_shared<std::vector<AppDetails>>();
    apps->emplace_back(icon->storeBaseURL + "com.a", nullptr, "com.a");
    CrossPromotionServerController::onCrossPromoIconLoaded(world).Raise(apps);
    Run(1.1);  // the loading pause, then the main menu
    ASSERT_TRUE(Find("mainMenuPanel")->activeInHierarchy());
    GameObject& iconObject = icon->_crossPromoBtn->gameObject();
    ASSERT_TRUE(iconObject.activeInHierarchy());
    // Taken once and used for every case, so each tap lands on the same point with and without a
    // popup.
    const engine::Vec2 centre = engine::ScreenCenter(iconObject);

    // Where the draw list puts the object's own image: -1 when it is not drawn.
    auto drawnAt = [&](const GameObject& o) {
        const auto items = ui.CollectDrawList();
        for (std::size_t i = 0; i < items.size(); ++i)
            if (&items[i].graphic->gameObject() == &o && items[i].image) return static_cast<int>(i);
        return -1;
    };
    // Accepts null, for a tap that hit nothing, and then gives false. The popup itself counts as
    // well as its children, so hitting the bare background is enough.
    auto within = [](const GameObject* o, const GameObject& top) {
        for (const engine::Transform* t = o ? &o->transform() : nullptr; t; t = t->parent())
            if (&t->gameObject() == &top) return true;
        return false;
    };
    struct Case {
        const char* popup;   // null: none open
        const char* screen;  // a panel the popup is shown in, or null
    };
    // The first case is the control: with no popup the same tap must reach the icon and open the
    // store. Without it the others would pass even if the icon took no taps. The last popup lies
    // inside another panel, which has to be shown too.
    const Case cases[] = {
        {nullptr, nullptr},
        {"settingPanel", nullptr},      {"shopPanel", nullptr},    {"dailyBonus", nullptr},
        {"exit_Panel", nullptr},        {"rateUsPanel", nullptr},  {"moreGamePanel", nullptr},
        {"gamesPanel", nullptr},        {"watchAdsPanel", nullptr}, {"privacypanel", nullptr},
        {"newGamePopupPannel", nullptr}, {"levelSelection_Panel", nullptr}, {"loadingPanel", nullptr},
        {"notSufficientCash", "playerSelectionPanel"},
    };
    const std::string store = icon->storeBaseURL + "com.a";
    for (const Case& c : cases) {
        const std::string what = c.popup ? c.popup : "no popup";
        GameObject* screen = c.screen ? Find(c.screen) : nullptr;
        GameObject* popup = c.popup ? Find(c.popup) : nullptr;
        ASSERT_TRUE(!c.popup || popup) << what;
        if (screen) screen->SetActive(true);
        if (popup) popup->SetActive(true);
        world.Tick(1.0 / 60);
        // Cleared before each tap, so an address opened in an earlier case cannot be mistaken for
        // one of this case.
        world.application().ClearOpenedUrls();
        const int iconAt = drawnAt(iconObject);
        // The icon must still be drawn while a popup is open: it is to be covered, not switched
        // off.
        EXPECT_GE(iconAt, 0) << what;
        const engine::TapResult tap = ui.Tap(centre);
        if (popup) {
            // The popup has to reach over the icon's centre; being drawn later would not help if
            // it lay beside it.
            EXPECT_TRUE(engine::GetScreenRect(*popup).Contains(centre)) << what;
            EXPECT_GT(drawnAt(*popup), iconAt) << what << " is drawn under the icon";
            EXPECT_TRUE(within(tap.hit.Get(), *popup)) << what << ": the tap hit " << (tap.hit ? tap.hit->Path() : "nothing");
            EXPECT_TRUE(world.application().openedUrls().empty()) << what;
            // Closed again, with its screen below, so the next case starts from the plain main
            // menu.
            popup->SetActive(false);
        } else {
            EXPECT_EQ(tap.hit.Get(), &iconObject) << what;
            EXPECT_TRUE(tap.clicked) << what;
            EXPECT_EQ(world.application().openedUrls(), std::vector<std::string>{store}) << what;
        }
        if (screen) screen->SetActive(false);
    }
}

TEST_F(MainMenuScene, TheShowcasesStandOnTheStageOfTheContent) {
    Launch();
    GameObject* stage = Find("showcaseStage");
    ASSERT_NE(stage, nullptr);
    EXPECT_GE(stage->transform().children().size(), 3u);
    std::vector<const engine::MeshRenderer*> renderers;
    // A std::function, because the lambda calls itself and a lambda held in an auto variable could
    // not name itself here. It gathers the renderers at any depth, the stage object included.
    std::function<void(const GameObject&)> collect = [&](const GameObject& o) {
        if (const auto* r = o.GetComponent<engine::MeshRenderer>()) renderers.push_back(r);
        for (const engine::Transform* child : o.transform().children()) collect(child->gameObject());
    };
    collect(*stage);
    EXPECT_GE(renderers.size(), 3u);
    // A piece of the stage lies under each showcase, its top at the showcase's feet.
    for (const char* name : {"superHeroList", "vehicles"}) {
        const engine::Vec3 at = Find(name)->transform().position();
        bool under = false;
        for (const engine::MeshRenderer* r : renderers) {
            const engine::Transform& t = r->transform();
            // The showcase's position is turned into the piece's own frame, so a rotated piece is
            // measured along its own sides. A box 0.1 high has half.y = 0.05, so the feet must be
            // 0.05 above its centre, give or take less than 0.02.
            const engine::Vec3 local = t.rotation().Inverse() * (at - t.position());
            const engine::Vec3 half = r->size * 0.5f;
            under = under || (std::abs(local.x) <= half.x && std::abs(local.z) <= half.z && std::abs(local.y - half.y) < 0.02f);
        }
        EXPECT_TRUE(under) << name;
    }
}

TEST_F(MainMenuScene, AnUnusableStageIsOneLinePerPieceAndTheRestIsBuilt) {
    // A valid piece that is put beside a broken one, to show that the broken one does not take its
    // neighbours with it. Its name and position are checked below.
    const std::string good = R"({"name": "good", "position": [1, 0, 2], "render": {"shape": "box", "size": [4, 0.1, 4], "colors": [[0.5, 0.5, 0.5]]}})";
    struct Case {
        const char* name;
        // Pasted into the document as it stands, so it must be valid JSON by itself.
        std::string stage;  // the value of showcaseStage; empty: no key
        const char* logged;  // null: no line about the stage
        // -1 means that no showcaseStage object may exist at all, which is expected when the key
        // is absent or is not a list.
        int built;           // pieces built
    } cases[] = {
        {"no stage", "", nullptr, -1},
        {"one good piece", "[" + good + "]", nullptr, 1},
        {"not a list", R"({"name": "street"})", "showcaseStage: not a list of pieces", -1},
        {"a piece that is no object", "[7, " + good + "]", "showcaseStage[0]: not an object", 1},
        {"a bad name", R"([{"name": 5, "render": {"shape": "box", "size": [1, 1, 1], "colors": [[1, 1, 1]]}}, )" + good + "]",
         "showcaseStage[0].name", 1},
        {"a bad position", R"([{"position": [1, 2], "render": {"shape": "box", "size": [1, 1, 1], "colors": [[1, 1, 1]]}}, )" + good + "]",
         "showcaseStage[0].position", 1},
        {"a bad rotation", "[" + good + R"(, {"rotation": "up", "render": {"shape": "box", "size": [1, 1, 1], "colors": [[1, 1, 1]]}}])",
         "showcaseStage[1].rotation", 1},
        {"no render", "[{}, " + good + "]", "showcaseStage[0].render: missing", 1},
        {"a render without colours", R"([{"render": {"shape": "box", "size": [1, 1, 1], "colors": []}}, )" + good + "]",
         "showcaseStage[0].render.colors", 1},
        {"a bad part", R"([{"render": {"parts": [{"shape": "cone", "size": [1, 1, 1]}], "colors": [[1, 1, 1]]}}, )" + good + "]",
         "showcaseStage[0].render.parts[0].shape", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The smallest menu that loads: a named root for the interface and, if given, the stage.
        // An empty value leaves the key out altogether, which is a different case from an empty
        // list.
        const std::string menu =
            R"({"ui": {"name": "MainMenuUI"})" + (c.stage.empty() ? "" : ", \"showcaseStage\": " + c.stage) + "}";
        // Must come before MenuFromContent, whose constructor loads the scene and so writes the
        // lines being looked for.
        engine::ScopedLogCapture capture;
        MenuFromContent menuWorld(settings, &menu);
        ASSERT_TRUE(menuWorld.loaded);
        engine::World& w = menuWorld.w;
        w.Tick(1.0 / 60);
        int stageLines = 0;
        // Counts the error lines that mention the key, so a piece reported twice fails as surely
        // as one not reported. Errors about other missing content do not disturb the count.
        for (const auto& line : capture.lines())
            if (line.level == engine::LogLevel::Error && line.text.find("showcaseStage") != std::string::npos) ++stageLines;
        EXPECT_EQ(stageLines, c.logged ? 1 : 0);
        if (c.logged) {
            EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, c.logged));
        }
        const auto stages = w.FindAllByName("showcaseStage");
        if (c.built < 0) {
            EXPECT_TRUE(stages.empty());
            continue;
        }
        ASSERT_EQ(stages.size(), 1u);
        // The exact number of children shows that a rejected piece leaves no empty object behind
        // on the stage.
        EXPECT_EQ(stages[0]->transform().children().size(), static_cast<std::size_t>(c.built));
        const auto built = w.FindAllByName("good");
        ASSERT_EQ(built.size(), 1u);
        // The good piece keeps its place from the content even when a broken piece comes before it
        // in the list.
        EXPECT_EQ(built[0]->transform().localPosition, (engine::Vec3{1, 0, 2}));
        EXPECT_NE(built[0]->GetComponent<engine::MeshRenderer>(), nullptr);
        // The showcase handler must exist as well, so an error in the stage has not cut short the
        // building of the scene.
        EXPECT_TRUE(w.FindObjectOfType<PlayerBuyHandler>() != nullptr);
    }
}

TEST_F(MainMenuScene, MissingOrBrokenContentIsLoggedAndTheMenuStillRuns) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        // A part of the expected error line. For the case with several bad values only
        // loadingDelay is looked for.
        const char* logged;
    } cases[] = {{"no file", nullptr, "MainMenu.json"},
                 {"not JSON", "{", "MainMenu.json"},
                 {"no ui", R"({"loadingDelay": 1})", "ui"},
                 {"bad values", R"({"loadingDelay": -4, "heroShowcase": "here", "newGames": 3, "ui": {"name": "MainMenuUI"}})",
                  "loadingDelay"},
                 {"a daily bonus without its tiles", R"({"ui": {"name": "MainMenuUI", "children": [{"name": "dailyBonus"}]}})",
                  "dailyTiles: no day tiles were built; the daily bonus shows no calendar"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string menu = c.text ? c.text : "";
        engine::ScopedLogCapture capture;
        // A null text passes a null pointer, so no file is written; that is not the same case as
        // an empty file.
        MenuFromContent menuWorld(settings, c.text ? &menu : nullptr);
        ASSERT_TRUE(menuWorld.loaded);
        engine::World& w = menuWorld.w;
        // Two seconds of frames, so that updates run on the incomplete menu and not just its
        // loading.
        for (int frame = 0; frame < 120; ++frame) w.Tick(1.0 / 60);
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, c.logged));
        // The controller has to exist whatever the content was, even when no interface could be
        // built from it.
        EXPECT_NE(w.FindObjectOfType<UI_Controller>(), nullptr);
    }
}

}  // namespace
}  // namespace game
