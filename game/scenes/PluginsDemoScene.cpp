/*
 * Makes a developer's panel from a JSON document and wires its buttons to the plugin code.
 * BuildPluginsDemo first makes sure a plugin host lives, then a short-lived PanelBuilder loads the
 * document, lets UiBuilder create the objects and looks the buttons up by name to attach
 * listeners. The builder is gone once the scene stands, so the listeners keep handles to
 * components, or the world itself, and not the builder.
 */
#include "game/scenes/PluginsDemoScene.h"

#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/UI.h"
#include "game/plugins/ads/OrinAllPluginsDemo.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/native/OrinNativePopup_Example.h"
#include "game/plugins/native/OrinNativeRateUs.h"
#include "game/scenes/PluginHost.h"
#include "game/scenes/UiBuilder.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;

using Operation = void (OrinAllPluginsDemo::*)();
// The text is the name of the button in the document and must match it exactly, as it is the
// look-up key. Adding an operation takes one row here and a button of that name in the content; a
// row without a button costs one error line.
constexpr std::pair<const char*, Operation> kOperations[] = {
    {"showBanner", &OrinAllPluginsDemo::showBanner},
    {"hideBanner", &OrinAllPluginsDemo::hideBanner},
    {"destroyBanner", &OrinAllPluginsDemo::destroyBanner},
    {"IntegrationTesting", &OrinAllPluginsDemo::IntegrationTesting},
    {"showInterstitialMainMenu", &OrinAllPluginsDemo::showInterstitialMainMenu},
    {"showInterstitialExit", &OrinAllPluginsDemo::showInterstitialExit},
    {"showInterstitialStore", &OrinAllPluginsDemo::showInterstitialStore},
    {"showInterstitialLvlSelect", &OrinAllPluginsDemo::showInterstitialLvlSelect},
    {"showInterstitialGameComplete", &OrinAllPluginsDemo::showInterstitialGameComplete},
    {"showInterstitialSettings", &OrinAllPluginsDemo::showInterstitialSettings},
    {"showCrossPromoInterstitial", &OrinAllPluginsDemo::showCrossPromoInterstitial},
    {"ShowCrossPromoiconsWithXButton", &OrinAllPluginsDemo::ShowCrossPromoiconsWithXButton},
    {"showRewardedMainMenuVideo", &OrinAllPluginsDemo::showRewardedMainMenuVideo},
    {"showRewardedStoreVideo", &OrinAllPluginsDemo::showRewardedStoreVideo},
    {"GoToHome", &OrinAllPluginsDemo::GoToHome},
    {"requestInterstitial", &OrinAllPluginsDemo::requestInterstitial},
    {"showInterstitialCallback", &OrinAllPluginsDemo::showInterstitialCallback},
    {"requestRewardedVideo", &OrinAllPluginsDemo::requestRewardedVideo},
    {"showNativeRect", &OrinAllPluginsDemo::showNativeRect},
    {"hideNativeRect", &OrinAllPluginsDemo::hideNativeRect},
    {"destroyNativeRect", &OrinAllPluginsDemo::destroyNativeRect},
};

// Holds the document and the UiBuilder for one build. document_ stays a null JSON value unless the
// file held an object, and Build tests for that before it reads members.
class PanelBuilder {
public:
    // LoadContent has already logged an unreadable file, so only a readable document of the wrong
    // type is reported here.
    PanelBuilder(engine::World& world, const fs::path& file) : world_(world), ui_(world, file.string()) {
        if (auto loaded = LoadContent(file)) {
            if (loaded->is_object())
                document_.swap(*loaded);
            else
                ui_.Report("", "not an object; the panel is built without its content");
        }
    }

    void Build();

private:
    // The button built under `name`, or null with one error line.
    engine::Button* ButtonNamed(const std::string& name) {
        // Find reports a missing element itself, so this adds a line only when the element exists
        // without a Button; either way there is one error line, not two.
        GameObject* object = ui_.Find(name);
        engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
        if (object && !button) ui_.Report(name, "not a button; the panel cannot call it");
        return button;
    }
    void BuildEventButtons(OrinAllPluginsDemo& panel);
    void BuildNativeButtons();

    engine::World& world_;
    UiBuilder ui_;
    nlohmann::json document_;
};

// Called only after Build has produced a root, so document_ is known to be an object here. A
// button that is also in kOperations keeps that listener and gets this one as well.
void PanelBuilder::BuildEventButtons(OrinAllPluginsDemo& panel) {
    const auto it = document_.find("eventButtons");
    if (it == document_.end()) return;
    if (!it->is_array()) {
        ui_.Report("eventButtons", "expected an array of button names; no button sends events");
        return;
    }
    for (const nlohmann::json& name : *it) {
        if (!name.is_string() || name.get<std::string>().empty()) {
            ui_.Report("eventButtons", "an entry is not a button name; skipped");
            continue;
        }
        engine::Button* button = ButtonNamed(name.get<std::string>());
        if (!button) continue;
        // Both handles are resolved at the press, so a press after the panel component or the
        // button is gone does nothing. The button itself is passed on because the event depends on
        // which one was pressed.
        button->onClick.AddListener([target = engine::HandleOf(&panel), pressed = engine::HandleOf(button)] {
            OrinAllPluginsDemo* p = target.Get();
            engine::Button* b = pressed.Get();
            if (p && b) p->FlurryEventsBtnClick(*b);
        });
    }
}

// The native alert demo sits on its own button; the rate-us link needs no component.
void PanelBuilder::BuildNativeButtons() {
    if (engine::Button* button = ButtonNamed("showPopup")) {
        auto* popup = button->gameObject().AddComponent<OrinNativePopup_Example>();
        button->onClick.AddListener([target = engine::HandleOf(popup)] {
            if (OrinNativePopup_Example* p = target.Get()) p->showPopup();
        });
    }
    if (engine::Button* button = ButtonNamed("openNativeRateUs")) {
        // Binds to the World that world_ refers to, not to this builder, which no longer exists
        // when the button is pressed.
        button->onClick.AddListener([&world = world_] { OrinNativeRateUs::openNativeRateUs(world); });
    }
}

void PanelBuilder::Build() {
    GameObject* root = nullptr;
    if (document_.is_object()) {
        if (const auto it = document_.find("ui"); it != document_.end())
            root = ui_.Build(*it);
        else
            ui_.Report("ui", "missing; the panel has no buttons");
    }
    // Reached for an unreadable document, a missing "ui" and an element that UiBuilder rejected.
    // Returning here avoids an error line for every button that could not exist anyway.
    if (!root) {
        world_.CreateObject("PluginsDemoCanvas").AddComponent<engine::Canvas>();
        world_.CreateObject("OrinAllPluginsDemo").AddComponent<OrinAllPluginsDemo>();
        return;
    }
    auto* panel = world_.CreateObject("OrinAllPluginsDemo").AddComponent<OrinAllPluginsDemo>();
    if (GameObject* label = ui_.Find("totalCoins")) {
        // A label without a Text gives an empty handle, which the next line detects and reports.
        panel->totalCoins = engine::HandleOf(label->GetComponent<engine::Text>());
        if (!panel->totalCoins.Get()) ui_.Report("totalCoins", "not a label; the balance is not shown");
    }
    panel->loadingPanel = engine::HandleOf(ui_.Find("loadingPanel"));
    for (const auto& [name, operation] : kOperations) {
        engine::Button* button = ButtonNamed(name);
        if (!button) continue;
        // The member pointer is copied into the listener, so each button keeps its own row's
        // operation after the loop has moved on.
        button->onClick.AddListener([target = engine::HandleOf(panel), op = operation] {
            if (OrinAllPluginsDemo* p = target.Get()) (p->*op)();
        });
    }
    BuildEventButtons(*panel);
    BuildNativeButtons();
}

}  // namespace

void BuildPluginsDemo(engine::World& world, const AppSettings& settings, const fs::path& contentDir) {
    world.BeginBatch();
    // BuildPluginHost makes the same test, but testing here as well keeps Splash.json from being
    // read when a host already lives.
    if (!OrinAllPluginsDonotDestroy::instance(world)) {
        const fs::path splashFile = contentDir / "scenes" / "Splash.json";
        // A separate UiBuilder, so that bad splash values are logged under Splash.json and not
        // under the panel's file.
        UiBuilder splashUi(world, splashFile.string());
        const auto splash = LoadContent(splashFile);
        BuildPluginHost(world, settings, contentDir, splash ? &*splash : nullptr, splashUi);
    }
    PanelBuilder(world, contentDir / "scenes" / "PluginsDemo.json").Build();
    world.EndBatch();
}

}  // namespace game
