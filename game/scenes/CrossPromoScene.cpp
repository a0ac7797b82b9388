/*
 * Assembles the cross-promotion objects under one host from a single JSON document. The server
 * controller is created first and needs only the settings; the icon, interstitial, banner and
 * scene list follow, each in its own block, so one that fails does not stop the next. For a
 * display, the element is built, its component is added to the root, and the named parts are
 * looked up and stored as handles. The readers check each value and leave the record's default in
 * place when one is unusable.
 */
#include "game/scenes/CrossPromoScene.h"

#include <array>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"
#include "game/plugins/crosspromo/CrossPromoBanner.h"
#include "game/plugins/crosspromo/CrossPromoClientController.h"
#include "game/plugins/crosspromo/CrossPromoInterstitial.h"
#include "game/plugins/crosspromo/CrossPromoScreens.h"
#include "game/plugins/crosspromo/CrossPromotionServerController.h"
#include "game/scenes/UiBuilder.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A name's position here is cast to ScreeName, so the order must stay that of the enumeration.
constexpr std::array<std::string_view, 4> kScreens = {"MainMenu", "Loading", "GamePlay", "ItemSelection"};
// Positions are cast to AnchorPresets, so this order must match too: "TopLeft" is 0,
// "MiddleCenter" is 4 and "StretchAll" is 16. A new preset has to be added in the same place in
// both.
constexpr std::array<std::string_view, 17> kAnchors = {
    "TopLeft",          "TopCenter",        "TopRight",          "MiddleLeft",    "MiddleCenter",   "MiddleRight",
    "BottomLeft",       "BottomCenter",     "BottomRight",       "BottomStretch", "VertStretchLeft", "VertStretchRight",
    "VertStretchCenter", "HorStretchTop",   "HorStretchMiddle",  "HorStretchBottom", "StretchAll"};

// The position of object[key] among `names`, or -1 (with an error line) when it is not one.
template <std::size_t N>
int ReadName(UiBuilder& ui, const json& object, const std::string& where, const char* key,
             const std::array<std::string_view, N>& names) {
    const auto it = object.find(key);
    // An absent key counts as optional and gives -1 without an error line.
    if (it == object.end()) return -1;
    if (it->is_string())
        for (std::size_t i = 0; i < N; ++i)
            if (names[i] == it->get<std::string>()) return static_cast<int>(i);
    // Reached by an unknown name and also by a value that is not a string.
    ui.Report(where + "." + key, "not one of the names; the default is kept");
    return -1;
}

// Writes x and y only after both elements have passed the test, so a pair such as [10, "a"]
// changes neither. Returns false for an absent key too, but without an error line.
bool ReadPair(UiBuilder& ui, const json& object, const std::string& where, const char* key, float& x, float& y) {
    const auto it = object.find(key);
    if (it == object.end()) return false;
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
        ui.Report(where + "." + key, "not two numbers; the default is kept");
        return false;
    }
    x = (*it)[0].get<float>();
    y = (*it)[1].get<float>();
    return true;
}

// Gives one record for each array element, good or bad, because the index of a record decides
// which screen it serves.
std::vector<CrossPromoModel> ReadLayouts(UiBuilder& ui, const json& content) {
    std::vector<CrossPromoModel> layouts;
    const auto it = content.find("layouts");
    if (it == content.end()) return layouts;
    if (!it->is_array()) {
        ui.Report("layouts", "not an array; the icon has no per-screen layouts");
        return layouts;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& entry = (*it)[i];
        const std::string where = "layouts[" + std::to_string(i) + "]";
        CrossPromoModel model;
        if (!entry.is_object()) {
            ui.Report(where, "not an object; the default layout is kept");
            // A bad entry still takes its place with default values. If layouts[1] were dropped,
            // layouts[2] would move to index 1 and serve the wrong screen.
            layouts.push_back(model);
            continue;
        }
        if (int s = ReadName(ui, entry, where, "screen", kScreens); s >= 0) model._screenName = static_cast<ScreeName>(s);
        // The position in this list is the enumeration's value: "NO" is 0 and "YES" is 1.
        if (int h = ReadName(ui, entry, where, "hideButton", std::array<std::string_view, 2>{"NO", "YES"}); h >= 0)
            model.hideButtonShowstatus = static_cast<StatusOfCrossButtonShow>(h);
        if (int a = ReadName(ui, entry, where, "anchor", kAnchors); a >= 0) model.anchorPreset = static_cast<AnchorPresets>(a);
        // The result can be ignored, since a rejected or absent pair leaves the model's default
        // position in place; the size below works the same way.
        ReadPair(ui, entry, where, "position", model.iconPosition.x, model.iconPosition.y);
        ReadPair(ui, entry, where, "size", model.iconSize.x, model.iconSize.y);
        layouts.push_back(model);
    }
    return layouts;
}

// Unlike ReadLayouts, this leaves bad entries out: a record carries its scene's name, so its index
// has no meaning to keep.
std::vector<CrossPromoScreens::SceneDisplay> ReadScenes(UiBuilder& ui, const json& content) {
    std::vector<CrossPromoScreens::SceneDisplay> scenes;
    const auto it = content.find("scenes");
    if (it == content.end()) return scenes;
    if (!it->is_array()) {
        ui.Report("scenes", "not an array; no scene shows the icon or the banner");
        return scenes;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
        const json& entry = (*it)[i];
        const std::string where = "scenes[" + std::to_string(i) + "]";
        const auto scene = entry.is_object() ? entry.find("scene") : entry.end();
        // The order of the tests matters: the iterator is dereferenced only once the entry is
        // known to be an object that has the key.
        if (!entry.is_object() || scene == entry.end() || !scene->is_string()) {
            ui.Report(where, "not an object with a scene name; left out");
            continue;
        }
        CrossPromoScreens::SceneDisplay display;
        display.scene = scene->get<std::string>();
        if (int s = ReadName(ui, entry, where, "icon", kScreens); s >= 0) display.icon = static_cast<ScreeName>(s);
        // An absent "banner" keeps the record's default without a message; a value that is not a
        // boolean keeps it with one.
        if (const auto banner = entry.find("banner"); banner != entry.end()) {
            if (banner->is_boolean()) display.banner = banner->get<bool>();
            else ui.Report(where + ".banner", "not true or false; the banner stays hidden there");
        }
        scenes.push_back(std::move(display));
    }
    return scenes;
}

// The element `key` of the content built under the host; null, with an error line, when absent.
engine::GameObject* BuildPart(UiBuilder& ui, const json& content, const char* key, engine::Transform& host) {
    const auto it = content.find(key);
    if (it == content.end()) {
        ui.Report(key, "missing; that display is not built");
        return nullptr;
    }
    // A failed build also comes back as null, so callers need one test for both cases.
    return ui.Build(*it, &host);
}

// The null test comes first because a part missing from the content arrives here as a null object,
// on which GetComponent must not be called.
template <class T>
engine::Handle<T> ComponentOf(engine::GameObject* object) {
    return object ? engine::HandleOf(object->GetComponent<T>()) : engine::Handle<T>();
}

engine::Handle<engine::GameObject> ObjectOf(engine::GameObject* object) { return engine::HandleOf(object); }

// A missing object or Button is passed over, leaving that click without an action.
void OnClick(engine::GameObject* object, std::function<void()> action) {
    if (object)
        if (auto* button = object->GetComponent<engine::Button>()) button->onClick.AddListener(std::move(action));
}

}  // namespace

void BuildCrossPromotion(engine::World& world, const AppSettings& settings, const fs::path& contentDir,
                         engine::Transform& host) {
    // The settings' address is joined as it stands, so it should not end in a slash, or the link
    // would contain two in a row.
    const std::string store = settings.storeWebAddress.empty()
                                  ? std::string(CrossPromotionServerController::kDefaultStoreBaseURL)
                                  : settings.storeWebAddress + "/store/apps/details?id=";
    auto& clientObject = world.CreateObject("CrossPromotionServerController", &host);
    // Done before the content file is read, so the controller and its prefix exist even when no
    // display can be built. OrinNativeRateUs finds this component in the world and reads the same
    // prefix.
    clientObject.AddComponent<CrossPromotionServerController>()->googleStoreBaseURL = store;

    const fs::path file = contentDir / "scenes" / "CrossPromotion.json";
    const auto content = LoadContent(file);
    // Content that cannot be loaded or is not an object ends the work here, with no displays and
    // no CrossPromoScreens object.
    if (!content || !content->is_object()) return;

    {
        // Each part has its own builder because the icon and the banner use the same names,
        // "_CrossPromoPannel" and "_crossPromoBtn", and a lookup has to find the part just built.
        // The suffix tells the parts apart in messages.
        UiBuilder ui(world, file.string() + " icon");
        if (engine::GameObject* root = BuildPart(ui, *content, "icon", host)) {
            auto* icon = root->AddComponent<CrossPromoClientController>();
            icon->_CrossPromoPannel = ObjectOf(ui.Find("_CrossPromoPannel"));
            icon->_crossPromoBtn = ComponentOf<engine::Button>(ui.Find("_crossPromoBtn"));
            icon->_Bagde = ComponentOf<engine::Image>(ui.Find("_Bagde"));
            icon->_hideButton = ObjectOf(ui.Find("_hideButton"));
            // The layouts sit beside "icon" at the top level of the document, not inside it, so
            // the whole content is passed.
            icon->_crossPromoModel = ReadLayouts(ui, *content);
            icon->storeBaseURL = store;
            // The click holds a handle to the component and tests it, so nothing happens once the
            // component is gone.
            OnClick(icon->_hideButton.Get(), [self = engine::HandleOf(icon)] {
                if (auto* c = self.Get()) c->HideBtnClick();
            });
        }
    }
    {
        UiBuilder ui(world, file.string() + " interstitial");
        if (engine::GameObject* root = BuildPart(ui, *content, "interstitial", host)) {
            auto* ad = root->AddComponent<CrossPromoInterstitial>();
            ad->_interstitialPanel = ObjectOf(ui.Find("_interstitialPanel"));
            ad->_adImage = ComponentOf<engine::Image>(ui.Find("_adImage"));
            ad->_installButton = ComponentOf<engine::Button>(ui.Find("_installButton"));
            ad->storeBaseURL = store;
            // The close button is needed only for this binding, so it is looked up here and not
            // stored in the component.
            OnClick(ui.Find("hideInterstitial"), [self = engine::HandleOf(ad)] {
                if (auto* c = self.Get()) c->hideInterstitial();
            });
        }
    }
    {
        UiBuilder ui(world, file.string() + " banner");
        if (engine::GameObject* root = BuildPart(ui, *content, "banner", host)) {
            auto* banner = root->AddComponent<CrossPromoBanner>();
            banner->_CrossPromoPannel = ObjectOf(ui.Find("_CrossPromoPannel"));
            banner->_crossPromoBtn = ComponentOf<engine::Button>(ui.Find("_crossPromoBtn"));
            // The same prefix goes to the controller and all three displays, so their store links
            // agree.
            banner->storeBaseURL = store;
        }
    }
    {
        // This builder builds nothing; ReadScenes uses it to report bad entries. The object is
        // created even when a display above is missing, and an absent "scenes" key gives it an
        // empty list.
        UiBuilder ui(world, file.string() + " scenes");
        auto& screens = world.CreateObject("CrossPromoScreens", &host);
        screens.AddComponent<CrossPromoScreens>()->scenes = ReadScenes(ui, *content);
    }
}

}  // namespace game
