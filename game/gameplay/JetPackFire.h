// The jetpack's exhaust flames, animated with tweens: shown and burning weakly (a scale-in and
// an endless shake), burning strongly, and going out (a move up, then hidden, then the pack
// folds). A rig has either one flame — the object this component is on — or a left and a
// right jet (`jetL`, `jetR`; foot jets always use those). Each phase stops the tweens of the
// one before it. The world needs a platform::tween::TweenSystem (logged once when missing:
// the flames then do not move, and a stop never folds the pack).
#pragma once

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "platform/tween/Tween.h"

namespace game {

class JetPackOpenClose;

namespace JetPackFireN {

enum class JetType {
    Jet1 = 0,  // back-pack flames
    Foot = 1,  // foot jets
};

class JetPackFire : public engine::Component {
public:
    static constexpr int state_OFF = 0;
    static constexpr int state_ON = 1;
    static constexpr int state_Weak = 2;
    static constexpr int state_Strong = 3;

    // Set when the weak flame has been started.
    bool openAnimationDone = false;
    // Set when the stop has been started. A fresh flame counts as stopped, so a rig without a
    // pack lights at its first start.
    bool closeAnimationDone = true;
    // The pack to fold once the flames have gone; may be empty.
    engine::Handle<JetPackOpenClose> m_JetPack;
    // Rest local position of this object, taken when it wakes.
    engine::Vec3 m_JetFirePosition{};
    int state = state_OFF;
    JetType jetType = JetType::Jet1;
    // Left and right flames; with `jetL` set both are animated.
    engine::Handle<engine::GameObject> jetL;
    engine::Handle<engine::GameObject> jetR;
    // Rest local positions of jetL and jetR, taken when this component wakes.
    engine::Vec3 jetLpos{};
    engine::Vec3 jetRpos{};
    bool BothJetAnime = false;
    // The one sequence of the current phase.
    platform::tween::Sequence seq;
    // The flames' sounds (content; not driven here).
    std::vector<engine::Handle<engine::AudioSource>> audioSources;

    // Shows the flames, then burns weakly.
    void AnimeStart();
    // Weak flame: from off, a scale-in with an endless shake; back from strong, a scale-down.
    void AnimeWeekLoop();
    // Strong flame.
    void AnimeStrongLoop();
    // The flames move up and, after 0.4 s, go out (JetFireDissapear).
    void AnimeStop();
    // Hides the flames, stops the sequence and folds the pack.
    void JetFireDissapear();

    void Awake() override;
    void OnDestroy() override;

private:
    // A new sequence for the phase that starts now, after stopping the one before it.
    platform::tween::Sequence NextSequence();
    bool warnedNoTweens_ = false;
};

}  // namespace JetPackFireN

}  // namespace game
