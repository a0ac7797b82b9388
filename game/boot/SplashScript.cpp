/*
 * Seeds the saved progress, waits, then picks the next scene from FirstTimePlay. The seeding comes
 * before the coroutine starts, and it is skipped if either marker exists, so existing progress is
 * not overwritten.
 */
#include "game/boot/SplashScript.h"

#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/SceneNames.h"

namespace game {

void SplashScript::Start() {
    using engine::PlayerPrefs;
    // A fresh install holds neither marker; a key holding any value counts as present.
    if (!PlayerPrefs::HasKey(PrefKey::FirstTimePlay) && !PlayerPrefs::HasKey(PrefKey::TotalLevelsUnlock)) {
        PlayerPrefs::SetInt(PrefKey::FirstTimePlay, 0);
        PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, 1);
        PlayerPrefs::SetInt(PrefKey::LevelNo, 1);
    }
    StartCoroutine(SceneLoading());
}

engine::Routine SplashScript::SceneLoading() {
    co_await engine::WaitForSeconds(splashSeconds);
    world().UnloadUnusedAssets();
    // The default of 0 makes a missing key count as not yet played.
    if (engine::PlayerPrefs::GetInt(PrefKey::FirstTimePlay, 0) == 0)
        world().LoadScene(kSceneGamePlay);
    else
        world().LoadScene(kSceneNameOpeningCutScene);
}

}  // namespace game
