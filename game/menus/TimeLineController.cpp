/*
 * OnEnable works in steps: it corrects the saved index, resolves the object, then hands over the
 * avatar, stopping at the first step that has nothing to work with. The logged flags last as long
 * as the component, so repeated enabling does not repeat the errors.
 */
#include "game/menus/TimeLineController.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/gameplay/Constant.h"

namespace game {

void TimeLineController::OnEnable() {
    int a = engine::PlayerPrefs::GetInt(PrefKey::SelectedPlayer, 0);
    if (playersList.empty()) return;
    // With five entries, 4 is kept while 5 or -1 becomes 0; the stored value itself is not
    // changed.
    if (a < 0 || a >= static_cast<int>(playersList.size())) {
        if (!loggedBadCast_)
            engine::Log::Error("TimeLineController on " + gameObject().Path() + ": SelectedPlayer " + std::to_string(a) +
                               " is not one of the " + std::to_string(playersList.size()) + " characters; the first is cast");
        loggedBadCast_ = true;
        a = 0;
    }
    engine::GameObject* player = playersList[static_cast<std::size_t>(a)].Get();
    if (!player) {
        // Shares its flag with the index check, so after a bad index an unset first entry is not
        // logged as well.
        if (!loggedBadCast_)
            engine::Log::Error("TimeLineController on " + gameObject().Path() + ": playersList[" + std::to_string(a) +
                               "] is not set; no character is cast");
        loggedBadCast_ = true;
        return;
    }
    // The other entries are not hidden here.
    player->SetActive(true);
    engine::Animator* target = parentAnimator.Get();
    if (!target) return;
    if (const engine::Animator* source = player->GetComponentInChildren<engine::Animator>(true))
        target->avatar = source->avatar;
    else if (!loggedNoAnimator_) {
        engine::Log::Error("TimeLineController on " + gameObject().Path() + ": " + player->name() +
                           " has no animator; the cut scene keeps its avatar");
        loggedNoAnimator_ = true;
    }
}

}  // namespace game
