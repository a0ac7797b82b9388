/*
 * Runs one coroutine per ad cycle: a run either ends by starting a fresh copy of itself, or leaves
 * the game frozen until ResumeClick restores the time scale and starts the next.
 */
#include "game/plugins/ads/DuringGameplayAdScript.h"

#include "engine/core/GameObject.h"
#include "game/plugins/ads/OrinAdsManager.h"

namespace game {

void DuringGameplayAdScript::SetShown(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

void DuringGameplayAdScript::Start() { StartCoroutine(AdLoading()); }

engine::Routine DuringGameplayAdScript::AdLoading() {
    co_await engine::WaitForSeconds(ad_Delay);
    if (!OrinAdsManager::isInterstitialReady(world())) {
        SetShown(adLoading, false);
        StartCoroutine(AdLoading());
        co_return;
    }
    world().time().timeScale = 0;
    SetShown(adLoading, true);
    // Must be real time: the time scale is 0 by now, so a game-time wait would not end. The
    // default 90 gives 85 seconds.
    co_await engine::WaitForSecondsRealtime(ad_Delay - 5.0);
    SetShown(adLoading, false);
    SetShown(panel, true);
    if (OrinAdsManager* ads = OrinAdsManager::Instance(world())) ads->ShowInterstitial(PlaceholderName::Location4);
}

void DuringGameplayAdScript::ResumeClick() {
    world().time().timeScale = 1;
    SetShown(adLoading, false);
    SetShown(panel, false);
    StartCoroutine(AdLoading());
}

}  // namespace game
