/*
 * Plays a two-second cut scene on a ticked world and checks where its tracks put the actor and the
 * enemies and how often its signals fire. Activating the scene object starts play from zero and
 * deactivating it stops play, so the tests steer the timeline through SetActive and Run.
 */
#include "platform/timeline/Timeline.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"

using engine::GameObject;
using engine::Handle;
using engine::Quat;
using engine::Vec3;
using platform::timeline::Timeline;

namespace {

class TimelineTest : public ::testing::Test {
protected:
    TimelineTest()
        : scene(world.CreateObject("lastCutScene")), actor(world.CreateObject("actor")), enemies(world.CreateObject("enemies")) {
        // Hidden before the timeline is added, so that nothing plays until a test shows the scene.
        scene.SetActive(false);
        timeline = scene.AddComponent<Timeline>();
        timeline->duration = 2.0;
        timeline->transformTracks.push_back(
            {Handle<GameObject>(&actor), {{0, {0, 0, 0}, Quat::Identity()}, {1, {4, 0, 0}, Quat::Euler(0, 90, 0)}}});
        timeline->activationTracks.push_back({Handle<GameObject>(&enemies), 0.5, 1.5});
        timeline->signals.push_back({1.0, [this] { ++signalled; }});
    }
    // The small tolerance keeps rounding in the summed time from adding an extra tick.
    void Run(double seconds, double frame = 0.25) {
        for (double t = 0; t < seconds - 1e-9; t += frame) world.Tick(frame);
    }

    engine::World world;
    GameObject& scene;
    GameObject& actor;
    GameObject& enemies;
    Timeline* timeline = nullptr;
    int signalled = 0;
};

TEST_F(TimelineTest, PlaysWhileShownInRealTimeAndHoldsItsLastFrame) {
    actor.transform().localPosition = {9, 9, 9};
    Run(1);
    EXPECT_EQ(actor.transform().localPosition, (Vec3{9, 9, 9}));  // not shown: not playing

    world.time().timeScale = 0;
    scene.SetActive(true);
    // The first pose is applied on activation itself, before any tick. Time scale 0 must not hold
    // the playback up either.
    EXPECT_EQ(actor.transform().localPosition, (Vec3{0, 0, 0}));
    EXPECT_FALSE(enemies.activeSelf());
    Run(0.5);
    EXPECT_FLOAT_EQ(actor.transform().localPosition.x, 2);
    EXPECT_TRUE(enemies.activeSelf());
    Run(0.5);
    EXPECT_EQ(signalled, 1);
    EXPECT_FLOAT_EQ(actor.transform().localPosition.x, 4);
    EXPECT_NEAR((actor.transform().localRotation * Vec3{0, 0, 1}).x, 1, 1e-5f);
    Run(1);
    EXPECT_FALSE(enemies.activeSelf());
    Run(3);
    EXPECT_DOUBLE_EQ(timeline->time(), 2.0);
    EXPECT_EQ(signalled, 1);
}

TEST_F(TimelineTest, ShowingItAgainPlaysFromTheStartAndSignalsAgain) {
    scene.SetActive(true);
    Run(1.5);
    scene.SetActive(false);
    EXPECT_FALSE(timeline->isPlaying());
    Run(1);
    EXPECT_EQ(signalled, 1);
    scene.SetActive(true);
    EXPECT_DOUBLE_EQ(timeline->time(), 0);
    Run(1);
    EXPECT_EQ(signalled, 2);
}

TEST_F(TimelineTest, ALoopingTimelineSignalsOnceARound) {
    timeline->loop = true;
    scene.SetActive(true);
    Run(7, 0.3);  // three whole rounds and a half
    // 24 ticks of 0.3 reach 7.2 s, crossing the signal at 1, 3, 5 and 7. Each round ends 0.1 s or
    // more past a tick boundary, so the overshoot must carry over: restarting at 0 would leave the
    // fourth round at 0.9 s, short of its signal.
    EXPECT_EQ(signalled, 4);
    EXPECT_LT(timeline->time(), 2.0);
}

}  // namespace

// A cut scene hidden before a catch-up signal's time (skipped) still makes that call, once; a
// plain signal is skipped with it, and a play that ran past both calls nothing more on hiding.
TEST_F(TimelineTest, HiddenEarlyItFiresItsCatchUpSignalsOnly) {
    int caughtUp = 0;
    // The last value, true, marks this as a catch-up signal.
    timeline->signals.push_back({1.5, [&] { ++caughtUp; }, true});
    scene.SetActive(true);
    Run(0.5);
    scene.SetActive(false);
    EXPECT_EQ(caughtUp, 1);
    EXPECT_EQ(signalled, 0);
    Run(2);
    EXPECT_EQ(caughtUp, 1);

    scene.SetActive(true);
    Run(2);
    EXPECT_EQ(caughtUp, 2);
    scene.SetActive(false);
    EXPECT_EQ(caughtUp, 2);
    EXPECT_EQ(signalled, 1);
}
