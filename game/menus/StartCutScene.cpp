/*
 * Start sets the music, then either passes the player on to the main menu or marks the story as
 * seen and lets it play. SkipStory is the other way out; leaving_ makes presses after the first
 * exit do nothing.
 */
#include "game/menus/StartCutScene.h"

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/SceneNames.h"
#include "game/gameplay/SoundController.h"

namespace game {

void StartCutScene::Start() {
    if (!soundController) soundController = engine::HandleOf(SoundController::instance_(world()));
    if (!soundController) soundController = engine::HandleOf(world().FindObjectOfType<SoundController>());
    if (SoundController* sound = soundController.Get()) {
        sound->StopMusicPlay();
        sound->InGamePlay();
    }
    if (engine::PlayerPrefs::GetInt(PrefKey::MainCutScene, 0) != 0) {
        if (engine::GameObject* button = storySkipBtn.Get()) button->SetActive(false);
        leaving_ = true;
        world().LoadScene(kSceneNameMainMenu);
        return;
    }
    // Saved at the beginning, not the end, so a story broken off halfway still counts as seen.
    engine::PlayerPrefs::SetInt(PrefKey::MainCutScene, 1);
}

void StartCutScene::SkipStory() {
    if (leaving_) return;
    leaving_ = true;
    if (engine::GameObject* button = storySkipBtn.Get()) button->SetActive(false);
    engine::PlayerPrefs::SetInt(PrefKey::MainCutScene, 1);
    world().LoadScene(kSceneNameMainMenu);
}

}  // namespace game
