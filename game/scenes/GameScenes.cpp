#include "game/scenes/GameScenes.h"

#include "engine/core/GameObject.h"
#include "game/boot/SplashScript.h"
#include "game/plugins/ads/OrinAllPluginsDonotDestroy.h"
#include "game/plugins/ads/OrinConstants.h"
#include "game/plugins/analytics/ApplicationTimeCounter.h"
#include "game/plugins/analytics/OrinAnalyticsManager.h"
#include "game/gameplay/SceneNames.h"
#include "game/plugins/crosspromo/CrossPromoAdLink.h"
#include "game/scenes/AdsScreens.h"
#include "game/scenes/CrossPromoScene.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/MainMenuScene.h"
#include "game/scenes/OpeningCutScene.h"
#include "game/scenes/UiBuilder.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The persistent plugin host with the analytics manager, the play-time counter and the ad
// manager, each on a child named after its type, and the cross-promotion displays. Built with
// the first splash only: a host from an earlier visit persists and keeps serving the run.
void BuildPluginHost(engine::World& world, const AppSettings& settings, const fs::path& contentDir,
                     const nlohmann::json* content, UiBuilder& ui) {
    if (OrinAllPluginsDonotDestroy::instance(world)) return;
    auto& hostObject = world.CreateObject("OrinAllPluginsDonotDestroy");
    auto* host = hostObject.AddComponent<OrinAllPluginsDonotDestroy>();
    host->_domianNameURL = DomainNameFromString(settings.domain).value_or(DomainName::NONE);

    auto& managerObject = world.CreateObject("OrinAnalyticsManager");
    managerObject.transform().SetParent(&hostObject.transform());
    auto* manager = managerObject.AddComponent<OrinAnalyticsManager>();
    manager->resourcesFolder = contentDir;
    if (content)
        if (auto it = content->find("pluginHost"); it != content->end() && it->is_object())
            manager->requestTimeoutSeconds = static_cast<int>(ui.ReadNumber(
                *it, "pluginHost", "analyticsTimeoutSeconds", manager->requestTimeoutSeconds, 1, 60));

    auto& counterObject = world.CreateObject("ApplicationTimeCounter");
    counterObject.transform().SetParent(&hostObject.transform());
    counterObject.AddComponent<ApplicationTimeCounter>();

    AddAdsManager(world, hostObject, settings, contentDir);
    BuildCrossPromotion(world, settings, contentDir, hostObject.transform());
    LinkCrossPromoToAds();
}

void BuildSplash(engine::World& world, const AppSettings& settings, const fs::path& contentDir) {
    const fs::path file = contentDir / "scenes" / "Splash.json";
    UiBuilder ui(world, file.string());
    const auto content = LoadContent(file);
    BuildPluginHost(world, settings, contentDir, content ? &*content : nullptr, ui);
    if (content) {
        if (const auto it = content->find("ui"); it != content->end())
            ui.Build(*it);
        else
            ui.Report("ui", "missing; the splash shows nothing");
    }
    auto* splash = world.CreateObject("SplashScript").AddComponent<SplashScript>();
    if (content)
        splash->splashSeconds = ui.ReadNumber(*content, "", "splashSeconds",
                                              splash->splashSeconds, 0, 24 * 60 * 60);
}

}  // namespace

void RegisterGameScenes(engine::World& world, const AppSettings& settings,
                        const fs::path& contentDir) {
    std::array<std::string, 4> domainURLs;
    for (int i = 0; i < 4; ++i)
        if (auto it = settings.domainURLs.find("DOMAIN_" + std::to_string(i + 1)); it != settings.domainURLs.end())
            domainURLs[i] = it->second;
    OrinConstants::ConfigureDomainURLs(domainURLs);
    world.RegisterScene(kSceneSplash, kSceneNameSplash,
                        [settings, contentDir](engine::World& w) { BuildSplash(w, settings, contentDir); });
    world.RegisterScene(kSceneMainMenu, kSceneNameMainMenu,
                        [settings, contentDir](engine::World& w) { BuildMainMenu(w, settings, contentDir); });
    world.RegisterScene(kSceneGamePlay, kSceneNameGamePlay,
                        [settings, contentDir](engine::World& w) { BuildGamePlay(w, settings, contentDir); });
    world.RegisterScene(kSceneNameLoading, [contentDir](engine::World& w) { BuildLoading(w, contentDir); });
    world.RegisterScene(kSceneNameOpeningCutScene,
                        [contentDir](engine::World& w) { BuildOpeningCutScene(w, contentDir); });
}

}  // namespace game
