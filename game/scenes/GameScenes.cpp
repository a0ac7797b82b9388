#include "game/scenes/GameScenes.h"

#include "engine/ui/UI.h"
#include "game/boot/SplashScript.h"
#include "game/gameplay/SceneNames.h"

namespace game {
namespace {

// Stretches an element over its whole parent.
void Fill(engine::GameObject& object) {
    auto* rt = object.AddComponent<engine::RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
}

void BuildSplash(engine::World& world) {
    auto& canvas = world.CreateObject("SplashCanvas");
    canvas.AddComponent<engine::Canvas>();
    auto& picture = world.CreateObject("splashImage", &canvas.transform());
    Fill(picture);
    picture.AddComponent<engine::Image>()->color = {0.05f, 0.12f, 0.32f, 1};
    auto& title = world.CreateObject("splashTitle", &picture.transform());
    Fill(title);
    auto* text = title.AddComponent<engine::Text>();
    text->text = "HERO RESCUE";
    text->fontSize = 96;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->color = {1, 0.85f, 0.2f, 1};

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
