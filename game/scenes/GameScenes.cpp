#include "game/scenes/GameScenes.h"

#include "game/boot/SplashScript.h"
#include "game/gameplay/SceneNames.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/MainMenuScene.h"
#include "game/scenes/OpeningCutScene.h"
#include "game/scenes/UiBuilder.h"

namespace game {
namespace {

namespace fs = std::filesystem;

void BuildSplash(engine::World& world, const fs::path& contentDir) {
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
                        [contentDir](engine::World& w) { BuildSplash(w, contentDir); });
    world.RegisterScene(kSceneMainMenu, kSceneNameMainMenu,
                        [settings, contentDir](engine::World& w) { BuildMainMenu(w, settings, contentDir); });
    world.RegisterScene(kSceneGamePlay, kSceneNameGamePlay,
                        [settings, contentDir](engine::World& w) { BuildGamePlay(w, settings, contentDir); });
    world.RegisterScene(kSceneNameLoading, [contentDir](engine::World& w) { BuildLoading(w, contentDir); });
    world.RegisterScene(kSceneNameOpeningCutScene,
                        [contentDir](engine::World& w) { BuildOpeningCutScene(w, contentDir); });
}

}  // namespace game
