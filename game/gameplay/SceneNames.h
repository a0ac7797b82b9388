// Build indices and names of the game's scenes.
#pragma once

namespace game {

inline constexpr int kSceneSplash = 0;
inline constexpr int kSceneMainMenu = 1;
inline constexpr int kSceneGamePlay = 2;

inline constexpr const char* kSceneNameSplash = "Splash";
inline constexpr const char* kSceneNameMainMenu = "MainMenu";
inline constexpr const char* kSceneNameGamePlay = "GamePlay";
// The loading screen between the main menu's play and the game scene; no build index.
inline constexpr const char* kSceneNameLoading = "Loading";
// The opening cut scene, in front of every entry to the main menu: it plays once per
// installation and passes straight on to "MainMenu" afterwards; no build index.
inline constexpr const char* kSceneNameOpeningCutScene = "OpeningCutScene";
// The ending after the last level (a finale, then the credits), on to "MainMenu"; no build index.
inline constexpr const char* kSceneNameEnding = "Ending";
// The developer's plugin test panel; no screen of the game leads to it; no build index.
inline constexpr const char* kSceneNamePluginsDemo = "PluginsDemo";

}  // namespace game
