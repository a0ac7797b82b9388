/*
 * Turns the stored unlock count and star ratings into the look of the level buttons, and turns a
 * click or Play into the level to start. Enabling the panel seeds the count and redraws
 * everything; a click then writes the selected level to the session and the store and moves the
 * glow. Play settles on a level first and only then runs the menu's loading routine. Unlocking, by
 * video or directly, raises the stored count and redraws through the same path.
 */
#include "game/menus/LevelController.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/PluginCalls.h"
#include "game/menus/UI_Controller.h"
#include "game/session/GameSession.h"

namespace game {
namespace {

using engine::PlayerPrefs;

// "TotalLevelsUnlock" (0 when missing) as a count of buttons: within 0..count.
int UnlockedCount(int buttons) {
    // With 10 buttons a stored 12 gives 10 and a stored -1 gives 0; without buttons the result is
    // 0, so callers can index the list up to it.
    return std::clamp(PlayerPrefs::GetInt(PrefKey::TotalLevelsUnlock, 0), 0, buttons);
}

// The current level's button is drawn this much larger than the others.
constexpr float kCurrentScale = 1.12f;

}  // namespace

int& LevelController::SelectedLevel(engine::World& world) { return GameSession::Of(world).selectedLevel; }

void LevelController::OnEnable() {
    // Forgets clicks from an earlier showing, so that Play falls back to the highest unlocked
    // level until a new click.
    clickedSinceShown_ = false;
    // Level 1 is opened only when the key is missing; a stored 0 is kept and shows no level
    // unlocked.
    if (!PlayerPrefs::HasKey(PrefKey::TotalLevelsUnlock)) PlayerPrefs::SetInt(PrefKey::TotalLevelsUnlock, 1);
    UpdateLevelsUI();
}

void LevelController::UpdateLevelsUI() {
    const int stored = PlayerPrefs::GetInt(PrefKey::TotalLevelsUnlock, 0);
    const int n = UnlockedCount(static_cast<int>(levelsList.size()));
    if (stored != n)
        engine::Log::Error("LevelController on " + gameObject().Path() + ": TotalLevelsUnlock " + std::to_string(stored) +
                           " is outside 0.." + std::to_string(levelsList.size()) + "; " + std::to_string(n) +
                           " levels shown unlocked");
    // This loop only ever unlocks: a button made usable earlier stays so even if the stored count
    // drops. The lock list may be shorter than the button list, hence its own bounds check.
    for (int i = 0; i < n; ++i) {
        if (engine::Button* button = levelsList[static_cast<std::size_t>(i)].Get()) button->interactable = true;
        if (static_cast<std::size_t>(i) < lockimages.size()) SetShown(lockimages[static_cast<std::size_t>(i)], false);
    }
    ShowStars(n);
    // Turns a count into an index: 3 unlocked levels light button 2. With none unlocked the index
    // is -1, which matches no button, so every glow goes out.
    MoveGlow(n - 1);
}

void LevelController::ShowStars(int unlocked) {
    for (std::size_t i = 0; i < levelStars.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        // Ratings are keyed by the 1-based level number, while the icon rows count from 0.
        const int stored = PlayerPrefs::GetInt(PrefKey::LevelStars(number), 0);
        const int rating = std::clamp(stored, 0, kStarsPerLevel);
        if (stored != rating)
            engine::Log::Error("LevelController on " + gameObject().Path() + ": " + PrefKey::LevelStars(number) + " " +
                               std::to_string(stored) + " is outside 0.." + std::to_string(kStarsPerLevel) + "; " +
                               std::to_string(rating) + " stars shown");
        for (int k = 0; k < kStarsPerLevel; ++k) {
            engine::Icon* star = levelStars[i][static_cast<std::size_t>(k)].Get();
            if (!star) continue;
            // A rating of 2 fills icons 0 and 1 and outlines icon 2. The glyph is set even on a
            // locked level, whose icons are hidden by the next statement.
            star->glyph = k < rating ? engine::IconGlyph::Star : engine::IconGlyph::StarOutline;
            star->gameObject().SetActive(static_cast<int>(i) < unlocked);
        }
    }
}

void LevelController::MoveGlow(int index) {
    for (std::size_t i = 0; i < levelsList.size(); ++i) {
        engine::Button* button = levelsList[i].Get();
        // The glow is read as child 0, so a button without children must be skipped; it is not
        // rescaled either.
        if (!button || button->transform().childCount() == 0) continue;
        const bool current = static_cast<int>(i) == index;
        button->transform().GetChild(0)->gameObject().SetActive(current);
        const float scale = current ? kCurrentScale : 1.0f;
        button->transform().localScale = {scale, scale, 1};
    }
}

// The number is stored as given, without a range check here; Play tests it again before using it.
// The session holds the selection for the running game, while "LevelNo" goes to the store.
void LevelController::LevelClicked(int levelNum) {
    clickedSinceShown_ = true;
    SelectedLevel(world()) = levelNum;
    PlayerPrefs::SetInt(PrefKey::LevelNo, levelNum);
    MoveGlow(levelNum - 1);
}

void LevelController::PlayBtnClick() {
    world().time().timeScale = 1;
    // The glow shows the level Play starts: a level clicked in this showing of the panel, else
    // the highest unlocked one, which the panel glows when it is shown (whatever an earlier
    // level left in SelectedLevel).
    const GameSession& session = GameSession::Of(world());
    // With 3 levels unlocked and no click yet, 3 is clamped to the session's levels and passed to
    // LevelClicked, which also moves the glow and sets the click flag. A second Play therefore
    // keeps that choice. A clicked number that the session does not know takes the same route.
    if (!clickedSinceShown_ || !session.IsLevel(SelectedLevel(world())))
        LevelClicked(session.ClampLevel(PlayerPrefs::GetInt(PrefKey::TotalLevelsUnlock, 1)));
    LogEvent(world(), "Level_" + std::to_string(SelectedLevel(world())) + "_Play");
    // The routine is the menu's, but it is started on this component. Without a menu the selection
    // and the event above still take effect.
    if (UI_Controller* menu = UI_Controller::Instance(world())) StartCoroutine(menu->LoadGamePlay());
}

// The menu and the loading manager are looked up separately, so the absence of one does not stop
// the other step or the interstitial request.
void LevelController::GamePlayWait() {
    if (UI_Controller* menu = UI_Controller::Instance(world())) menu->LevelSelection_Panel();
    ShowInterstitial(world(), "Item_Store");
    if (LoadingScreenManager* loading = LoadingScreenManager::Instance(world())) loading->ActivateSuperHero();
}

void LevelController::WatchVideoToUnlockLevel() {
    // The level is unlocked even when the panel is gone by the time the video ends.
    engine::World* w = &world();
    // The callback can run after this component is gone, so it holds a handle and looks it up at
    // that moment instead of capturing `this`. The world is held by plain pointer and must outlive
    // the callback.
    const engine::Handle<LevelController> self = engine::HandleOf(this);
    ShowRewardedVideo(*w, "MainMenuRewarded", [w, self](const std::string& adState, const std::string&) {
        if (adState != kRewardedVideoComplete) return;
        LogEvent(*w, "Video_Watched_level_unlock");
        Constant::SetTotalLevelsUnlock(GameSession::Of(*w).levelCount());
        if (LevelController* levels = self.Get()) levels->UpdateLevelsUI();
    });
}

// Takes the same unlock and redraw steps as a completed video, without the ad or its event.
void LevelController::TestWatchVideo() {
    Constant::SetTotalLevelsUnlock(GameSession::Of(world()).levelCount());
    UpdateLevelsUI();
}

}  // namespace game
