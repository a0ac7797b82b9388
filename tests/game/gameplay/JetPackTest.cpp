/*
 * Drives a jet pack through unfolding, burning, going out and folding, and checks scales, blend
 * shape weights, positions and states at exact step counts. Control passes along a chain: the
 * switch on the hero starts the pack, the unfolded pack lights the flames, a stop puts the flames
 * out, and the extinguished flames tell the pack to fold. The links are handles that have to be
 * set before the first tick, and a missing one shortens the chain. Flame movement runs on the
 * tween system, so leftover tweens are checked as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "game/gameplay/DemoJetPack.h"
#include "game/gameplay/JetPackFire.h"
#include "game/gameplay/JetPackOpenClose.h"
#include "platform/tween/Tween.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec3;
using JetPackFireN::JetPackFire;
using JetPackFireN::JetType;

// The pack gains a fixed amount per step, so counts matter: 17 steps are 0.34 s, a full unfold.
constexpr double kStep = 0.02;  // one frame of one physics step

// A hero rig: the pack mesh (folded, scale 0) and the flames under the hero. A single flame
// is the fire component's own object, hidden; two jets hang under it, hidden.
struct Rig {
    // The world owns everything these pointers refer to. Parts that Build was not asked for stay
    // null, and all of them dangle once the hero is destroyed.
    GameObject* hero = nullptr;
    GameObject* pack = nullptr;
    GameObject* flame = nullptr;
    GameObject* jetL = nullptr;
    GameObject* jetR = nullptr;
    DemoJetPack* demo = nullptr;
    JetPackOpenClose* openClose = nullptr;
    JetPackFire* fire = nullptr;
    engine::SkinnedMeshRenderer* skin = nullptr;
};

// Rest places in local coordinates, the jets' relative to the flame object. They differ from the
// origin, so an animation that moved a flame to zero would be noticed.
const Vec3 kFlameRest{0, -0.5f, -0.3f};
const Vec3 kLeftRest{-0.2f, -0.4f, 0};
const Vec3 kRightRest{0.2f, -0.4f, 0};

class JetPackTest : public ::testing::Test {
protected:
    // The tween system is added before any rig exists, so flames find it when they first animate.
    JetPackTest() : tweens(world.AddSystem<platform::tween::TweenSystem>()) {}

    // Makes one rig of the requested shape and returns it started but idle. The arguments cover
    // the single flame against two jets, and flames with or without a pack to wait for.
    Rig Build(JetType type, bool withPack, bool twoJets) {
        Rig r;
        // Components, handles and hidden objects are set up inside one batch, ahead of the tick
        // that runs the start steps, so those steps see a finished rig.
        world.BeginBatch();
        r.hero = &world.CreateObject("hero");
        r.demo = r.hero->AddComponent<DemoJetPack>();
        r.flame = &world.CreateObject("flame", &r.hero->transform());
        r.flame->transform().localPosition = kFlameRest;
        r.fire = r.flame->AddComponent<JetPackFire>();
        r.fire->jetType = type;
        r.demo->m_JetPackFire = engine::Handle<JetPackFire>(r.fire);
        if (twoJets) {
            r.jetL = &world.CreateObject("jetL", &r.flame->transform());
            r.jetR = &world.CreateObject("jetR", &r.flame->transform());
            r.jetL->transform().localPosition = kLeftRest;
            r.jetR->transform().localPosition = kRightRest;
            // With two jets the holder stays active and only the jets are hidden; an inactive
            // parent would keep them from showing.
            r.jetL->SetActive(false);
            r.jetR->SetActive(false);
            r.fire->jetL = engine::Handle<GameObject>(r.jetL);
            r.fire->jetR = engine::Handle<GameObject>(r.jetR);
        } else {
            r.flame->SetActive(false);
        }
        if (withPack) {
            r.pack = &world.CreateObject("pack", &r.hero->transform());
            r.pack->transform().localScale = {0, 0, 0};
            r.skin = r.pack->AddComponent<engine::SkinnedMeshRenderer>();
            // The unfold writes to blend shape 0, so the bare renderer needs at least one.
            r.skin->SetBlendShapeCount(1);
            r.openClose = r.pack->AddComponent<JetPackOpenClose>();
            // The pack and the fire refer to each other: the pack lights the flames when unfolded,
            // and the fire folds the pack when they are out. Without a pack the switch reaches the
            // fire directly.
            r.openClose->m_JetPackFire = engine::Handle<JetPackFire>(r.fire);
            r.demo->m_JetPack = engine::Handle<JetPackOpenClose>(r.openClose);
            r.fire->m_JetPack = engine::Handle<JetPackOpenClose>(r.openClose);
        }
        world.EndBatch();
        world.Tick(0);  // Start steps, no physics step
        return r;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kStep);
    }
    // Steps until `done` holds; false when it does not within `limit` steps.
    template <class F>
    bool StepUntil(F done, int limit) {
        // Tests the condition before each tick, so a condition that already holds costs no step.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            world.Tick(kStep);
        }
        // Looks once more after the last tick, so a condition met on step number limit still
        // counts.
        return done();
    }

    engine::World world;
    platform::tween::TweenSystem& tweens;
};

// ---------------------------------------------------------------- the pack

TEST_F(JetPackTest, AnUnfoldFromScaleZeroTakesFourStepsAndTheWeightPassesOneHundredAfterAbout034Seconds) {
    Rig r = Build(JetType::Jet1, true, false);
    r.demo->opencloseBtnEvent();
    EXPECT_TRUE(r.demo->_isjetpackStart);
    EXPECT_TRUE(r.openClose->Open);
    // A quarter is added per step, and the fifth entry shows that the scale stops at one.
    for (float expected : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}) {
        Steps(1);
        EXPECT_EQ(r.pack->transform().localScale, (Vec3{expected, expected, expected}));
    }
    Steps(11);  // 16 steps, 0.32 s
    // The weight grows by 6 per step from the first step on, alongside the scale: 16 * 6 = 96.
    EXPECT_NEAR(r.skin->GetBlendShapeWeight(0), 96, 1e-3);
    EXPECT_TRUE(r.openClose->Open);
    EXPECT_FALSE(r.flame->activeSelf()) << "the flames wait for the pack";
    // Step 17 would give 102. The value is held at 100, and the same step clears Open, disables
    // the pack and lights the flame.
    Steps(1);  // 0.34 s
    EXPECT_FALSE(r.openClose->Open);
    EXPECT_FLOAT_EQ(r.openClose->value, 100);
    EXPECT_FLOAT_EQ(r.skin->GetBlendShapeWeight(0), 100);
    EXPECT_FALSE(r.openClose->enabled()) << "the pack rests once unfolded";
    EXPECT_TRUE(r.flame->activeSelf());
    EXPECT_EQ(r.fire->state, JetPackFire::state_Weak);
    EXPECT_TRUE(r.fire->openAnimationDone);
    // More steps must not carry the weight past its end.
    Steps(10);
    EXPECT_FLOAT_EQ(r.skin->GetBlendShapeWeight(0), 100);
}

TEST_F(JetPackTest, APackAlreadyAtFullScaleIsSnappedToOneAndOnlyTheWeightAnimates) {
    Rig r = Build(JetType::Jet1, true, false);
    // The starts include uneven scales; {1.5, 0.5, 1} has one axis below one and still counts as
    // unfolded. Rounds two and three begin with a pack that the round before left disabled at
    // weight 100.
    for (Vec3 start : {Vec3{1, 1, 1}, Vec3{1, 2, 3}, Vec3{1.5f, 0.5f, 1}}) {
        r.pack->transform().localScale = start;
        // Called directly, without the switch. It has to enable the pack again and reset the
        // value, or the later rounds would not animate.
        r.openClose->OpenStart();
        EXPECT_TRUE(r.openClose->enabled());
        EXPECT_FLOAT_EQ(r.openClose->value, 0);
        Steps(1);
        EXPECT_EQ(r.pack->transform().localScale, (Vec3{1, 1, 1}));
        EXPECT_NEAR(r.skin->GetBlendShapeWeight(0), 6, 1e-4);
        // One step above plus 16 here make the same 17 as an unfold from zero, so skipping the
        // growth does not shorten the animation.
        Steps(16);
        EXPECT_EQ(r.pack->transform().localScale, (Vec3{1, 1, 1}));
        EXPECT_FALSE(r.openClose->Open);
    }
}

// An idle pack is enabled yet leaves its scale and weight alone, because neither Open nor Close is
// set. Being disabled is the state after a finished unfold or fold.
TEST_F(JetPackTest, AnIdlePackDoesNothing) {
    Rig r = Build(JetType::Jet1, true, false);
    Steps(20);
    EXPECT_EQ(r.pack->transform().localScale, (Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(r.skin->GetBlendShapeWeight(0), 0);
    EXPECT_TRUE(r.openClose->enabled());
}

TEST_F(JetPackTest, TwoTogglesBeforeTheUnfoldCompletesLeaveItUnfoldingAndTheFlamesStartingAndTheNextStartsAgain) {
    Rig r = Build(JetType::Jet1, true, false);
    r.demo->opencloseBtnEvent();
    Steps(3);
    // The second press comes after 0.06 s and only flips the switch's flag. The unfold runs on and
    // still lights the flames, so from here the flag is false while the flames burn.
    r.demo->opencloseBtnEvent();
    EXPECT_FALSE(r.demo->_isjetpackStart);
    EXPECT_TRUE(r.openClose->Open) << "a stop during the unfold changes nothing else";
    EXPECT_FALSE(r.openClose->Close);
    // 3 + 14 = 17, so the second press neither delayed nor restarted the unfold.
    Steps(14);
    EXPECT_FALSE(r.openClose->Open);
    EXPECT_TRUE(r.flame->activeSelf()) << "the flames start once unfolded";
    EXPECT_EQ(r.fire->state, JetPackFire::state_Weak);
    EXPECT_FALSE(r.demo->_isjetpackStart);

    // As the flag is false, this press counts as a start, not a stop. The unfold begins again from
    // value zero, and the flames' done mark is cleared until the pack has opened.
    r.demo->opencloseBtnEvent();
    EXPECT_TRUE(r.demo->_isjetpackStart);
    EXPECT_TRUE(r.openClose->Open);
    EXPECT_FLOAT_EQ(r.openClose->value, 0);
    EXPECT_FALSE(r.fire->openAnimationDone);
    Steps(17);
    EXPECT_TRUE(r.fire->openAnimationDone);
}

// ---------------------------------------------------------------- a full cycle

TEST_F(JetPackTest, ASingleFlameBurnsWeaklyThenGoesOutAfterAboutPointFourSecondsAndThePackFolds) {
    Rig r = Build(JetType::Jet1, true, false);
    r.demo->opencloseBtnEvent();
    Steps(17);
    ASSERT_TRUE(r.flame->activeSelf());
    // 0.3 s, longer than the 0.2 s in which a Jet1 flame reaches its weak size.
    Steps(15);
    const Vec3 scale = r.flame->transform().localScale;
    EXPECT_FLOAT_EQ(scale.x, 1);
    EXPECT_NEAR(scale.y, 0.8f, 1e-4);
    EXPECT_NEAR(scale.z, 0.8f, 1e-4);
    std::vector<float> ys;
    // Each sample has to stay within 0.03 of rest, with a little room for rounding, while the
    // spread afterwards has to exceed 0.01. Together they rule out both a drifting flame and a
    // still one.
    for (int i = 0; i < 20; ++i) {
        Steps(1);
        ys.push_back(r.flame->transform().localPosition.y);
        EXPECT_NEAR(r.flame->transform().localPosition.y, kFlameRest.y, 0.03f + 1e-5) << "the shake stays small";
        EXPECT_FLOAT_EQ(r.flame->transform().localPosition.x, kFlameRest.x);
    }
    EXPECT_GT(*std::max_element(ys.begin(), ys.end()) - *std::min_element(ys.begin(), ys.end()), 0.01f)
        << "the flame shakes";

    r.demo->opencloseBtnEvent();
    EXPECT_FALSE(r.demo->_isjetpackStart);
    EXPECT_TRUE(r.fire->closeAnimationDone);
    // Just before the end the flame has to be visible still, and already more than half-way up its
    // rise of 0.1.
    Steps(19);  // 0.36 s of the 0.4 s move
    EXPECT_TRUE(r.flame->activeSelf());
    EXPECT_GT(r.flame->transform().localPosition.y, kFlameRest.y + 0.05f) << "the flame rises as it goes out";
    // A small window instead of one exact step, as the end of the tween can fall a step to either
    // side.
    EXPECT_TRUE(StepUntil([&] { return !r.flame->activeSelf(); }, 3)) << "gone 0.4 s after the stop";
    EXPECT_EQ(r.fire->state, JetPackFire::state_OFF);
    EXPECT_NEAR(r.flame->transform().localPosition.y, kFlameRest.y + 0.1f, 1e-5);
    // The shake repeats, so if going out did not end it, it would still be counted here and would
    // go on moving a hidden flame.
    EXPECT_EQ(tweens.activeCount(), 0) << "the shake ended with the phase before";

    // The pack folds: the weight first (already one step in), then the scale a quarter a step.
    EXPECT_TRUE(r.openClose->Close);
    // 100 - 6: the pack takes its first folding step in the same tick in which the flame
    // disappears.
    EXPECT_NEAR(r.skin->GetBlendShapeWeight(0), 94, 1e-3);
    // 94 - 15 * 6 = 4. The scale is untouched until the weight has run out.
    Steps(15);
    EXPECT_NEAR(r.skin->GetBlendShapeWeight(0), 4, 1e-3);
    EXPECT_EQ(r.pack->transform().localScale, (Vec3{1, 1, 1}));
    // The first of these steps uses up the last 4 of the weight and also takes the first quarter
    // off the scale.
    for (float expected : {0.75f, 0.5f, 0.25f, 0.0f}) {
        Steps(1);
        EXPECT_EQ(r.pack->transform().localScale, (Vec3{expected, expected, expected}));
        EXPECT_TRUE(r.openClose->enabled());
    }
    // The scale is at zero already; this extra step notices it, clears Close and disables the
    // pack.
    Steps(1);
    EXPECT_FALSE(r.openClose->Close);
    EXPECT_FALSE(r.openClose->enabled());
    EXPECT_FLOAT_EQ(r.openClose->value, 0);
    EXPECT_EQ(r.pack->transform().localScale, (Vec3{0, 0, 0}));
    // The flame rests 0.1 above its normal place, where going out left it. Nothing may move it
    // while it is off.
    const Vec3 restingAt = r.flame->transform().localPosition;
    Steps(10);
    EXPECT_EQ(r.flame->transform().localPosition, restingAt);
}

// Starts and stops through the switch's separate methods instead of the toggle, and follows both
// jets to the end of the cycle.
TEST_F(JetPackTest, StoppingFootJetsWhoseWeakLoopRunsHidesBothJetsPointFourSecondsLaterThenFoldsThePack) {
    Rig r = Build(JetType::Foot, true, true);
    r.demo->jetPackStart();
    Steps(17);
    ASSERT_TRUE(r.jetL->activeSelf());
    ASSERT_TRUE(r.jetR->activeSelf());
    EXPECT_TRUE(r.fire->BothJetAnime);
    // 0.8 s, since foot jets take 0.6 s to reach their weak size.
    Steps(40);
    for (GameObject* jet : {r.jetL, r.jetR}) {
        EXPECT_NEAR(jet->transform().localScale.y, 1.2f, 1e-4);
        EXPECT_NEAR(jet->transform().localScale.z, 1.2f, 1e-4);
    }

    r.demo->jetPackStop();
    Steps(19);
    EXPECT_TRUE(r.jetL->activeSelf());
    EXPECT_TRUE(r.jetR->activeSelf());
    // Both jets have to be hidden together within the window, as the pack folds only after that.
    EXPECT_TRUE(StepUntil([&] { return !r.jetL->activeSelf() && !r.jetR->activeSelf(); }, 3));
    EXPECT_TRUE(r.flame->activeSelf()) << "foot jets hide the jets, not their holder";
    EXPECT_NEAR(r.jetL->transform().localPosition.y, kLeftRest.y + 0.1f, 1e-5);
    EXPECT_NEAR(r.jetR->transform().localPosition.y, kRightRest.y + 0.1f, 1e-5);
    EXPECT_EQ(r.fire->state, JetPackFire::state_OFF);
    EXPECT_TRUE(r.openClose->Close);
    // Folding needs 15 steps for the weight, 4 for the scale and 1 to finish, so 21 leaves one to
    // spare.
    EXPECT_TRUE(StepUntil([&] { return !r.openClose->enabled(); }, 21));
    EXPECT_EQ(r.pack->transform().localScale, (Vec3{0, 0, 0}));
}

// With no pack to wait for, the press itself lights the flame before any step is taken. The second
// round shows that a burnt-out flame can start again.
TEST_F(JetPackTest, FlamesWithoutAPackLightAtOnceAndAgainAfterAStop) {
    Rig r = Build(JetType::Jet1, false, false);
    for (int round = 0; round < 2; ++round) {
        r.demo->opencloseBtnEvent();
        EXPECT_TRUE(r.flame->activeSelf()) << "round " << round;
        EXPECT_EQ(r.fire->state, JetPackFire::state_Weak);
        Steps(5);
        r.demo->opencloseBtnEvent();
        EXPECT_TRUE(StepUntil([&] { return !r.flame->activeSelf(); }, 25)) << "round " << round;
        EXPECT_EQ(r.fire->state, JetPackFire::state_OFF);
    }
}

// ---------------------------------------------------------------- the flame phases

TEST_F(JetPackTest, TheWeakFlameScalesByRigAndByWhereItComesFrom) {
    // One row is one way into the weak phase: the rig, the state it comes from, the scale on y and
    // z it should reach, and how long that takes.
    struct Case {
        const char* name;
        JetType type;
        bool twoJets;
        int fromState;
        float y, z, seconds;
        bool shakes;  // from off: moved to rest and shaken
    };
    // A flame coming from off or on is brought to rest and shakes. From weak or strong only its
    // scale changes, with z ending a little apart from y. The last row expects a type without
    // sizes of its own to stay at scale one and not move.
    const Case cases[] = {
        {"Jet1 single from off", JetType::Jet1, false, 0, 0.8f, 0.8f, 0.2f, true},
        {"Jet1 both from on", JetType::Jet1, true, 1, 0.8f, 0.8f, 0.2f, true},
        {"Foot from off", JetType::Foot, true, 0, 1.2f, 1.2f, 0.6f, true},
        {"Jet1 single from strong", JetType::Jet1, false, 3, 0.8f, 0.99f, 0.2f, false},
        {"Jet1 both from weak", JetType::Jet1, true, 2, 0.8f, 0.99f, 0.2f, false},
        {"Foot from strong", JetType::Foot, true, 3, 2.8f, 2.99f, 2.2f, false},
        {"another jet type", static_cast<JetType>(2), true, 0, 1, 1, 0.2f, false},
    };
    // Half a unit is far more than the largest shake of 0.06, so a flame that moved to rest cannot
    // be mistaken for one that stayed.
    const Vec3 kOff{0, 0.5f, 0};
    for (const Case& c : cases) {
        Rig r = Build(c.type, false, c.twoJets);
        // These rigs skip the normal start, which would otherwise show the flames.
        r.flame->SetActive(true);
        std::vector<GameObject*> targets;
        std::vector<Vec3> rests;
        if (c.twoJets) {
            targets = {r.jetL, r.jetR};
            rests = {kLeftRest, kRightRest};
        } else {
            targets = {r.flame};
            rests = {kFlameRest};
        }
        for (size_t i = 0; i < targets.size(); ++i) {
            targets[i]->SetActive(true);
            targets[i]->transform().localPosition = rests[i] + kOff;
        }
        // Writing the state directly enters the phase from any predecessor without playing that
        // one first.
        r.fire->state = c.fromState;
        r.fire->AnimeWeekLoop();
        EXPECT_EQ(r.fire->state, JetPackFire::state_Weak) << c.name;
        EXPECT_TRUE(r.fire->openAnimationDone) << c.name;
        // Rounds up and adds three steps of margin. For 0.2f, which is slightly above 0.2, the
        // division gives just over 10, so 11 + 3 = 14 steps run.
        Steps(static_cast<int>(std::ceil(c.seconds / kStep)) + 3);
        for (size_t i = 0; i < targets.size(); ++i) {
            const auto& t = targets[i]->transform();
            EXPECT_FLOAT_EQ(t.localScale.x, 1) << c.name;
            EXPECT_NEAR(t.localScale.y, c.y, 1e-4) << c.name;
            EXPECT_NEAR(t.localScale.z, c.z, 1e-4) << c.name;
            if (c.shakes) {
                EXPECT_NEAR(Vec3::Distance(t.localPosition, rests[i]), 0, c.type == JetType::Foot ? 0.06f : 0.03f)
                    << c.name;
            } else {
                // Exact equality is right here, because the position is expected not to be written
                // at all.
                EXPECT_EQ(t.localPosition, rests[i] + kOff) << c.name << ": no move, no shake";
            }
        }
        // Removes the rig with its children before the next row, so its repeating shake does not
        // run on beside the new one.
        world.Destroy(*r.hero);
        world.Tick(0);
    }
}

TEST_F(JetPackTest, TheStrongFlameScalesUniformlyAndSnapsToRest) {
    struct Case {
        const char* name;
        JetType type;
        bool twoJets;
        float scale, seconds;
    };
    const Case cases[] = {
        {"Jet1 single", JetType::Jet1, false, 1.0f, 0.2f},
        {"Jet1 both", JetType::Jet1, true, 1.0f, 0.2f},
        {"Foot", JetType::Foot, true, 4.3f, 2.0f},
    };
    for (const Case& c : cases) {
        Rig r = Build(c.type, false, c.twoJets);
        // Without a pack this lights the flames at once, and the 20 steps that follow leave a
        // running shake for the strong phase to stop.
        r.demo->jetPackStart();
        Steps(20);
        std::vector<GameObject*> targets = c.twoJets ? std::vector<GameObject*>{r.jetL, r.jetR}
                                                     : std::vector<GameObject*>{r.flame};
        // Pushes each flame a whole unit away, so being at rest afterwards has to come from the
        // strong phase.
        for (GameObject* t : targets) t->transform().localPosition += {0, 1, 0};
        r.fire->AnimeStrongLoop();
        EXPECT_EQ(r.fire->state, JetPackFire::state_Strong) << c.name;
        Steps(static_cast<int>(std::ceil(c.seconds / kStep)) + 3);
        const std::vector<Vec3> rests = c.twoJets ? std::vector<Vec3>{kLeftRest, kRightRest} : std::vector<Vec3>{kFlameRest};
        for (size_t i = 0; i < targets.size(); ++i) {
            const Vec3 s = targets[i]->transform().localScale;
            EXPECT_NEAR(s.x, c.scale, 1e-4) << c.name;
            EXPECT_NEAR(s.y, c.scale, 1e-4) << c.name;
            EXPECT_NEAR(s.z, c.scale, 1e-4) << c.name;
            // The limit is thousands of times smaller than the shake, so a shake still running
            // would almost surely show.
            EXPECT_LT(Vec3::Distance(targets[i]->transform().localPosition, rests[i]), 1e-5f)
                << c.name << ": moved to rest, the shake stopped";
        }
        world.Destroy(*r.hero);
        world.Tick(0);
    }
}

TEST_F(JetPackTest, ARigDestroyedWhileItsFlamesGoOutEndsQuietly) {
    Rig r = Build(JetType::Foot, true, true);
    r.demo->jetPackStart();
    Steps(20);
    r.demo->jetPackStop();
    // 0.1 s into the 0.4 s move, so the tweens and the pending hide and fold steps still refer to
    // the rig when it is destroyed.
    Steps(5);
    world.Destroy(*r.hero);
    // 0.8 s, well past the moment when the move would have ended and its follow-up would have run.
    Steps(40);
    EXPECT_EQ(tweens.activeCount(), 0);
    EXPECT_TRUE(world.FindAllByName("hero", true).empty());
}

TEST_F(JetPackTest, ARigMissingItsPartsIsLoggedOnceAndTheRestStillWorks) {
    engine::ScopedLogCapture log;
    // Wired by hand, as Build makes complete rigs. Three parts are left out: the second jet, the
    // skinned mesh and the switch's handle to the fire.
    world.BeginBatch();
    auto& hero = world.CreateObject("hero");
    auto* demo = hero.AddComponent<DemoJetPack>();
    auto& feet = world.CreateObject("feet", &hero.transform());
    auto* fire = feet.AddComponent<JetPackFire>();
    fire->jetType = JetType::Foot;
    auto& left = world.CreateObject("jetL", &feet.transform());
    fire->jetL = engine::Handle<GameObject>(&left);  // no jetR
    auto& pack = world.CreateObject("pack", &hero.transform());
    pack.transform().localScale = {0, 0, 0};
    auto* openClose = pack.AddComponent<JetPackOpenClose>();  // no skinned mesh
    openClose->m_JetPackFire = engine::Handle<JetPackFire>(fire);
    fire->m_JetPack = engine::Handle<JetPackOpenClose>(openClose);
    world.EndBatch();
    world.Tick(0);
    EXPECT_EQ(log.Count("JetPackFire: hero/feet animates two jets but lacks jetR"), 1);
    EXPECT_EQ(log.Count("JetPackOpenClose: hero/pack has no SkinnedMeshRenderer"), 1);

    // Two presses bring one message. The flag ends where it began, since neither press has
    // anything to act on.
    demo->opencloseBtnEvent();
    demo->opencloseBtnEvent();
    EXPECT_EQ(log.Count("DemoJetPack: hero has no m_JetPackFire"), 1);
    EXPECT_FALSE(demo->_isjetpackStart) << "the switch keeps its flag";

    // Goes past the switch, which cannot reach the fire here. The pack still counts its 17 steps
    // without a mesh, and so it lights the flames.
    openClose->OpenStart();
    Steps(17);
    EXPECT_EQ(pack.transform().localScale, (Vec3{1, 1, 1})) << "the scale moves without a mesh";
    EXPECT_EQ(fire->state, JetPackFire::state_Weak);
    EXPECT_TRUE(left.activeSelf());
    // One present jet is enough to finish going out, and the fire then still tells the pack to
    // fold.
    fire->AnimeStop();
    EXPECT_TRUE(StepUntil([&] { return !left.activeSelf(); }, 25));
    EXPECT_TRUE(openClose->Close);
}

// A plain test with its own world, because the fixture adds a tween system to every world it
// makes.
TEST(JetPackWithoutTweensTest, FlamesStillChangeStateAndTheMissingSystemIsLoggedOnce) {
    engine::World world;
    engine::ScopedLogCapture log;
    auto& flame = world.CreateObject("flame");
    auto* fire = flame.AddComponent<JetPackFire>();
    // Each of the three calls changes the state at once and needs tweens, yet only one message may
    // appear. The weak call comes last, hence the expected state, and no tick is required.
    fire->AnimeStart();
    fire->AnimeStrongLoop();
    fire->AnimeWeekLoop();
    EXPECT_EQ(fire->state, JetPackFire::state_Weak);
    EXPECT_EQ(log.Count("JetPackFire: the world has no TweenSystem"), 1);
}

}  // namespace
}  // namespace game
