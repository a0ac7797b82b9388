/*
 * Every flame phase is built the same way: NextSequence kills the running sequence and gives a new
 * one, Together makes the phase's tweens start at once, and a lambda adds the tweens for each jet
 * that exists. `state` carries the phase from one call to the next, and AnimeWeekLoop reads it to
 * choose between lighting from off and easing down from strong. AnimeStop only starts the going
 * out; a callback on its upward move runs JetFireDissapear, which hides the flames and hands
 * control to the pack.
 */
#include "game/gameplay/JetPackFire.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/gameplay/JetPackOpenClose.h"

namespace game {

namespace JetPackFireN {

using engine::GameObject;
using engine::Vec3;
using namespace platform::tween;

namespace {

constexpr Vec3 kRise{0, 0.1f, 0};

// Adds the tweens of one phase so that they all start together: the first is appended, the
// others are joined to it.
class Together {
public:
    explicit Together(Sequence& seq) : seq_(seq) {}
    void Add(Tween tween) {
        if (first_) seq_.Append(std::move(tween));
        else seq_.Join(std::move(tween));
        first_ = false;
    }

private:
    Sequence& seq_;
    bool first_ = true;
};

// A jet with its rest position; `object` is null when the rig lacks it.
struct Jet {
    GameObject* object;
    Vec3 rest;
};

}  // namespace

// The rest positions have to be read before a tween moves the flames, because later phases return
// to them. BothJetAnime follows `jetL` alone: a Jet1 rig with only `jetR` set counts as a single
// flame, animates this object and logs nothing.
void JetPackFire::Awake() {
    m_JetFirePosition = transform().localPosition;
    if (GameObject* l = jetL.Get()) jetLpos = l->transform().localPosition;
    if (GameObject* r = jetR.Get()) jetRpos = r->transform().localPosition;
    BothJetAnime = static_cast<bool>(jetL);
    if ((BothJetAnime || jetType != JetType::Jet1) && (!jetL || !jetR))
        engine::Log::Error("JetPackFire: " + gameObject().Path() + " animates two jets but lacks " +
                           (jetL ? "jetR" : jetR ? "jetL" : "jetL and jetR") + "; the missing ones stay still");
}

void JetPackFire::OnDestroy() { seq.Kill(); }

Sequence JetPackFire::NextSequence() {
    seq.Kill();
    // Emptied before the lookup, so that without a TweenSystem the caller gets a default Sequence
    // and not the one just killed.
    seq = Sequence();
    if (auto* tweens = world().GetSystem<TweenSystem>()) seq = tweens->NewSequence();
    else if (!warnedNoTweens_) {
        engine::Log::Error("JetPackFire: the world has no TweenSystem; the flames of " + gameObject().Path() +
                           " do not move");
        warnedNoTweens_ = true;
    }
    return seq;
}

void JetPackFire::AnimeStart() {
    gameObject().SetActive(true);
    if (BothJetAnime) {
        if (GameObject* l = jetL.Get()) l->SetActive(true);
        if (GameObject* r = jetR.Get()) r->SetActive(true);
    }
    AnimeWeekLoop();
}

void JetPackFire::AnimeWeekLoop() {
    Sequence s = NextSequence();
    Together phase(s);
    const Jet jets[] = {{jetL.Get(), jetLpos}, {jetR.Get(), jetRpos}};
    const Jet single{&gameObject(), m_JetFirePosition};
    const bool bothJet1 = jetType == JetType::Jet1 && BothJetAnime;
    const bool singleJet1 = jetType == JetType::Jet1 && !BothJetAnime;
    auto fromOff = [&](const Jet& jet, float scale, float seconds, float punch) {
        if (!jet.object) return;
        // AnimeStop leaves the flame raised by kRise, so a move of zero length puts it back at
        // rest.
        phase.Add(LocalMove(*jet.object, jet.rest, 0));
        phase.Add(ScaleY(*jet.object, scale, seconds));
        phase.Add(ScaleZ(*jet.object, scale, seconds));
        // The loop count of -1 repeats the punch without end; it stops when the next phase,
        // JetFireDissapear or OnDestroy kills the sequence.
        phase.Add(PunchPosition(*jet.object, {0, punch, 0}, 100, 10, 1).Loops(-1));
    };
    auto fromStrong = [&](const Jet& jet, float y, float z, float seconds) {
        if (!jet.object) return;
        phase.Add(ScaleY(*jet.object, y, seconds));
        phase.Add(ScaleZ(*jet.object, z, seconds));
    };
    // Values 0 and 1 light the flame afresh, while 2 and 3 only rescale it. The choice needs the
    // previous phase, so `state` becomes weak after it and not before.
    if (state <= state_ON) {
        if (bothJet1)
            for (const Jet& jet : jets) fromOff(jet, 0.8f, 0.2f, 0.03f);
        else if (singleJet1)
            fromOff(single, 0.8f, 0.2f, 0.03f);
        else if (jetType == JetType::Foot)
            for (const Jet& jet : jets) fromOff(jet, 1.2f, 0.6f, 0.06f);
    } else {
        if (bothJet1)
            for (const Jet& jet : jets) fromStrong(jet, 0.8f, 0.99f, 0.2f);
        else if (singleJet1)
            fromStrong(single, 0.8f, 0.99f, 0.2f);
        else if (jetType == JetType::Foot)
            for (const Jet& jet : jets) fromStrong(jet, 2.8f, 2.99f, 2.2f);
    }
    state = state_Weak;
    openAnimationDone = true;
}

void JetPackFire::AnimeStrongLoop() {
    Sequence s = NextSequence();
    Together phase(s);
    state = state_Strong;
    auto strong = [&](const Jet& jet, float scale, float seconds) {
        if (!jet.object) return;
        phase.Add(Scale(*jet.object, scale, seconds));
        // The shake can be killed at any offset, so the flame is set back to its rest position
        // here.
        phase.Add(LocalMove(*jet.object, jet.rest, 0));
    };
    const Jet jets[] = {{jetL.Get(), jetLpos}, {jetR.Get(), jetRpos}};
    if (jetType == JetType::Jet1) {
        if (BothJetAnime)
            for (const Jet& jet : jets) strong(jet, 1.0f, 0.2f);
        else
            strong({&gameObject(), m_JetFirePosition}, 1.0f, 0.2f);
    } else {
        for (const Jet& jet : jets) strong(jet, 4.3f, 2.0f);
    }
}

void JetPackFire::AnimeStop() {
    Sequence s = NextSequence();
    Together phase(s);
    auto goOut = [&](const Jet& jet, float z, float zSeconds) {
        if (!jet.object) return;
        // The callback holds a handle instead of `this`, so nothing is called if the component is
        // gone when the move ends.
        phase.Add(LocalMove(*jet.object, jet.rest + kRise, 0.4f).OnComplete([self = engine::Handle<JetPackFire>(this)] {
            if (JetPackFire* fire = self.Get()) fire->JetFireDissapear();
        }));
        phase.Add(ScaleZ(*jet.object, z, zSeconds));
    };
    const Jet jets[] = {{jetL.Get(), jetLpos}, {jetR.Get(), jetRpos}};
    if (jetType == JetType::Jet1) {
        if (BothJetAnime)
            for (const Jet& jet : jets) goOut(jet, 0.72f, 0.2f);
        else
            goOut({&gameObject(), m_JetFirePosition}, 0.72f, 0.2f);
    } else {
        // This 1.0 s scale is longer than the 0.4 s move, so JetFireDissapear cuts it short when
        // it kills the sequence.
        for (const Jet& jet : jets) goOut(jet, 1.2f, 1.0f);
    }
    closeAnimationDone = true;
}

void JetPackFire::JetFireDissapear() {
    if (jetType != JetType::Jet1 || BothJetAnime) {
        if (GameObject* l = jetL.Get()) l->SetActive(false);
        if (GameObject* r = jetR.Get()) r->SetActive(false);
    } else {
        gameObject().SetActive(false);
    }
    // Back to off, so that the next AnimeWeekLoop takes the lighting branch with its reset to rest
    // and its shake.
    state = state_OFF;
    seq.Kill();
    if (JetPackOpenClose* pack = m_JetPack.Get()) pack->CloseStart();
}

}  // namespace JetPackFireN

}  // namespace game
