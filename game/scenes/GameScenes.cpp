#include "game/scenes/GameScenes.h"

#include "game/boot/SplashScript.h"
#include "game/gameplay/SceneNames.h"
#include "game/plugins/ads/OrinAdsManager.h"
#include "game/scenes/AdsScreens.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/MainMenuScene.h"
#include "game/scenes/UiBuilder.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The persistent plugin host with the ad manager, built with the first splash only: a manager
// from an earlier visit persists and keeps serving the run.
void BuildPluginHost(engine::World& world, const AppSettings& settings, const fs::path& contentDir) {
    if (OrinAdsManager::Instance(world)) return;
    auto& host = world.CreateObject("OrinAllPluginsDonotDestroy");
    world.DontDestroyOnLoad(host);
    AddAdsManager(world, host, settings, contentDir);
}

void BuildSplash(engine::World& world, const AppSettings& settings, const fs::path& contentDir) {
    BuildPluginHost(world, settings, contentDir);
    const fs::path file = contentDir / "scenes" / "Splash.json";
    UiBuilder ui(world, file.string());
    const auto content = LoadContent(file);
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
    world.RegisterScene(kSceneSplash, kSceneNameSplash,
                        [settings, contentDir](engine::World& w) { BuildSplash(w, settings, contentDir); });
    world.RegisterScene(kSceneMainMenu, kSceneNameMainMenu,
                        [settings, contentDir](engine::World& w) { BuildMainMenu(w, settings, contentDir); });
    world.RegisterScene(kSceneGamePlay, kSceneNameGamePlay,
                        [settings, contentDir](engine::World& w) { BuildGamePlay(w, settings, contentDir); });
    world.RegisterScene(kSceneNameLoading, [contentDir](engine::World& w) { BuildLoading(w, contentDir); });
}

}  // namespace game
