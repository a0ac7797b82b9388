// The jetpack's on/off switch, called by the on-screen jetpack button and the rescue mission.
// Starting unfolds the pack, whose completion lights the flames (or, without a pack, lights
// them at once); stopping puts the flames out, whose end folds the pack. Purely visual:
// flying itself is the locomotion component's.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/gameplay/JetPackFire.h"
#include "game/gameplay/JetPackOpenClose.h"

namespace game {

class DemoJetPack : public engine::Component {
public:
    // The flames. Required (logged once, and the switch only keeps its flag, without them).
    engine::Handle<JetPackFireN::JetPackFire> m_JetPackFire;
    // The unfolding pack; may be empty (flames only).
    engine::Handle<JetPackOpenClose> m_JetPack;
    // True after a start, false after a stop.
    bool _isjetpackStart = false;

    // Stops when started, otherwise starts.
    void opencloseBtnEvent();
    void jetPackStart();
    // NOTE: a stop while the pack is still unfolding changes nothing else: the unfolding
    // finishes and lights the flames.
    void jetPackStop();

private:
    JetPackFireN::JetPackFire* Fire();
    bool warned_ = false;
};

}  // namespace game
