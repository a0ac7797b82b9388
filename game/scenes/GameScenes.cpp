/*
 * Hands the world a deferred builder for each scene, so registering builds nothing yet.
 * RegisterGameScenes first passes the configured domain addresses to OrinConstants, then wraps
 * every builder in the same closure, which runs the builder and then places the frame-rate label.
 * The splash scene is put together here from its JSON document, while the other builders come from
 * their own headers.
 */
#include "game/scenes/GameScenes.h"

#include <functional>

#include "engine/core/GameObject.h"
#include "game/boot/FrameRateLabel.h"
#include "game/boot/SplashScript.h"
#include "game/gameplay/SceneNames.h"
#include "game/plugins/ads/OrinConstants.h"
#include "game/scenes/EndingScene.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/LoadingScene.h"
#include "game/scenes/MainMenuScene.h"
#include "game/scenes/OpeningCutScene.h"
#include "game/scenes/PluginHost.h"
#include "game/scenes/PluginsDemoScene.h"
#include "game/scenes/UiBuilder.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Copes with absent content: the plugin host is still built, with a null pointer in place of the
// document, and the SplashScript is still created with its own default time.
void BuildSplash(engine::World& world, const AppSettings& settings, const fs::path& contentDir) {
    const fs::path file = contentDir / "scenes" / "Splash.json";
    UiBuilder ui(world, file.string());
    const auto content = LoadContent(file);
    // The pointer refers to the local `content`, so it is valid only until this function returns.
    BuildPluginHost(world, settings, contentDir, content ? &*content : nullptr, ui);
    if (content) {
        if (const auto it = content->find("ui"); it != content->end())
            ui.Build(*it);
        else
            ui.Report("ui", "missing; the splash shows nothing");
    }
    // The component's initial splashSeconds doubles as the fallback for the read below, whose
    // bounds are 0 and 86400 seconds, one day.
    auto* splash = world.CreateObject("SplashScript").AddComponent<SplashScript>();
    if (content)
        splash->splashSeconds = ui.ReadNumber(*content, "", "splashSeconds",
                                              splash->splashSeconds, 0, 24 * 60 * 60);
}

}  // namespace

void RegisterGameScenes(engine::World& world, const AppSettings& settings,
                        const fs::path& contentDir) {
    // Slots count from 0 but keys from 1, so "DOMAIN_1" fills slot 0 and "DOMAIN_4" slot 3. A key
    // that is not in the settings leaves its slot empty.
    std::array<std::string, 4> domainURLs;
    for (int i = 0; i < 4; ++i)
        if (auto it = settings.domainURLs.find("DOMAIN_" + std::to_string(i + 1)); it != settings.domainURLs.end())
            domainURLs[i] = it->second;
    OrinConstants::ConfigureDomainURLs(domainURLs);
    // Whichever scene is built first places the run's frame-rate line.
    const bool showFrameRate = settings.showFrameRate;
    // The returned closure owns the moved-in builder and a copy of the flag, so it stays usable
    // after this local wrapper is gone.
    auto scene = [showFrameRate](std::function<void(engine::World&)> build) {
        return [showFrameRate, build = std::move(build)](engine::World& w) {
            build(w);
            PlaceFrameRateLabel(w, showFrameRate);
        };
    };
    // Settings and folder are captured by value because the builder runs at scene load, when the
    // caller's references may have ended.
    world.RegisterScene(kSceneSplash, kSceneNameSplash,
                        scene([settings, contentDir](engine::World& w) { BuildSplash(w, settings, contentDir); }));
    world.RegisterScene(kSceneMainMenu, kSceneNameMainMenu,
                        scene([settings, contentDir](engine::World& w) { BuildMainMenu(w, settings, contentDir); }));
    world.RegisterScene(kSceneGamePlay, kSceneNameGamePlay,
                        scene([settings, contentDir](engine::World& w) { BuildGamePlay(w, settings, contentDir); }));
    world.RegisterScene(kSceneNameLoading, scene([contentDir](engine::World& w) { BuildLoading(w, contentDir); }));
    world.RegisterScene(kSceneNameOpeningCutScene,
                        scene([contentDir](engine::World& w) { BuildOpeningCutScene(w, contentDir); }));
    world.RegisterScene(kSceneNameEnding, scene([contentDir](engine::World& w) { BuildEnding(w, contentDir); }));
    world.RegisterScene(kSceneNamePluginsDemo,
                        scene([settings, contentDir](engine::World& w) { BuildPluginsDemo(w, settings, contentDir); }));
}

}  // namespace game
