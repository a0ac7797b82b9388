#include "game/scenes/GameScenes.h"

#include "game/boot/SplashScript.h"
#include "game/scenes/SceneNames.h"

namespace game {
namespace {

void BuildSplash(engine::World& world) {
    auto& splash = world.CreateObject("SplashScript");
    splash.AddComponent<SplashScript>();
}

// The menu and the level scenes are filled in by their own builders as those screens arrive.
void BuildMainMenu(engine::World&) {}
void BuildGamePlay(engine::World&) {}

}  // namespace

void RegisterGameScenes(engine::World& world, const AppSettings& /*settings*/) {
    world.RegisterScene(kSceneSplash, kSceneNameSplash, BuildSplash);
    world.RegisterScene(kSceneMainMenu, kSceneNameMainMenu, BuildMainMenu);
    world.RegisterScene(kSceneGamePlay, kSceneNameGamePlay, BuildGamePlay);
}

}  // namespace game
