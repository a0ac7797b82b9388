/*
 * Drives an Animator inside a real World: a test sets triggers by name, runs a frame with Tick,
 * then checks the current state, the triggers still set and the history. The Animator tests share
 * the fixture's four transitions, and the parameterized cases each run one frame from a chosen
 * state. The Avatar test at the end needs no World.
 */
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "engine/core/World.h"

namespace engine {
namespace {

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        anim = world.CreateObject("hero").AddComponent<Animator>();
        // The middle value is the state a transition leaves, and an empty one matches whatever
        // state is current. Order matters: with Punch and Victory both set in Idle, Punch wins
        // because it is listed earlier.
        anim->transitions = {
            {"Punch", "Idle", "Punch"},
            {"Kick", "Idle", "Kick"},
            {"Victory", "", "Victory"},
            {"Idle", "", "Idle"},
        };
    }
    World world;
    Animator* anim = nullptr;
};

TEST_F(AnimatorTest, EnablingEntersTheEntryStateAndATriggerIsTakenInTheNextUpdate) {
    EXPECT_EQ(anim->currentState(), "Idle");
    anim->SetTrigger("Punch");
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_TRUE(anim->IsTriggerSet("Punch"));
    world.Tick(1.0 / 60);
    EXPECT_EQ(anim->currentState(), "Punch");
    EXPECT_FALSE(anim->IsTriggerSet("Punch")) << "a taken transition uses up its trigger";
    EXPECT_EQ(anim->triggerHistory(), (std::vector<std::string>{"Punch"}));
}

struct TriggerCase {
    const char* name;
    const char* startState;
    std::vector<const char*> triggers;
    const char* stateAfterOneFrame;
    // Triggers expected to survive the frame; the other names the test checks must be clear.
    std::vector<const char*> stillSet;
    // Found by argument-dependent lookup, so GoogleTest prints the case name instead of raw bytes.
    friend void PrintTo(const TriggerCase& c, std::ostream* os) { *os << c.name; }
};

class AnimatorTriggerCases : public AnimatorTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(AnimatorTriggerCases, OneTransitionAFrameFromTheStatesItLeaves) {
    const TriggerCase& c = GetParam();
    anim->Play(c.startState);
    for (const char* t : c.triggers) anim->SetTrigger(t);
    world.Tick(1.0 / 60);
    EXPECT_EQ(anim->currentState(), c.stateAfterOneFrame);
    // A trigger used in a new case must be in this list too, or its flag goes unchecked.
    for (const char* t : {"Punch", "Kick", "Victory", "Idle", "Jump"}) {
        // Wrapping one side in a string_view compares characters; two plain pointers would compare
        // addresses.
        const bool expected = std::find_if(c.stillSet.begin(), c.stillSet.end(),
                                           [&](const char* s) { return std::string_view(s) == t; }) != c.stillSet.end();
        EXPECT_EQ(anim->IsTriggerSet(t), expected) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimatorTriggerCases,
    ::testing::Values(
        TriggerCase{"FromItsOwnState", "Idle", {"Kick"}, "Kick", {}},
        TriggerCase{"NotFromAnotherState", "Victory", {"Punch"}, "Victory", {"Punch"}},
        TriggerCase{"AnyState", "Kick", {"Victory"}, "Victory", {}},
        TriggerCase{"UnknownTriggerStaysSet", "Idle", {"Jump"}, "Idle", {"Jump"}},
        TriggerCase{"FirstListedWinsTheOtherWaits", "Idle", {"Victory", "Punch"}, "Punch", {"Victory"}}),
    [](const auto& info) { return info.param.name; });

TEST_F(AnimatorTest, AWaitingTriggerIsTakenOnceItsStateIsReached) {
    anim->Play("Victory");
    anim->SetTrigger("Punch");
    anim->SetTrigger("Idle");
    world.Tick(1.0 / 60);
    // Punch needs Idle, so in Victory only the Idle trigger can be taken. Punch stays set and
    // fires one frame later.
    EXPECT_EQ(anim->currentState(), "Idle");
    world.Tick(1.0 / 60);
    EXPECT_EQ(anim->currentState(), "Punch");
}

TEST_F(AnimatorTest, ResetTriggerAndReEnablingDropSetTriggers) {
    anim->SetTrigger("Punch");
    anim->ResetTrigger("Punch");
    anim->ResetTrigger("NeverSet");
    world.Tick(1.0 / 60);
    EXPECT_EQ(anim->currentState(), "Idle");

    anim->Play("Kick");
    anim->SetTrigger("Victory");
    anim->SetEnabled(false);
    anim->SetEnabled(true);
    // No frame ran since Play("Kick"), so re-enabling alone brought back the entry state.
    EXPECT_EQ(anim->currentState(), "Idle");
    EXPECT_FALSE(anim->IsTriggerSet("Victory"));
    EXPECT_EQ(anim->triggerHistory(), (std::vector<std::string>{"Punch", "Victory"})) << "the record keeps every call";
}

TEST_F(AnimatorTest, TriggersAreTakenWhileTheGameIsFrozen) {
    world.time().timeScale = 0;
    anim->SetTrigger("Victory");
    world.Tick(1.0 / 60);
    EXPECT_EQ(anim->currentState(), "Victory");
}

TEST(AvatarTest, AnEmptyNameIsNoAvatarAndEqualityComparesTheMapping) {
    Avatar none;
    Avatar a{"HeroA", {{"Hips", "hips_jnt"}, {"Head", "head_jnt"}}};
    Avatar sameName{"HeroA", {{"Hips", "pelvis"}}};
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(a.isValid());
    // The name is the same and only the mapping differs.
    EXPECT_NE(a, sameName);
    // The same pairs in another order still compare equal.
    EXPECT_EQ(a, (Avatar{"HeroA", {{"Head", "head_jnt"}, {"Hips", "hips_jnt"}}}));
}

}  // namespace
}  // namespace engine
