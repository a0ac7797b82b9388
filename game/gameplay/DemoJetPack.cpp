/*
 * Keeps the switch's flag and passes each change on to the flames and the pack. Start and stop are
 * tied together through two flags on the flames: start clears openAnimationDone, which stop tests
 * before putting the flames out, and stop clears closeAnimationDone, which start tests when there
 * is no pack.
 */
#include "game/gameplay/DemoJetPack.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

JetPackFireN::JetPackFire* DemoJetPack::Fire() {
    JetPackFireN::JetPackFire* fire = m_JetPackFire.Get();
    if (!fire && !warned_) {
        engine::Log::Error("DemoJetPack: " + gameObject().Path() + " has no m_JetPackFire; the jetpack stays as it is");
        warned_ = true;
    }
    return fire;
}

void DemoJetPack::opencloseBtnEvent() {
    if (_isjetpackStart) jetPackStop();
    else jetPackStart();
}

void DemoJetPack::jetPackStart() {
    _isjetpackStart = true;
    JetPackFireN::JetPackFire* fire = Fire();
    if (!fire) return;
    fire->openAnimationDone = false;
    JetPackOpenClose* pack = m_JetPack.Get();
    if (!pack && fire->closeAnimationDone) fire->AnimeStart();
    else if (pack) pack->OpenStart();
}

void DemoJetPack::jetPackStop() {
    _isjetpackStart = false;
    JetPackFireN::JetPackFire* fire = Fire();
    if (!fire) return;
    fire->closeAnimationDone = false;
    if (fire->openAnimationDone) fire->AnimeStop();
}

}  // namespace game
