/*
 * Rolls the credits by elapsed real time and ends in one load of the main menu. Start takes the
 * time stamp that the roll and the exit test both measure from, and each Update places the credits
 * before testing for the end. The time limit and the skip button meet in EndEnding.
 */
#include "game/menus/EndingCredits.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/gameplay/SceneNames.h"
#include "game/gameplay/SoundController.h"

namespace game {

double EndingCredits::elapsed() const { return world().time().unscaledTime - startedAt_; }

void EndingCredits::Start() {
    startedAt_ = world().time().unscaledTime;
    if (!soundController) soundController = engine::HandleOf(SoundController::instance_(world()));
    if (!soundController) soundController = engine::HandleOf(world().FindObjectOfType<SoundController>());
    if (SoundController* sound = soundController.Get()) {
        sound->StopMusicPlay();
        sound->MenuMusicPlay();
    }
    RollCredits();
}

void EndingCredits::Update() {
    RollCredits();
    if (elapsed() >= length) EndEnding();
}

void EndingCredits::RollCredits() {
    engine::RectTransform* rect = credits.Get();
    if (!rect) return;
    // A length of 0 or less counts as finished, which also avoids dividing by zero. With length
    // 20, 5 s gives 0.25, so a roll from 0 to 800 stands at 200.
    const double share = length > 0 ? std::clamp(elapsed() / length, 0.0, 1.0) : 1.0;
    rect->anchoredPosition.y = creditsFrom + static_cast<float>(share) * (creditsTo - creditsFrom);
}

void EndingCredits::SkipEnding() { EndEnding(); }

void EndingCredits::EndEnding() {
    // Update gets here again on every frame after the time is up, and a skip can come as well; the
    // flag lets only the first call through.
    if (leaving_) return;
    leaving_ = true;
    if (engine::GameObject* button = endingSkipBtn.Get()) button->SetActive(false);
    world().LoadScene(kSceneNameMainMenu);
}

}  // namespace game
