/*
 * Builds the main menu from its JSON document and connects the named screen elements to the
 * components that run them. BuildUi comes before the steps that look up elements by name;
 * BuildShowcases then makes the purchase handler that the controller and the character screen
 * need. Elements are found by name, and buttons get listeners that hold a handle to their target.
 * Heroes, levels and other repeated items are matched by index, in the names as well as in the
 * lists, so those must stay in step. Missing content leads to defaults or left-out pieces, and the
 * rest of the menu is still built.
 */
#include "game/scenes/MainMenuScene.h"

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/boot/CrossButtonAnimationScript.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/boot/NewGamesIconScript.h"
#include "game/boot/SuperheroMenu.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/SoundController.h"
#include "game/menus/CharacterCarousel.h"
#include "game/menus/GunBuy_Controller.h"
#include "game/menus/LevelController.h"
#include "game/menus/PlayerBuyHandler.h"
#include "game/menus/ShopPanel.h"
#include "game/menus/UI_Controller.h"
#include "game/scenes/LevelButtons.h"
#include "game/scenes/MainMenuPopups.h"
#include "game/scenes/SceneContent.h"
#include "game/scenes/UiBuilder.h"
#include "game/session/GameSession.h"
#include "platform/camera_rig/CameraRig.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::HandleOf;

// The close buttons of the popups, which grow in before they take taps.
constexpr const char* kCloseButtons[] = {"NoEnoughCash_Off", "Exit_Panel_Off",     "RateUsPAnel_Off",
                                         "MoreGAmePanel_Off", "gameDownloadPanel_Off", "WatchAdsPanel_Off",
                                         "PrivacyPolicyNo",   "downloadLater",      "CloseBtnClick"};

// Three numbers, or nullopt.
std::optional<engine::Vec3> Triple(const nlohmann::json& v) {
    // The size is tested before the entries are indexed. Nothing is reported here: the callers
    // know the key and write the line.
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) return std::nullopt;
    return engine::Vec3{v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

engine::Quat Turn(engine::Vec3 euler) { return engine::Quat::Euler(euler.x, euler.y, euler.z); }

// Used for one build. The steps hand results on through members: document_ and root_ from BuildUi,
// buyHandler_ from BuildShowcases, controller_ from BuildController.
class MenuBuilder {
public:
    // Members are initialised in the order they are declared, so file_ must stay declared before
    // ui_, which is constructed from it.
    MenuBuilder(engine::World& world, const AppSettings& settings, const fs::path& contentDir)
        : world_(world), settings_(settings), contentDir_(contentDir),
          file_(contentDir / "scenes" / "MainMenu.json"), ui_(world, file_.string()) {}

    void Build();

private:
    // With no parent the object is created at the top level. An inactive one is switched off
    // before the caller adds components to it.
    GameObject& Make(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        GameObject& o = world_.CreateObject(name, parent ? &parent->transform() : nullptr);
        if (!active) o.SetActive(false);
        return o;
    }
    GameObject* Ui(const char* name) { return ui_.Find(name); }
    engine::Handle<GameObject> UiHandle(const std::string& name) { return HandleOf(ui_.Find(name)); }
    template <class T>
    engine::Handle<T> UiComponent(const char* name) {
        // Yields an empty handle when the name is not found.
        GameObject* o = Ui(name);
        return o ? HandleOf(o->GetComponent<T>()) : engine::Handle<T>();
    }
    // Calls `call` on every click of the button `name`, while `target` lives.
    template <class T>
    void Listen(const std::string& name, T* target, std::function<void(T&)> call) {
        // A name that is not found is passed over without a line from here; an element that exists
        // but has no Button is reported.
        GameObject* o = ui_.Find(name);
        auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
        if (!button) {
            if (o) ui_.Report(name, "no button; the menu cannot call it");
            return;
        }
        // The listener keeps a copy of the call and a handle, not the raw pointer, so a click
        // after the target is gone does nothing.
        button->onClick.AddListener([h = HandleOf(target), call] {
            if (T* t = h.Get()) call(*t);
        });
    }
    // Without a document the fallback is returned silently, so one unusable file does not add a
    // line for each number. With a document, an absent key is reported.
    double Number(const char* key, double fallback, double min, double max) {
        if (!HasDocument() || !document_.contains(key)) {
            if (HasDocument()) ui_.Report(key, "missing; " + std::to_string(fallback) + " used");
            return fallback;
        }
        return ui_.ReadNumber(document_, "", key, fallback, min, max);
    }
    engine::Vec3 Position(const char* key, engine::Vec3 fallback);
    // Three numbers under an optional key: nullopt when absent, or (with its line) when bad.
    std::optional<engine::Vec3> OptionalTriple(const char* key);
    // document_ is either null or an object, as BuildUi accepts nothing else, so this one test
    // covers a missing and an unusable file.
    bool HasDocument() const { return document_.is_object(); }

    void BuildSound();
    void BuildUi();
    void BuildShowcases();
    void BuildStage();
    void BuildController();
    void BuildCharacterSelection();
    // The heroes on the character screen: the session's, as far as the content has them.
    int HeroCount(const GameContent& content) const {
        // The smaller count wins, so an index below it stays within the content's heroes: 6 in the
        // session and 4 in the content give 4.
        return std::min(GameSession::Of(world_).heroCount(), content.HeroCount());
    }
    void BuildLevelSelection();
    void BuildShop();
    void BuildDecorations();

    engine::World& world_;
    const AppSettings& settings_;
    fs::path contentDir_;
    fs::path file_;
    UiBuilder ui_;
    // The content document, an object; null when it is missing or unusable. (Not an optional:
    // g++ 12 sees its engaged json as maybe-uninitialized in Release.)
    nlohmann::json document_;
    // Set by BuildUi, which makes an empty object when no screens were built, so later steps use
    // it without a null test.
    GameObject* root_ = nullptr;
    UI_Controller* controller_ = nullptr;
    // Set by BuildShowcases and used without a null test in BuildController and
    // BuildCharacterSelection, so that step must run before them.
    PlayerBuyHandler* buyHandler_ = nullptr;
    // The daily bonus's prizes, read once for its tiles and its calendar; none without content.
    std::optional<std::vector<platform::daily_rewards::DailyPrize>> dailyPrizes_;
};

// For places the menu needs: an absent key is reported just like a bad one. OptionalTriple is the
// silent choice for keys that may be left out.
engine::Vec3 MenuBuilder::Position(const char* key, engine::Vec3 fallback) {
    if (!HasDocument()) return fallback;
    const auto it = document_.find(key);
    if (it == document_.end() || !it->is_array() || it->size() != 3 || !(*it)[0].is_number() ||
        !(*it)[1].is_number() || !(*it)[2].is_number()) {
        ui_.Report(key, "not three numbers; the default place is used");
        return fallback;
    }
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

std::optional<engine::Vec3> MenuBuilder::OptionalTriple(const char* key) {
    if (!HasDocument() || !document_.contains(key)) return std::nullopt;
    const auto v = Triple(document_[key]);
    if (!v) ui_.Report(key, "not three numbers; left out");
    return v;
}

void MenuBuilder::BuildSound() {
    // A controller already in the world is kept, so building the menu again there does not add a
    // second one.
    if (SoundController::instance_(world_)) return;
    auto* sound = Make("SoundController").AddComponent<SoundController>();
    CachedSoundClips(contentDir_ / "audio" / "clips.json").AssignTo(*sound);
}

void MenuBuilder::BuildUi() {
    // document_ starts out null and is filled when the loaded value is an object; otherwise it
    // stays null and HasDocument() answers false from here on.
    if (std::optional<nlohmann::json> loaded = LoadContent(file_)) {
        if (loaded->is_object())
            document_.swap(*loaded);
        else
            ui_.Report("", "not an object; the menu is built without its content");
    }
    if (HasDocument()) {
        if (const auto it = document_.find("ui"); it != document_.end()) {
            // The three expansions work on the document and must come before ui_.Build, which
            // turns the result into objects. Later steps look up the generated elements by their
            // indexed names.
            ExpandLevelButtons(*it, GameSession::Of(world_).levelCount(), ui_);
            std::vector<HeroCard> cards;
            const GameContent& content = CachedGameContent(contentDir_ / "gameplay");
            // Uses the same HeroCount as the showcases, so there are as many cards as figures, in
            // the same order.
            for (int i = 0; i < HeroCount(content); ++i)
                cards.push_back({content.heroes[static_cast<std::size_t>(i)].displayName,
                                 content.heroes[static_cast<std::size_t>(i)].price});
            ExpandHeroCards(*it, cards, ui_);
            // Read on this path alone. Without a "ui" element dailyPrizes_ stays unset, and the
            // popups are told to read the prizes from the assets folder themselves.
            dailyPrizes_ = platform::daily_rewards::LoadDailyPrizes(contentDir_ / "daily_rewards.json");
            ExpandDailyTiles(*it, *dailyPrizes_, ui_);
            root_ = ui_.Build(*it);
        }
        else
            ui_.Report("ui", "missing; the menu has no screens");
    }
    // Covers a missing document, a missing "ui" element and a build that returned null, so that
    // the controller has an object to sit on.
    if (!root_) root_ = &Make("MainMenuUI");
}

// Fills the purchase handler's lists side by side: name, figure, vehicle and price of hero i all
// stand at index i. An entry must be added to all four, even for an unusable hero, or the later
// ones would shift.
void MenuBuilder::BuildShowcases() {
    const GameContent& content = CachedGameContent(contentDir_ / "gameplay");
    GameObject& holder = Make("playerBuyHandler");
    buyHandler_ = holder.AddComponent<PlayerBuyHandler>();
    GameObject& heroes = Make("superHeroList", &holder);
    heroes.transform().localPosition = Position("heroShowcase", {-1.2f, 0, 4});
    GameObject& cars = Make("vehicles", &holder);
    cars.transform().localPosition = Position("vehicleShowcase", {1.6f, 0, 6});
    buyHandler_->superHeroList = HandleOf(&heroes);
    buyHandler_->vehicles = HandleOf(&cars);
    if (const auto t = OptionalTriple("heroShowcaseTurn")) heroes.transform().localRotation = Turn(*t);
    if (const auto t = OptionalTriple("vehicleShowcaseTurn")) cars.transform().localRotation = Turn(*t);
    // A camera of the menu's own frames the showcases; without one the window shows an overview.
    if (const auto at = OptionalTriple("showcaseCamera")) {
        // A zero blend makes the view cut to the shot at once instead of gliding there.
        Make("showcaseCameraBrain").AddComponent<platform::camera_rig::CameraBrain>()->defaultBlend = 0;
        GameObject& shot = Make("showcaseShot");
        shot.transform().localPosition = *at;
        if (const auto t = OptionalTriple("showcaseCameraTurn")) shot.transform().localRotation = Turn(*t);
        shot.AddComponent<platform::camera_rig::VirtualCamera>();
    }

    const int count = HeroCount(content);
    // A saved index outside the list falls back to the first hero: 5 with four heroes shows hero
    // 0. The same index picks the vehicle, so the two on view belong together.
    int shown = engine::PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0);
    if (shown < 0 || shown >= count) shown = 0;
    const auto delay = static_cast<float>(Number("animationDelay", 3, 0, 60));
    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        buyHandler_->heroNames.push_back(content.heroes[at].name);
        // The one matching the saved choice starts active; the others are built too but hidden,
        // ready to be switched to.
        GameObject& hero = Make("superHeroesList[" + std::to_string(i) + "]", &heroes, i == shown);
        AddRenderers(world_, hero, content.heroes[at].render);
        hero.AddComponent<engine::Animator>();
        hero.AddComponent<SuperheroMenu>()->animationDelay = delay;
        buyHandler_->superHeroesList.push_back(HandleOf(&hero));
        GameObject& car = Make("vehiclesList[" + std::to_string(i) + "]", &cars, i == shown);
        AddRenderers(world_, car, content.vehicles[at].render, ModelMotion::Vehicle);
        buyHandler_->vehiclesList.push_back(HandleOf(&car));
        // An unusable hero keeps its place in the lists, but its price from the content is
        // ignored: hero 0 gets 0, a later one the largest int, which puts it out of reach.
        int price = content.heroes[at].price;
        if (!content.heroes[at].usable) {
            engine::Log::Error("MainMenu: hero " + std::to_string(i) + " is unusable in the content; it cannot be bought");
            price = i == 0 ? 0 : std::numeric_limits<int>::max();
        }
        buyHandler_->playerPrice.push_back(price);
    }
}

// The ground the showcases stand on, from `showcaseStage` (MainMenuScene.h): without the key
// there is none; a bad piece is one line and left out.
void MenuBuilder::BuildStage() {
    if (!HasDocument()) return;
    const auto it = document_.find("showcaseStage");
    if (it == document_.end()) return;
    if (!it->is_array()) {
        ui_.Report("showcaseStage", "not a list of pieces; the showcases stand on nothing");
        return;
    }
    GameObject& stage = Make("showcaseStage");
    for (std::size_t i = 0; i < it->size(); ++i) {
        // Names the piece in error lines and becomes the object's name when the content gives
        // none: the third piece is "showcaseStage[2]".
        std::string where = "showcaseStage[";
        where += std::to_string(i);
        where += ']';
        const nlohmann::json& piece = (*it)[i];
        if (!piece.is_object()) {
            ui_.Report(where, "not an object; left out");
            continue;
        }
        const auto name = piece.find("name");
        // A name may be left out but must be a non-empty string when given. The string test comes
        // first because get_ref throws on another type.
        if (name != piece.end() && (!name->is_string() || name->get_ref<const std::string&>().empty())) {
            ui_.Report(where + ".name", "not a name; the piece is left out");
            continue;
        }
        // Absent and bad differ here: without the key the piece stands at the origin, while a bad
        // value gives nullopt and drops the piece. The key is checked first because operator[] on
        // a const json needs it to exist.
        const auto position = piece.contains("position") ? Triple(piece["position"]) : engine::Vec3{};
        if (!position) {
            ui_.Report(where + ".position", "not three numbers; the piece is left out");
            continue;
        }
        const auto rotation = piece.contains("rotation") ? Triple(piece["rotation"]) : engine::Vec3{};
        if (!rotation) {
            ui_.Report(where + ".rotation", "not three numbers; the piece is left out");
            continue;
        }
        // Parsed before the object is made, so a piece that fails leaves nothing in the scene.
        const std::optional<RenderDesc> render = ParseRenderDesc(piece, file_.string(), where, "render");
        if (!render) continue;  // its line is written
        GameObject& o = Make(name != piece.end() ? name->get<std::string>() : where, &stage);
        o.transform().localPosition = *position;
        o.transform().localRotation = Turn(*rotation);
        AddRenderers(world_, o, *render);
    }
}

// Runs after BuildUi and BuildShowcases: it needs the root, the named panels and the purchase
// handler.
void MenuBuilder::BuildController() {
    controller_ = root_->AddComponent<UI_Controller>();
    UI_Controller& c = *controller_;
    c.mainMenuPanel = UiHandle("mainMenuPanel");
    c.loadingPanel = UiHandle("loadingPanel");
    c.playerSelectionPanel = UiHandle("playerSelectionPanel");
    c.levelSelection_Panel = UiHandle("levelSelection_Panel");
    c.settingPanel = UiHandle("settingPanel");
    c.shopPanel = UiHandle("shopPanel");
    c.dailyBonus = UiHandle("dailyBonus");
    c.exit_Panel = UiHandle("exit_Panel");
    c.rateUsPanel = UiHandle("rateUsPanel");
    c.moreGamePanel = UiHandle("moreGamePanel");
    c.gamesPanel = UiHandle("gamesPanel");
    c.watchAdsPanel = UiHandle("watchAdsPanel");
    c.privacypanel = UiHandle("privacypanel");
    c.totalRewardTxt = UiComponent<engine::Text>("totalRewardTxt");
    c.dailyRewardTxt = UiComponent<engine::Text>("dailyRewardTxt");
    c.playerBuyHandler = HandleOf(buyHandler_);
    c.moreGamesLink = settings_.moreGamesLink;
    c.privacyLink = settings_.privacyLink;
    c.storeWebAddress = settings_.storeWebAddress;
    c.developerAccount = settings_.developerAccount;
    c.otherGames = settings_.otherGames;
    c.loadingDelay = static_cast<float>(Number("loadingDelay", 1, 0, 60));

    using Op = void (UI_Controller::*)();
    // The text is the name of the button element in the content, and in this table it equals the
    // method's name. Renaming a button in the JSON without changing it here leaves that button
    // without its action.
    const std::vector<std::pair<const char*, Op>> operations{
        {"playerSelection_Panel", &UI_Controller::playerSelection_Panel},
        {"playerSelection_Panel_Off", &UI_Controller::playerSelection_Panel_Off},
        {"LevelSelection_Panel_Off", &UI_Controller::LevelSelection_Panel_Off},
        {"Setting_Panel", &UI_Controller::Setting_Panel},
        {"ShopBtnClick", &UI_Controller::ShopBtnClick},
        {"ShopPanelBackBtn", &UI_Controller::ShopPanelBackBtn},
        {"DailyBonusBtnClick", &UI_Controller::DailyBonusBtnClick},
        {"DailyBonusBackBtn", &UI_Controller::DailyBonusBackBtn},
        {"Exit_Panel", &UI_Controller::Exit_Panel},
        {"Exit_Panel_Off", &UI_Controller::Exit_Panel_Off},
        {"GameQuit", &UI_Controller::GameQuit},
        {"RateUsPAnel", &UI_Controller::RateUsPAnel},
        {"RateUsPAnel_Off", &UI_Controller::RateUsPAnel_Off},
        {"GoTorateUS", &UI_Controller::GoTorateUS},
        {"MoreGAmePanel", &UI_Controller::MoreGAmePanel},
        {"MoreGAmePanel_Off", &UI_Controller::MoreGAmePanel_Off},
        {"MoreGamesYes", &UI_Controller::MoreGamesYes},
        {"moreAppsButtonAction", &UI_Controller::moreAppsButtonAction},
        {"gameDownloadPanel_On", &UI_Controller::gameDownloadPanel_On},
        {"gameDownloadPanel_Off", &UI_Controller::gameDownloadPanel_Off},
        {"PrivacyPolicy", &UI_Controller::PrivacyPolicy},
        {"PrivacyPolicyYes", &UI_Controller::PrivacyPolicyYes},
        {"PrivacyPolicyNo", &UI_Controller::PrivacyPolicyNo},
        {"WatchAdsPanel", &UI_Controller::WatchAdsPanel},
        {"WatchAdsPanel_Off", &UI_Controller::WatchAdsPanel_Off},
        {"RewardOnAdWatch", &UI_Controller::RewardOnAdWatch},
    };
    // The member pointer is captured by value, because the table is a local that is gone by the
    // time a button is clicked.
    for (const auto& [name, op] : operations) Listen<UI_Controller>(name, controller_, [op](UI_Controller& m) { (m.*op)(); });
    // "Check(0)" to "Check(3)" each pass on their own number, captured by value so that later
    // turns of the loop do not change it.
    for (int a = 0; a < 4; ++a)
        Listen<UI_Controller>("Check(" + std::to_string(a) + ")", controller_, [a](UI_Controller& m) { m.Check(a); });
}

void MenuBuilder::BuildCharacterSelection() {
    PlayerBuyHandler& h = *buyHandler_;
    h.buyBtn = UiHandle("buyBtn");
    h.selectBtn = UiHandle("selectBtn");
    h.selectedBtn = UiHandle("selectedBtn");
    h.startBtn = UiHandle("startBtn");
    h.notSufficientCash = UiHandle("notSufficientCash");
    using Op = void (PlayerBuyHandler::*)();
    // "buyBtn" and "selectBtn" serve twice: the handler holds them as objects through the handles
    // above, and here their clicks are wired to it.
    const std::vector<std::pair<const char*, Op>> operations{
        {"buyBtn", &PlayerBuyHandler::PlayerBuy},
        {"selectBtn", &PlayerBuyHandler::SelectedPlayer},
        {"NoEnoughCash_Off", &PlayerBuyHandler::NoEnoughCash_Off},
        {"WatchVideoToEarnCoins", &PlayerBuyHandler::WatchVideoToEarnCoins},
    };
    for (const auto& [name, op] : operations) Listen<PlayerBuyHandler>(name, buyHandler_, [op](PlayerBuyHandler& b) { (b.*op)(); });

    // On an object of its own that is always active, so it starts (and takes its buttons) with
    // the scene rather than when the panel first shows.
    auto* carousel = Make("characterCarousel").AddComponent<CharacterCarousel>();
    carousel->playerBuyHandler = HandleOf(buyHandler_);
    carousel->previousButton = UiComponent<engine::Button>("previousButton");
    carousel->nextButton = UiComponent<engine::Button>("nextButton");
    // One page for each character the handler knows, so this must come after BuildShowcases has
    // filled its lists. Page i belongs to hero i.
    for (int i = 0; i < buyHandler_->characterCount(); ++i)
        carousel->pages.push_back(UiHandle("pages[" + std::to_string(i) + "]"));
}

void MenuBuilder::BuildLevelSelection() {
    GameObject* panel = Ui("levelSelection_Panel");
    // Without the panel there is nothing to carry the level logic, so none of the level buttons
    // are wired, nor is "startBtn".
    if (!panel) return;
    auto* levels = panel->AddComponent<LevelController>();
    for (int i = 0; i < GameSession::Of(world_).levelCount(); ++i) {
        // Appended piece by piece: "[" + std::to_string(i) trips g++ 12's -Wrestrict in Release.
        std::string index(1, '[');
        index += std::to_string(i);
        index += ']';
        GameObject* button = ui_.Find("levelsList" + index);
        // An entry is added even when the button is missing, so that index i means the same level
        // in the buttons, the lock images and the stars.
        levels->levelsList.push_back(HandleOf(button ? button->GetComponent<engine::Button>() : nullptr));
        levels->lockimages.push_back(UiHandle("lockimages" + index));
        // The reference points into the vector and is valid until it grows again, so it must not
        // be kept beyond this turn of the loop.
        auto& stars = levels->levelStars.emplace_back();
        for (int k = 0; k < LevelController::kStarsPerLevel; ++k) {
            // The first index is the level and the second the star, both from 0: the second star
            // of the third level is "levelStars[2][1]".
            std::string star = "levelStars" + index;
            star += '[';
            star += std::to_string(k);
            star += ']';
            stars[static_cast<std::size_t>(k)] = UiComponent<engine::Icon>(star.c_str());
        }
        // Lists and names count from 0, level numbers from 1: "levelsList[0]" calls
        // LevelClicked(1).
        const int number = i + 1;
        Listen<LevelController>("levelsList" + index, levels, [number](LevelController& l) { l.LevelClicked(number); });
    }
    Listen<LevelController>("PlayBtnClick", levels, [](LevelController& l) { l.PlayBtnClick(); });
    Listen<LevelController>("WatchVideoToUnlockLevel", levels, [](LevelController& l) { l.WatchVideoToUnlockLevel(); });
    // The purchase handler holds this button as an object, but its click belongs to the level
    // controller.
    Listen<LevelController>("startBtn", levels, [](LevelController& l) { l.GamePlayWait(); });
}

void MenuBuilder::BuildShop() {
    // The shop panel and the gun panel are independent: without a "shopPanel" the guns are still
    // wired.
    if (GameObject* shop = Ui("shopPanel")) shop->AddComponent<ShopPanel>()->coinsTxt = UiComponent<engine::Text>("coinsTxt");
    GameObject* guns = Ui("gunPanel");
    if (!guns) return;
    auto* g = guns->AddComponent<GunBuy_Controller>();
    // The two buy elements are both held as objects here and listened to as buttons below.
    g->buyGun_1 = UiHandle("buyGun_1");
    g->buyGun_2 = UiHandle("buyGun_2");
    g->selectedGun_1 = UiHandle("selectedGun_1");
    g->selectedGun_2 = UiHandle("selectedGun_2");
    Listen<GunBuy_Controller>("buyGun_1", g, [](GunBuy_Controller& c) { c.BuyGUN_1(); });
    Listen<GunBuy_Controller>("buyGun_2", g, [](GunBuy_Controller& c) { c.BuyGUN_2(); });
}

void MenuBuilder::BuildDecorations() {
    const auto speed = static_cast<float>(Number("closeButtonScaleSpeed", 25, 0, 1000));
    // A close button that the content does not have is passed over without a line.
    for (const char* name : kCloseButtons)
        if (GameObject* o = Ui(name)) o->AddComponent<CrossButtonAnimationScript>()->scaleSpeed = speed;

    // Here the loading manager gets just the figure to work with; the canvas, particles and sound
    // that the loading scene gives it are not set.
    if (GameObject* loading = Ui("loadingPanel"))
        loading->AddComponent<LoadingScreenManager>()->superHeroCharacter = UiHandle("superHeroCharacter");

    GameObject* icon = Ui("newGameIcon");
    // Without the icon there is no component to call, so the download buttons of its popup are not
    // wired either.
    if (!icon) return;
    auto* newGames = icon->AddComponent<NewGamesIconScript>();
    newGames->newGamePopupPannel = UiHandle("newGamePopupPannel");
    std::vector<std::string> packages;
    if (HasDocument())
        if (const auto it = document_.find("newGames"); it != document_.end() && it->is_array())
            for (const auto& p : *it) {
                // Entries that are not strings are dropped before numbering, so a button's index
                // counts the kept ones: with ["a", 5, "b"], "NewGameButtons[1]" opens "b".
                if (p.is_string()) packages.push_back(p.get<std::string>());
                else ui_.Report("newGames", "an entry is not a package identifier; skipped");
            }
    if (packages.empty()) ui_.Report("newGames", "no package identifiers; the new-game icon shows nothing");
    for (std::size_t i = 0; i < packages.size(); ++i) {
        const std::string name = "NewGameButtons[" + std::to_string(i) + "]";
        GameObject* button = ui_.Find(name);
        // Each listener carries its own package, so passing over a missing button does not change
        // what the others open.
        if (!button) continue;
        newGames->NewGameButtons.push_back(HandleOf(button));
        Listen<NewGamesIconScript>(name, newGames, [p = packages[i]](NewGamesIconScript& n) { n.OpenNewGameMarket(p); });
    }
    Listen<NewGamesIconScript>("downloadNow", newGames, [](NewGamesIconScript& n) { n.downloadNow(); });
    Listen<NewGamesIconScript>("downloadLater", newGames, [](NewGamesIconScript& n) { n.downloadLater(); });
}

// The order is part of the design: sound stands alone, the screens come before the steps that look
// them up, the showcases before the controller and character screen that use buyHandler_, and the
// popups last.
void MenuBuilder::Build() {
    world_.BeginBatch();
    BuildSound();
    BuildUi();
    BuildShowcases();
    BuildStage();
    BuildController();
    BuildCharacterSelection();
    BuildLevelSelection();
    BuildShop();
    BuildDecorations();
    // Needs controller_, which BuildController has set by now. The document and the prizes are
    // passed as pointers into this builder, null when there are none, so they are good for the
    // build but not to be kept after it.
    AttachMainMenuPopups({world_, ui_, *controller_, settings_, contentDir_, HasDocument() ? &document_ : nullptr,
                          dailyPrizes_ ? &*dailyPrizes_ : nullptr});
    world_.EndBatch();
}

}  // namespace

// The builder is a temporary: its document and element lookup end with this call, while the
// objects it made live on in the world.
void BuildMainMenu(engine::World& world, const AppSettings& settings, const fs::path& contentDir) {
    MenuBuilder(world, settings, contentDir).Build();
}

}  // namespace game
