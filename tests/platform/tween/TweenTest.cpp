/*
 * Runs tweens through the tween system in fixed frames and compares object transforms with values
 * worked out by hand. Sequences are created by the system and handled through small handles, which
 * tests use to append, join, kill and ask whether a sequence is still running. A tween takes its
 * starting value in its first step, so timings here count one frame more than the duration.
 */
#include "platform/tween/Tween.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::GameObject;
using engine::Vec3;
using engine::World;
using namespace platform::tween;

namespace {

// Frames of a quarter second: sums of them are exact in binary floating point.
constexpr double kFrame = 0.25;

class TweenTest : public ::testing::Test {
protected:
    TweenTest() : tweens(world.AddSystem<TweenSystem>()), object(world.CreateObject("flame")) {}

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Tick(kFrame);
    }

    World world;
    TweenSystem& tweens;
    GameObject& object;
};

float OutQuad(float u) { return 1 - (1 - u) * (1 - u); }

TEST_F(TweenTest, MoveStartsAtTheNextFrameEasesOutAndCompletesOnceAtItsTarget) {
    object.transform().localPosition = {0, 0, 0};
    int completed = 0;
    tweens.NewSequence().Append(LocalMove(object, {4, 0, 0}, 1.0f).OnComplete([&] { ++completed; }));

    Frames(1);  // the first step captures the start
    EXPECT_FLOAT_EQ(object.transform().localPosition.x, 0);
    Frames(2);  // 0.5 s in
    EXPECT_FLOAT_EQ(object.transform().localPosition.x, 4 * OutQuad(0.5f));
    Frames(2);
    EXPECT_EQ(object.transform().localPosition, (Vec3{4, 0, 0}));
    EXPECT_EQ(completed, 1);
    // A further second shows that the callback is not repeated, and the ended sequence no longer
    // counts as active.
    Frames(4);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, AppendWaitsForWhatCameBeforeAndJoinStartsWithTheLastAppended) {
    GameObject& other = world.CreateObject("jetR");
    object.transform().localScale = {1, 1, 1};
    other.transform().localScale = {1, 1, 1};
    Sequence seq = tweens.NewSequence();
    seq.Append(ScaleY(object, 3, 0.5f));   // 0 .. 0.5
    seq.Append(ScaleZ(object, 5, 0.5f));   // 0.5 .. 1.0, from the scale left by the first
    seq.Join(Scale(other, 2, 0.5f));       // with the second

    Frames(3);  // start + 0.5 s: the first has ended, the second and the joined one just start
    EXPECT_FLOAT_EQ(object.transform().localScale.y, 3);
    EXPECT_FLOAT_EQ(object.transform().localScale.z, 1);
    EXPECT_EQ(other.transform().localScale, (Vec3{1, 1, 1}));
    Frames(1);  // 0.25 s into the second group
    // The z scale goes from 1 to 5 and is 0.75 of the way there: 1 + 4 * 0.75 = 4. The joined
    // scale from 1 to 2 reaches 1.75.
    EXPECT_FLOAT_EQ(object.transform().localScale.z, 1 + 4 * OutQuad(0.5f));
    EXPECT_FLOAT_EQ(other.transform().localScale.x, 1 + 1 * OutQuad(0.5f));
    Frames(1);
    // Each tween writes only its own axis: x was never touched, and y keeps the 3 from the first
    // tween while z changes.
    EXPECT_EQ(object.transform().localScale, (Vec3{1, 3, 5}));
    EXPECT_EQ(other.transform().localScale, (Vec3{2, 2, 2}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, ZeroDurationSnapsOnItsFirstStep) {
    object.transform().localPosition = {9, 9, 9};
    int completed = 0;
    tweens.NewSequence().Append(LocalMove(object, {1, 2, 3}, 0).OnComplete([&] { ++completed; }));
    // Appending alone moves nothing, even with a duration of zero; the jump comes with the next
    // tick.
    EXPECT_EQ(object.transform().localPosition, (Vec3{9, 9, 9}));
    Frames(1);
    EXPECT_EQ(object.transform().localPosition, (Vec3{1, 2, 3}));
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, TweensRunInGameTimeAndStandStillAtTimeScaleZero) {
    object.transform().localPosition = {0, 0, 0};
    tweens.NewSequence().Append(LocalMove(object, {1, 0, 0}, 1.0f));
    Frames(1);
    world.time().timeScale = 0;
    Frames(8);
    EXPECT_FLOAT_EQ(object.transform().localPosition.x, 0);
    world.time().timeScale = 1;
    // Four frames are exactly the tween's one second, so the end is reached only if the eight
    // stopped frames used up none of it.
    Frames(4);
    EXPECT_FLOAT_EQ(object.transform().localPosition.x, 1);
}

TEST_F(TweenTest, EndlessPunchNeverCompletesStaysWithinItsVectorAndStopsWhereKilled) {
    object.transform().localPosition = {0, 1, 0};
    int completed = 0;
    Sequence seq = tweens.NewSequence();
    seq.Append(PunchPosition(object, {0, 0.5f, 0}, 2.0f, 4, 1).Loops(-1).OnComplete([&] { ++completed; }));
    bool wentUp = false, wentDown = false;
    for (int i = 0; i < 40; ++i) {  // 10 s: five loops
        world.Tick(0.05);
        const float y = object.transform().localPosition.y;
        // The punch swings around the starting height of 1, so the distance is measured from
        // there. The small margin allows for float rounding.
        EXPECT_LE(std::fabs(y - 1), 0.5f + 1e-5f);
        // The flags collect over the frames. The swing has to pass 0.1 on both sides, so mere
        // rounding cannot set them.
        wentUp |= y > 1.1f;
        wentDown |= y < 0.9f;
    }
    EXPECT_TRUE(wentUp);
    EXPECT_TRUE(wentDown);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(seq.IsActive());

    seq.Kill();
    // Killing leaves the object where the last step put it: no return to the start, no jump to an
    // end value and no completion callback.
    const Vec3 at = object.transform().localPosition;
    Frames(4);
    EXPECT_EQ(object.transform().localPosition, at);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(completed, 0);
}

TEST_F(TweenTest, PunchWithoutElasticityNeverSwingsPastItsStartAndEndsThere) {
    object.transform().localPosition = {0, 0, 0};
    tweens.NewSequence().Append(PunchPosition(object, {1, 0, 0}, 1.0f, 6, 0));
    // 25 frames of 0.05 s make 1.25 s, which covers the one-second punch and the step that starts
    // it.
    for (int i = 0; i < 25; ++i) {
        world.Tick(0.05);
        EXPECT_GE(object.transform().localPosition.x, -1e-6f);
    }
    EXPECT_EQ(object.transform().localPosition, (Vec3{0, 0, 0}));
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, ACallbackMayKillItsSequenceAndStartAnother) {
    // The pattern of a flame that vanishes: its move's callback stops the sequence and starts
    // the next animation.
    GameObject& pack = world.CreateObject("pack");
    object.transform().localScale = {1, 1, 1};
    pack.transform().localScale = {1, 1, 1};
    Sequence seq = tweens.NewSequence();
    // Declared outside the callback because the lambda assigns it by reference and the checks
    // below read it afterwards.
    Sequence next;
    seq.Append(LocalMove(object, {0, 0.1f, 0}, 0.5f).OnComplete([&] {
        seq.Kill();
        next = tweens.NewSequence();
        next.Append(Scale(pack, 0, 0.5f));
    }));
    seq.Join(ScaleZ(object, 0.72f, 1.0f));  // killed half-way by the callback

    // One frame to start and two of 0.25 s complete the half-second move, so the callback runs
    // within the third frame, while the system is stepping this very sequence.
    Frames(3);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_TRUE(next.IsActive());
    const float zAtKill = object.transform().localScale.z;
    // Only stopping short of 0.72 is required. The exact value depends on whether the joined tween
    // was stepped before the kill in that frame.
    EXPECT_GT(zAtKill, 0.72f);
    Frames(4);
    EXPECT_FLOAT_EQ(object.transform().localScale.z, zAtKill);
    EXPECT_EQ(pack.transform().localScale, (Vec3{0, 0, 0}));
}

TEST_F(TweenTest, ADestroyedTargetEndsItsTweenWithoutItsCallback) {
    int completed = 0;
    Sequence seq = tweens.NewSequence();
    seq.Append(LocalMove(object, {5, 0, 0}, 1.0f).OnComplete([&] { ++completed; }));
    Frames(2);
    world.Destroy(object);
    // 1.5 s more would have been enough to finish the move, so the missing callback comes from the
    // destroyed target and not from too short a run.
    Frames(6);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, AnEmptyOrEndedHandleIgnoresCalls) {
    Sequence none;
    // Calls on an empty handle can still be chained. With zero durations, anything really queued
    // would have snapped the object within the two frames below.
    none.Append(LocalMove(object, {1, 1, 1}, 0)).Join(Scale(object, 3, 0));
    none.Kill();
    EXPECT_FALSE(none.IsActive());
    Frames(2);
    EXPECT_EQ(object.transform().localPosition, (Vec3{0, 0, 0}));
}

}  // namespace
