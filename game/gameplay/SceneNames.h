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

}  // namespace game
