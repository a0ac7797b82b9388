// A small main menu wired by hand for the menu's components: a canvas "UI" carrying the
// UI_Controller, every panel of the menu as a full-screen picture (which takes the taps on it),
// the main menu's coin label and play button, the daily bonus's coin label, the character
// selection with its carousel (five cards, previous and next), buy, select, chosen mark and
// start buttons, the not-enough-coins popup, the level selection with twenty level buttons (a
// glow as each one's first child) and their locks, the shop with its coin label and the weapon
// panel, the showcases with five hero and five vehicle models, a loading overlay on top of
// everything, and a sound controller with clips.
//
// Build() creates it all in one batch, as a scene load does, and runs the first frame.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/menus/LevelController.h"
#include "game/gameplay/PluginCalls.h"
#include "game/gameplay/SceneNames.h"
#include "game/gameplay/SoundController.h"
#include "game/menus/CharacterCarousel.h"
#include "game/menus/GunBuy_Controller.h"
#include "game/menus/PlayerBuyHandler.h"
#include "game/menus/ShopPanel.h"
#include "game/menus/UI_Controller.h"
#include "tests/game/menus/FrameClock.h"

namespace hrtest {

// Step in seconds that the scene's clock is built with, so half a second of Run() is about 30
// frames.
inline constexpr double kMenuFrame = 1.0 / 60;

// Build() reads these values while it creates the menu, so a change made to them afterwards does
// not reach the scene.
struct MenuOptions {
    float loadingDelay = 1;
    // Entry i is the price of hero i, so the list runs parallel to the five cards, heroes,
    // vehicles and hero names that Build() creates. With the defaults, hero 0 costs nothing and
    // hero 2 costs 1500.
    std::vector<int> prices{0, 800, 1500, 2500, 4000};
    bool sound = true;
};

// Member order matters here: members are constructed from top to bottom and destroyed in reverse,
// so the preferences scope and the log capture exist before the world and outlast it. The raw
// pointers are null until Build() fills them, and they point at objects that belong to the world,
// so they must not be deleted or used after an object is destroyed.
class MenuScene {
public:
    engine::ScopedPlayerPrefs prefs;
    engine::ScopedLogCapture log;
    engine::World world;
    // Both systems are added by member initialisers, so they are in place before Build() creates
    // the first component. The world must stay declared above them.
    engine::UISystem& ui = world.AddSystem<engine::UISystem>(world);
    engine::AudioSystem& audio = world.AddSystem<engine::AudioSystem>();
    FrameClock clock{world, kMenuFrame};

    game::UI_Controller* menu = nullptr;
    game::PlayerBuyHandler* buy = nullptr;
    game::CharacterCarousel* carousel = nullptr;
    game::LevelController* levels = nullptr;
    game::ShopPanel* shop = nullptr;
    game::GunBuy_Controller* guns = nullptr;
    game::SoundController* sound = nullptr;
    engine::GameObject* uiRoot = nullptr;
    engine::GameObject *mainMenuPanel = nullptr, *loadingPanel = nullptr, *playerSelectionPanel = nullptr,
                       *levelSelection_Panel = nullptr, *shopPanel = nullptr, *dailyBonus = nullptr,
                       *moreGamePanel = nullptr, *privacypanel = nullptr, *gamesPanel = nullptr,
                       *watchAdsPanel = nullptr, *notSufficientCash = nullptr;
    engine::Button *playButton = nullptr, *buyButton = nullptr, *previousButton = nullptr, *nextButton = nullptr;
    engine::Text *totalRewardTxt = nullptr, *dailyRewardTxt = nullptr, *coinsTxt = nullptr;
    // Entry i of this list, of locks and of glows belongs to the same level button, and entry i of
    // cards, heroes and cars to the same character.
    std::vector<engine::Button*> levelButtons;
    std::vector<engine::GameObject*> locks, glows, cards, heroes, cars;

    // The two scenes a menu can leave for are registered with loaders that create nothing, so a
    // test can follow a scene change without building gameplay. This has to happen before any
    // component asks for a load.
    MenuScene() {
        game::ClearPluginRequests();
        world.application().identifier = "com.example.herorescue";
        world.RegisterScene(game::kSceneGamePlay, game::kSceneNameGamePlay, [](engine::World&) {});
        world.RegisterScene(game::kSceneNameLoading, [](engine::World&) {});
    }

    // A null parent gives a root object. The object is switched off before the caller adds
    // components, so those of an inactive panel are attached to an object that is already
    // inactive.
    engine::GameObject& Make(const std::string& name, engine::GameObject* parent = nullptr, bool active = true) {
        engine::GameObject& o = world.CreateObject(name, parent ? &parent->transform() : nullptr);
        if (!active) o.SetActive(false);
        return o;
    }
    // A full-screen picture that takes the taps on it.
    engine::GameObject& Panel(const std::string& name, engine::GameObject* parent, bool active = false) {
        engine::GameObject& o = Make(name, parent, active);
        auto* rt = o.AddComponent<engine::RectTransform>();
        // Anchors at the parent's opposite corners with a zero sizeDelta make the rectangle
        // exactly as large as the parent, whatever the screen size.
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        o.AddComponent<engine::Image>();
        return o;
    }
    engine::Button& ButtonAt(const std::string& name, engine::GameObject* parent, float x, float y, bool active = true) {
        engine::GameObject& o = Make(name, parent, active);
        auto* rt = o.AddComponent<engine::RectTransform>();
        // Anchors and pivot all sit in the lower left corner, so x and y place that corner of the
        // button. The play button at 100, 100 spans 100 to 200 across and 100 to 160 up, and Tap()
        // aims at its centre, 150, 130.
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = {x, y};
        rt->sizeDelta = {100, 60};
        o.AddComponent<engine::Image>();
        return *o.AddComponent<engine::Button>();
    }
    engine::Text& Label(const std::string& name, engine::GameObject* parent) {
        auto* text = Make(name, parent).AddComponent<engine::Text>();
        // Text must not catch taps, or a label lying over a button or a panel would take them
        // instead.
        text->raycastTarget = false;
        return *text;
    }
    static engine::Handle<engine::GameObject> H(engine::GameObject* o) { return engine::HandleOf(o); }

    // Call it once per scene: the lists are appended to, so a second call would double them and
    // leave the pointers on the newer objects. All references between components are set before
    // the batch ends, and the clock is launched after that, so the first frame sees a completely
    // wired menu.
    void Build(const MenuOptions& o = {}) {
        using engine::HandleOf;
        world.BeginBatch();
        if (o.sound) {
            sound = Make("SoundController").AddComponent<game::SoundController>();
            // Each listed clip field gets a short tone named after the field, so the audio record
            // tells which clip was played even though they all sound alike.
            for (const auto& field : game::SoundController::ClipFields())
                sound->*field.field =
                    engine::AudioClip::Sweep(std::string(field.name), engine::AudioClip::Wave::Sine, 440, 440, 0.2f);
        }
        uiRoot = &Make("UI");
        uiRoot->AddComponent<engine::Canvas>();
        // Panel() makes its object inactive unless told otherwise, so of the full-screen panels
        // just the loading overlay is showing when the batch ends.
        mainMenuPanel = &Panel("mainMenuPanel", uiRoot);
        playButton = &ButtonAt("playerSelection_Panel", mainMenuPanel, 100, 100);
        totalRewardTxt = &Label("totalRewardTxt", mainMenuPanel);

        playerSelectionPanel = &Panel("playerSelectionPanel", uiRoot);
        previousButton = &ButtonAt("previousButton", playerSelectionPanel, 10, 300);
        nextButton = &ButtonAt("nextButton", playerSelectionPanel, 1100, 300);
        // Buy and select share one spot at 500, 100, and both start hidden. Which of them a tap
        // there reaches depends on which has been shown by then.
        buyButton = &ButtonAt("buyBtn", playerSelectionPanel, 500, 100, false);
        engine::Button& selectButton = ButtonAt("selectBtn", playerSelectionPanel, 500, 100, false);
        engine::GameObject& selectBtn = selectButton.gameObject();
        engine::GameObject& selectedBtn = Make("selectedBtn", playerSelectionPanel, false);
        engine::GameObject& startBtn = ButtonAt("startBtn", playerSelectionPanel, 900, 100, false).gameObject();
        // The cards are bare objects without an Image, so they do not catch taps meant for the
        // buttons created before them.
        for (int i = 0; i < 5; ++i) cards.push_back(&Make("pages[" + std::to_string(i) + "]", playerSelectionPanel));
        // It is the last child of the selection panel, so while it is open it lies over the
        // buttons and takes the taps meant for them.
        notSufficientCash = &Panel("notSufficientCash", playerSelectionPanel);

        levelSelection_Panel = &Panel("levelSelection_Panel", uiRoot);
        for (int i = 0; i < 20; ++i) {
            // Five buttons to a row, rows going down. Level index 7 is column 2 of row 1, so it
            // lands at 400, 500, and the last one, index 19, at 700, 300.
            engine::Button& b = ButtonAt("levelsList[" + std::to_string(i) + "]", levelSelection_Panel,
                                         static_cast<float>(100 + (i % 5) * 150), static_cast<float>(600 - (i / 5) * 100));
            // Every level button starts refusing clicks, so one that answers a tap later must have
            // been switched on by code run after this.
            b.interactable = false;
            // The glow has to be made before the lock, because it must be the button's first
            // child. It starts hidden while the lock starts shown.
            glows.push_back(&Make("glow[" + std::to_string(i) + "]", &b.gameObject(), false));
            locks.push_back(&Make("lockimages[" + std::to_string(i) + "]", &b.gameObject()));
            levelButtons.push_back(&b);
        }
        shopPanel = &Panel("shopPanel", uiRoot);
        coinsTxt = &Label("coinsTxt", shopPanel);
        engine::GameObject& gunPanel = Make("gunPanel", shopPanel);
        dailyBonus = &Panel("dailyBonus", uiRoot);
        dailyRewardTxt = &Label("dailyRewardTxt", dailyBonus);
        moreGamePanel = &Panel("moreGamePanel", uiRoot);
        privacypanel = &Panel("privacypanel", uiRoot);
        gamesPanel = &Panel("gamesPanel", uiRoot);
        watchAdsPanel = &Panel("watchAdsPanel", uiRoot);
        engine::GameObject& settingPanel = Panel("settingPanel", uiRoot);
        engine::GameObject& exitPanel = Panel("exit_Panel", uiRoot);
        engine::GameObject& rateUsPanel = Panel("rateUsPanel", uiRoot);
        // It must stay the last panel under the canvas: being on top and active, it takes the taps
        // until it is hidden, so nothing beneath it can be pressed while the menu loads.
        loadingPanel = &Panel("loadingPanel", uiRoot, true);

        // The models hang under a root object of their own, outside the canvas, so switching
        // panels on and off leaves them alone.
        engine::GameObject& holder = Make("playerBuyHandler");
        engine::GameObject& heroList = Make("superHeroList", &holder);
        engine::GameObject& carList = Make("vehicles", &holder);
        buy = holder.AddComponent<game::PlayerBuyHandler>();
        buy->buyBtn = HandleOf(&buyButton->gameObject());
        buy->selectBtn = HandleOf(&selectBtn);
        buy->selectedBtn = HandleOf(&selectedBtn);
        buy->startBtn = HandleOf(&startBtn);
        buy->notSufficientCash = H(notSufficientCash);
        buy->superHeroList = HandleOf(&heroList);
        buy->vehicles = HandleOf(&carList);
        buy->playerPrice = o.prices;
        buy->heroNames = {"Black_Spider", "Grey_Robot", "Red_Spider", "Green_Robot", "Red_Robot"};
        // Hero i and vehicle i are appended in the same pass, which keeps both lists in step with
        // the prices and names above.
        for (int i = 0; i < 5; ++i) {
            heroes.push_back(&Make("superHeroesList[" + std::to_string(i) + "]", &heroList));
            cars.push_back(&Make("vehiclesList[" + std::to_string(i) + "]", &carList));
            buy->superHeroesList.push_back(HandleOf(heroes.back()));
            buy->vehiclesList.push_back(HandleOf(cars.back()));
        }

        carousel = Make("characterCarousel").AddComponent<game::CharacterCarousel>();
        carousel->playerBuyHandler = HandleOf(buy);
        carousel->previousButton = HandleOf(previousButton);
        carousel->nextButton = HandleOf(nextButton);
        // Pages follow the order of the cards, so a page number in the carousel is also a hero
        // index in the buy handler.
        for (engine::GameObject* card : cards) carousel->pages.push_back(HandleOf(card));
        // The listeners capture this and look up the member when clicked, so the MenuScene must
        // stay at the same address for as long as its buttons can be tapped.
        buyButton->onClick.AddListener([this] { buy->PlayerBuy(); });
        selectButton.onClick.AddListener([this] { buy->SelectedPlayer(); });

        levels = levelSelection_Panel->AddComponent<game::LevelController>();
        for (int i = 0; i < 20; ++i) {
            // Button and lock are appended together, so one index addresses both in the level
            // controller.
            levels->levelsList.push_back(HandleOf(levelButtons[static_cast<std::size_t>(i)]));
            levels->lockimages.push_back(HandleOf(locks[static_cast<std::size_t>(i)]));
        }
        shop = shopPanel->AddComponent<game::ShopPanel>();
        shop->coinsTxt = HandleOf(coinsTxt);
        guns = gunPanel.AddComponent<game::GunBuy_Controller>();
        // Both weapons start as unbought to the eye: the buy objects are active and the selected
        // marks hidden, whatever the preferences hold, until the component changes them.
        guns->buyGun_1 = HandleOf(&Make("buyGun_1", &gunPanel));
        guns->buyGun_2 = HandleOf(&Make("buyGun_2", &gunPanel));
        guns->selectedGun_1 = HandleOf(&Make("selectedGun_1", &gunPanel, false));
        guns->selectedGun_2 = HandleOf(&Make("selectedGun_2", &gunPanel, false));

        menu = uiRoot->AddComponent<game::UI_Controller>();
        menu->mainMenuPanel = H(mainMenuPanel);
        menu->loadingPanel = H(loadingPanel);
        menu->playerSelectionPanel = H(playerSelectionPanel);
        menu->levelSelection_Panel = H(levelSelection_Panel);
        menu->settingPanel = HandleOf(&settingPanel);
        menu->shopPanel = H(shopPanel);
        menu->dailyBonus = H(dailyBonus);
        menu->exit_Panel = HandleOf(&exitPanel);
        menu->rateUsPanel = HandleOf(&rateUsPanel);
        menu->moreGamePanel = H(moreGamePanel);
        menu->gamesPanel = H(gamesPanel);
        menu->watchAdsPanel = H(watchAdsPanel);
        menu->privacypanel = H(privacypanel);
        menu->totalRewardTxt = HandleOf(totalRewardTxt);
        menu->dailyRewardTxt = HandleOf(dailyRewardTxt);
        menu->playerBuyHandler = HandleOf(buy);
        // The test's own delay goes in before the first frame, so it already applies to the
        // loading overlay shown at launch.
        menu->loadingDelay = o.loadingDelay;
        menu->storeWebAddress = "https://store.example";
        menu->developerAccount = "Maker+Games";
        menu->moreGamesLink = "https://maker.example/more";
        menu->privacyLink = "https://maker.example/privacy";
        menu->otherGames = {"https://g.example/0", "https://g.example/1", "https://g.example/2", "https://g.example/3"};
        // The button carries the same name as the controller method it calls, but the link is made
        // here, not by name.
        playButton->onClick.AddListener([this] { menu->playerSelection_Panel(); });
        world.EndBatch();
        clock.Launch();
    }

    // The time is game time counted from the clock's current moment: at 2.0, Run(0.5) goes on
    // until 2.5.
    void Run(double seconds) { clock.RunUntil(clock.now() + seconds); }
    // Taps the centre of the object's rectangle as a player would; whether a button took it.
    bool Tap(engine::GameObject& o) { return ui.Tap(engine::ScreenCenter(o)).clicked; }
    // Reads the stored coins rather than a label, so it tells the balance even when the text on
    // screen has not been refreshed. A missing key counts as 0.
    int Balance() const { return engine::PlayerPrefs::GetInt("TotalStars", 0); }
    // Gives the index of the single lit glow, -1 when none is lit and -2 when several are. With
    // glows 3 and 7 on, the count reaches 2 and the answer is -2, not 7. It looks at each glow's
    // own flag, so a hidden level panel does not change the result.
    int GlowIndex() const {
        int at = -1, count = 0;
        for (std::size_t i = 0; i < glows.size(); ++i)
            if (glows[i]->activeSelf()) at = static_cast<int>(i), ++count;
        return count > 1 ? -2 : at;
    }
};

}  // namespace hrtest
