/*
 * Places the ad manager and the timed ad in a world and connects them to screens built from JSON
 * content. Each function creates its component first, then loads the content, builds the screens,
 * looks their parts up by name and stores them as handles. Button clicks are bound last, through
 * handles instead of pointers. Because the component comes first, both functions return a usable
 * reference even when the content cannot be read.
 */
#include "game/scenes/AdsScreens.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/UI.h"
#include "game/plugins/ads/DuringGameplayAdScript.h"
#include "game/plugins/ads/OrinAdsManager.h"
#include "game/scenes/UiBuilder.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The built object `name`, as a handle (empty when the content had none).
engine::Handle<engine::GameObject> Built(UiBuilder& ui, bool built, const char* name) {
    // The builder is asked for a name only after a successful build.
    return built ? engine::HandleOf(ui.Find(name)) : engine::Handle<engine::GameObject>();
}

// Does nothing for a null object or one without a Button, so a lookup result can be passed
// straight in.
void OnClick(engine::GameObject* object, std::function<void()> action) {
    if (!object) return;
    if (auto* button = object->GetComponent<engine::Button>()) button->onClick.AddListener(std::move(action));
}

}  // namespace

OrinAdsManager& AddAdsManager(engine::World& world, engine::GameObject& host, const AppSettings& settings,
                              const fs::path& contentDir) {
    auto& managerObject = world.CreateObject("OrinAdsManager", &host.transform());
    auto* ads = managerObject.AddComponent<OrinAdsManager>();
    ads->_appKey = settings.adAppKey;

    const fs::path file = contentDir / "scenes" / "AdsManager.json";
    UiBuilder ui(world, file.string());
    bool built = false;
    if (const auto content = LoadContent(file)) {
        if (const auto it = content->find("ui"); it != content->end())
            built = ui.Build(*it, &host.transform()) != nullptr;
        else
            ui.Report("ui", "missing; the ad manager has no countdown overlay and no confirmation panel");
    }
    // Assigned on every path: without built screens both members become empty handles.
    ads->adsLoadingPanel = Built(ui, built, "adsLoadingPanel");
    ads->rewardedVideoPanel = Built(ui, built, "rewardedVideoPanel");
    if (built) {
        const engine::Handle<OrinAdsManager> manager = engine::HandleOf(ads);
        // The action looks the manager up again at click time, so a click after it is gone does
        // nothing.
        OnClick(ui.Find("YesBtnForRewardedVideo"), [manager] {
            if (OrinAdsManager* m = manager.Get()) m->YesBtnForRewardedVideo();
        });
        const engine::Handle<engine::GameObject> panel = ads->rewardedVideoPanel;
        // Declining only hides the panel; the manager is not told.
        OnClick(ui.Find("CloseRewardedVideoPanel"), [panel] {
            if (engine::GameObject* p = panel.Get()) p->SetActive(false);
        });
    }
    return *ads;
}

DuringGameplayAdScript& AddTimedAd(engine::World& world, const fs::path& contentDir) {
    auto* timed = world.CreateObject("DuringGameplayAdScript").AddComponent<DuringGameplayAdScript>();
    const fs::path file = contentDir / "scenes" / "TimedAd.json";
    UiBuilder ui(world, file.string());
    const auto content = LoadContent(file);
    if (!content) return *timed;
    // Read before "ui" is looked for, so content without screens still sets the delay. The
    // component's current value is passed in as the fallback.
    timed->ad_Delay = static_cast<float>(ui.ReadNumber(*content, "", "adDelay", timed->ad_Delay, 6, 3600));
    const auto it = content->find("ui");
    if (it == content->end()) {
        ui.Report("ui", "missing; the timed ad freezes the game without its screens");
        return *timed;
    }
    // A failed build leaves the screen handles untouched and binds no click, but keeps the delay
    // read above.
    if (!ui.Build(*it)) return *timed;
    timed->adLoading = engine::HandleOf(ui.Find("adLoading"));
    timed->panel = engine::HandleOf(ui.Find("panel"));
    const engine::Handle<DuringGameplayAdScript> script = engine::HandleOf(timed);
    OnClick(ui.Find("ResumeClick"), [script] {
        if (DuringGameplayAdScript* s = script.Get()) s->ResumeClick();
    });
    return *timed;
}

}  // namespace game
