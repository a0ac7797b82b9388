// The menu hero's poses, the close button's grow-in and the new-game corner icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "game/boot/CrossButtonAnimationScript.h"
#include "game/boot/NewGamesIconScript.h"
#include "game/boot/SuperheroMenu.h"
#include "tests/game/menus/FrameClock.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec3;
using engine::World;

// Runs the menu components in a small World and pins the frame, physics step or second at which
// they act. MenuHero, Popup and CornerIcon build their objects between BeginBatch and EndBatch, so
// that fields and links are set before the components wake. A test then launches the world, often
// with Tick(0), which uses up no time, and steps on by kFrame, kStep or a FrameClock. Results are
// read from the trigger history, the scale, the active flags and the captured log. A log capture
// is declared ahead of its World, so that it counts messages from the building on.
constexpr double kFrame = 1.0 / 60;

// ---------------------------------------------------------------- SuperheroMenu

// A hero with an animator whose four triggers each lead to a state of that name.
struct MenuHero {
    // The delay has to be set before the batch ends, because the component takes it on waking and
    // ignores later changes.
    explicit MenuHero(World& world, float delay = 3) {
        world.BeginBatch();
        GameObject& object = world.CreateObject("SuperHero");
        animator = object.AddComponent<engine::Animator>();
        // Each state bears its trigger's name, so currentState() can be compared directly with the
        // last entry of the trigger history.
        for (std::string_view trigger : SuperheroMenu::kPoseTriggers)
            animator->transitions.push_back({std::string(trigger), "", std::string(trigger)});
        hero = object.AddComponent<SuperheroMenu>();
        hero->animationDelay = delay;
        world.EndBatch();
    }
    engine::Animator* animator;
    SuperheroMenu* hero;
};

// The frame numbers (since launch) at which a trigger was fired, over `frames` frames.
std::vector<long long> PoseFrames(World& world, const engine::Animator& animator, int frames) {
    // Frames are numbered from 1 at each call, and triggers already in the history are skipped. A
    // pose at frame 361 after launch is therefore reported as 161 by a call that begins after
    // frame 200.
    std::vector<long long> out;
    std::size_t seen = animator.triggerHistory().size();
    for (int i = 1; i <= frames; ++i) {
        world.Tick(kFrame);
        for (; seen < animator.triggerHistory().size(); ++seen) out.push_back(i);
    }
    return out;
}

TEST(SuperheroMenu, PosesComeEveryDelayPlusOneFrame) {
    struct Case {
        float delay;
        std::vector<long long> frames;  // at 60 frames a second
    };
    // The first pose comes after delay × 60 frames, the later ones a frame more apart: 3 s gives
    // 180, then 180 + 181 = 361. For 0.5 s it is 30, then every 31 frames up to 30 + 22 × 31 =
    // 712; the next, 743, lies beyond the 723 frames run.
    const Case cases[] = {
        {3, {180, 361, 542, 723}},
        {0.5f, {30, 61, 92, 123, 154, 185, 216, 247, 278, 309, 340, 371, 402, 433, 464, 495, 526, 557, 588, 619, 650, 681, 712}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        World world;
        MenuHero menu(world, c.delay);
        world.Tick(0);
        EXPECT_TRUE(menu.hero->isActive);
        EXPECT_EQ(PoseFrames(world, *menu.animator, 723), c.frames);
    }
}

TEST(SuperheroMenu, DrawsEveryTriggerUniformlyAndRepeatsOccur) {
    World world;
    // A fixed seed makes the draws the same on each run, so the shares below cannot pass once and
    // fail the next time.
    world.random().Seed(7);
    // A pause of 0.05 s is 3 frames, and one more makes a pose every 4. The 14400 frames run below
    // thus give about 3600 poses, enough for the shares to settle well within 0.04 of a quarter.
    MenuHero menu(world, 0.05f);
    world.Tick(0);
    PoseFrames(world, *menu.animator, 4 * 60 * 60);
    const auto& history = menu.animator->triggerHistory();
    ASSERT_GT(history.size(), 3000u);
    std::map<std::string, int> counts;
    int repeats = 0;
    for (std::size_t i = 0; i < history.size(); ++i) {
        ++counts[history[i]];
        if (i > 0 && history[i] == history[i - 1]) ++repeats;
    }
    // Checked before the loop, since counts[...] would add a missing trigger with a count of 0.
    ASSERT_EQ(counts.size(), 4u);
    for (std::string_view trigger : SuperheroMenu::kPoseTriggers) {
        const double share = counts[std::string(trigger)] / static_cast<double>(history.size());
        EXPECT_NEAR(share, 0.25, 0.04) << trigger;
    }
    // With four equally likely triggers drawn independently, a pose equals the one before it a
    // quarter of the time. A draw that avoided the last pose would give 0 here. The divisor is the
    // number of neighbouring pairs, one less than the poses.
    EXPECT_NEAR(repeats / static_cast<double>(history.size() - 1), 0.25, 0.04) << "a trigger may follow itself";
    EXPECT_EQ(menu.animator->currentState(), history.back()) << "the animator takes the pose";
}

TEST(SuperheroMenu, PosesWaitInGameTime) {
    World world;
    MenuHero menu(world);
    world.Tick(0);
    world.time().timeScale = 0;
    EXPECT_TRUE(PoseFrames(world, *menu.animator, 600).empty());
    world.time().timeScale = 1;
    // The whole pause is still due: neither Tick(0) nor the 600 frozen frames took anything off
    // it.
    EXPECT_EQ(PoseFrames(world, *menu.animator, 180), std::vector<long long>{180});
}

TEST(SuperheroMenu, DelayIsTakenWhenTheComponentWakes) {
    World world;
    MenuHero menu(world, 1);
    world.Tick(0);
    menu.hero->animationDelay = 10;  // too late: the pause is built
    // The second pose at 60 + 61 = 121 shows that later passes keep the old pause as well; with 10
    // s taken up, it would be about 600 frames away.
    EXPECT_EQ(PoseFrames(world, *menu.animator, 122), (std::vector<long long>{60, 121}));
}

TEST(SuperheroMenu, DisablingEndsThePosesAndEnablingStartsThemAgain) {
    World world;
    MenuHero menu(world);
    world.Tick(0);
    PoseFrames(world, *menu.animator, 200);  // one pose, at 180
    ASSERT_EQ(menu.animator->triggerHistory().size(), 1u);

    // Disabling clears the flag at once but leaves the running routine in its wait. This differs
    // from deactivating the object, which cuts the wait off.
    menu.hero->SetEnabled(false);
    EXPECT_FALSE(menu.hero->isActive);
    // The pass under way still ends in its pose (at frame 361); the next pass does not begin.
    EXPECT_EQ(PoseFrames(world, *menu.animator, 600), std::vector<long long>{161});
    EXPECT_EQ(world.runningRoutineCount(), 0);

    menu.hero->SetEnabled(true);
    // The old routine has ended by now, so enabling starts a single new one with a full pause. Two
    // routines side by side would show up as extra frames in this list.
    EXPECT_EQ(PoseFrames(world, *menu.animator, 200), std::vector<long long>{180});
}

TEST(SuperheroMenu, DeactivatedHeroStrikesNoMorePose) {
    World world;
    MenuHero menu(world);
    world.Tick(0);
    PoseFrames(world, *menu.animator, 100);
    menu.hero->gameObject().SetActive(false);
    // The pose that was due at frame 180 would be number 80 here; it is dropped with the routine.
    EXPECT_TRUE(PoseFrames(world, *menu.animator, 600).empty());
    menu.hero->gameObject().SetActive(true);
    EXPECT_EQ(PoseFrames(world, *menu.animator, 200), std::vector<long long>{180}) << "a fresh pause of 3 s";
}

TEST(SuperheroMenu, WithoutAnAnimatorItLogsAndGoesOn) {
    engine::ScopedLogCapture log;
    World world;
    auto* hero = world.CreateObject("SuperHero").AddComponent<SuperheroMenu>();
    world.Tick(0);
    // The 400 frames reach past 180 and 361, where two poses would be due, yet the message below
    // is counted once.
    for (int i = 0; i < 400; ++i) world.Tick(kFrame);
    EXPECT_EQ(log.Count("SuperheroMenu on SuperHero: no Animator"), 1);
    EXPECT_TRUE(hero->isActive);
}

TEST(SuperheroMenu, AnUnusableDelayFallsBackToThreeSeconds) {
    // NaN and infinity stand beside the negative delay because a plain test for less than zero
    // lets both through.
    for (float delay : {-1.0f, NAN, INFINITY}) {
        SCOPED_TRACE(delay);
        engine::ScopedLogCapture log;
        World world;
        MenuHero menu(world, delay);
        world.Tick(0);
        EXPECT_EQ(log.Count("is not a delay; 3 s instead"), 1);
        EXPECT_EQ(PoseFrames(world, *menu.animator, 362), (std::vector<long long>{180, 361}));
    }
}

// ---------------------------------------------------------------- CrossButtonAnimationScript

// A popup with a close button that has grown in before (so it stands at full size and takes
// taps); Show / Hide toggle the popup. One frame of 0.02 s is one physics step.
struct Popup {
    explicit Popup(World& world, float scaleSpeed) {
        world.BeginBatch();
        panel = &world.CreateObject("popup");
        // The button hangs under the panel, so toggling the panel alone disables and enables the
        // grow-in script, as opening and closing a popup does.
        GameObject& cross = world.CreateObject("closeBtn", &panel->transform());
        button = cross.AddComponent<engine::Button>();
        grow = cross.AddComponent<CrossButtonAnimationScript>();
        grow->scaleSpeed = scaleSpeed;
        world.EndBatch();
        // Written after the batch, so that this is the last value the scale gets before the first
        // step.
        grow->transform().localScale = {1, 1, 1};  // grown in before
    }
    Vec3 scale() const { return grow->transform().localScale; }
    GameObject* panel;
    engine::Button* button;
    CrossButtonAnimationScript* grow;
};

// Growth is counted in physics steps, so these tests tick by exactly one step. A frame of 1/60 s
// is shorter than a step, and some frames would run none.
constexpr double kStep = engine::Time::kFixedDeltaTime;

TEST(CrossButtonAnimationScript, AButtonAtFullSizeTakesTapsFromTheFirstStep) {
    World world;
    Popup popup(world, 5);
    // Closed by hand, so that the step has something to change: the script finds the scale already
    // full and opens the button.
    popup.button->interactable = false;
    world.Tick(kStep);
    EXPECT_TRUE(popup.button->interactable);
    EXPECT_EQ(popup.scale(), (Vec3{1, 1, 1}));
}

// The menu lays its popups out hidden, their close buttons at full size: the first showing
// grows in from 0 like every later one, and the button takes no tap until it is full size.
TEST(CrossButtonAnimationScript, TheFirstShowingOfAHiddenPopupGrowsInFromZeroToo) {
    World world;
    world.BeginBatch();
    GameObject& panel = world.CreateObject("popup");
    panel.SetActive(false);
    GameObject& cross = world.CreateObject("closeBtn", &panel.transform());
    auto* button = cross.AddComponent<engine::Button>();
    auto* grow = cross.AddComponent<CrossButtonAnimationScript>();
    grow->scaleSpeed = 25;
    world.EndBatch();
    // The launch passes while the panel is hidden, which makes the SetActive below the very first
    // showing.
    world.Tick(0);

    panel.SetActive(true);
    world.Tick(kStep);
    EXPECT_FALSE(button->interactable) << "a tap at once on the first opening";
    EXPECT_FLOAT_EQ(cross.transform().localScale.x, 0.5f);
    // The share is 0.02 × 25 = 0.5, so after 18 steps the gap is 0.5^18, about 3.8e-6 on each
    // axis. Its squared length, about 4.4e-11, is the first below the engine's equality limit;
    // after 17 steps it is still about 1.7e-10.
    for (int step = 2; step <= 18; ++step) world.Tick(kStep);
    EXPECT_FALSE(button->interactable) << "full size is seen at the next step";
    world.Tick(kStep);
    EXPECT_TRUE(button->interactable);
    EXPECT_NEAR(cross.transform().localScale.x, 1, 1e-5);
}

TEST(CrossButtonAnimationScript, GrowsInByTheSameShareEachStepAndOpensOnlyAtFullSize) {
    struct Case {
        float scaleSpeed;
        int stepsToFullSize;  // steps after which the scale equals (1, 1, 1) within the engine's equality
    };
    // share = 0.02 × speed: 1 or more closes the gap at once; 0.5 halves it each step, so the
    // squared distance 3 × 0.25^n is below 1e-10 after 18 steps; 0.1 needs 115 (3 × 0.81^n).
    const Case cases[] = {{50, 1}, {75, 1}, {1000, 1}, {25, 18}, {5, 115}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scaleSpeed);
        World world;
        Popup popup(world, c.scaleSpeed);
        world.Tick(0);
        // No tick follows: hiding must shrink the button and close it within the call itself, so
        // the next showing cannot flash at the old size.
        popup.panel->SetActive(false);
        EXPECT_EQ(popup.scale(), (Vec3{0, 0, 0}));
        EXPECT_FALSE(popup.button->interactable);
        popup.panel->SetActive(true);

        // Capped at 1, or speeds 75 and 1000 would give shares of 1.5 and 20 and overshoot full
        // size.
        const float share = std::min(1.0f, static_cast<float>(kStep) * c.scaleSpeed);
        float expected = 0;
        for (int step = 1; step <= c.stepsToFullSize; ++step) {
            world.Tick(kStep);
            // Each step closes the same share of what is left, not of the whole. At a share of 0.5
            // the scale goes 0.5, 0.75, 0.875.
            expected += (1 - expected) * share;
            ASSERT_NEAR(popup.scale().x, expected, 1e-5f) << "step " << step;
            EXPECT_EQ(popup.scale().x, popup.scale().y);
            EXPECT_EQ(popup.scale().x, popup.scale().z);
            EXPECT_EQ(popup.grow->oldsize, popup.scale());
            EXPECT_FALSE(popup.button->interactable) << "step " << step << ": not before the step after full size";
        }
        const Vec3 gap = popup.scale() - Vec3{1, 1, 1};
        EXPECT_LT(gap.Dot(gap), 9.9999994e-11f);
        world.Tick(kStep);
        EXPECT_TRUE(popup.button->interactable);
        EXPECT_TRUE(popup.button->IsInteractable());
    }
}

TEST(CrossButtonAnimationScript, HidingHalfWayShrinksItToZeroAndShowingGrowsItAgainFromZero) {
    World world;
    Popup popup(world, 10);  // a fifth of the gap per step
    world.Tick(0);
    popup.panel->SetActive(false);
    popup.panel->SetActive(true);
    for (int i = 0; i < 3; ++i) world.Tick(kStep);
    // Each step leaves 0.8 of the gap, so three leave 0.512 and the scale is 0.488.
    EXPECT_NEAR(popup.scale().x, 1 - 0.8f * 0.8f * 0.8f, 1e-6f);

    popup.panel->SetActive(false);
    EXPECT_EQ(popup.scale(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(popup.button->interactable);
    EXPECT_EQ(popup.grow->oldsize, (Vec3{0, 0, 0}));
    for (int i = 0; i < 10; ++i) world.Tick(kStep);
    EXPECT_EQ(popup.scale(), (Vec3{0, 0, 0})) << "no steps while hidden";

    popup.panel->SetActive(true);
    world.Tick(kStep);
    // Growing on from the 0.488 reached before would give about 0.59 instead of 0.2.
    EXPECT_NEAR(popup.scale().x, 0.2f, 1e-6f) << "from 0 again";
    EXPECT_FALSE(popup.button->interactable);
}

TEST(CrossButtonAnimationScript, TheGrowInStandsStillAtTimeScaleZero) {
    World world;
    Popup popup(world, 10);
    world.Tick(0);
    popup.panel->SetActive(false);
    popup.panel->SetActive(true);
    world.time().timeScale = 0;
    // With game time frozen no physics steps run, so the button stays at 0 and closed however many
    // frames pass.
    for (int i = 0; i < 50; ++i) world.Tick(kStep);
    EXPECT_EQ(popup.scale(), (Vec3{0, 0, 0}));
    EXPECT_FALSE(popup.button->interactable);
}

TEST(CrossButtonAnimationScript, BadSpeedOrMissingButtonIsLoggedOnce) {
    for (float speed : {-3.0f, 0.0f, NAN}) {
        SCOPED_TRACE(speed);
        engine::ScopedLogCapture log;
        World world;
        GameObject& cross = world.CreateObject("closeBtn");
        auto* grow = cross.AddComponent<CrossButtonAnimationScript>();
        grow->scaleSpeed = speed;
        world.Tick(0);
        // Hiding puts the scale at 0, where any growth would show, and enabling again gives the
        // script a second chance to repeat its messages.
        cross.SetActive(false);
        cross.SetActive(true);
        for (int i = 0; i < 20; ++i) world.Tick(kStep);
        EXPECT_EQ(cross.transform().localScale, (Vec3{0, 0, 0}));
        // std::to_string writes six decimals, so the speed -3 is looked for as -3.000000.
        EXPECT_EQ(log.Count("closeBtn: scaleSpeed " + std::to_string(speed) + " is not a speed"), 1);
        EXPECT_EQ(log.Count("closeBtn: no Button beside it"), 1);
    }
}

TEST(SlerpVector, TurnsTheDirectionAndBlendsTheLength) {
    struct Case {
        Vec3 a, b;
        float t;
        Vec3 expected;
    };
    // The x and y of a unit vector at 45 degrees, about 0.707. In the fourth case the length
    // halfway from 2 to 4 is 3, hence 3 × h on both axes, where a straight blend would give (1, 2,
    // 0).
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 0, 0}, {1, 1, 1}, 0.25f, {0.25f, 0.25f, 0.25f}},  // from nothing: the straight line
        {{1, 1, 1}, {2, 2, 2}, 0.5f, {1.5f, 1.5f, 1.5f}},      // one direction: the straight line
        {{1, 0, 0}, {0, 1, 0}, 0.5f, {h, h, 0}},               // a quarter turn, halfway
        {{2, 0, 0}, {0, 4, 0}, 0.5f, {3 * h, 3 * h, 0}},       // the length goes 2 → 4
        {{1, 0, 0}, {0, 0, 1}, 1.0f, {0, 0, 1}},
        {{1, 0, 0}, {0, 0, 1}, 0.0f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 r = SlerpVector(c.a, c.b, c.t);
        EXPECT_NEAR(r.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(r.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(r.z, c.expected.z, 1e-5f);
    }
    // Opposite vectors fix no turning axis, so only what holds for each perpendicular axis is
    // checked: halfway the length is still 1 and nothing is left along x. A straight blend would
    // collapse to zero length.
    const Vec3 opposite = SlerpVector({1, 0, 0}, {-1, 0, 0}, 0.5f);
    EXPECT_NEAR(opposite.Length(), 1, 1e-5f) << "opposite ends turn about some axis";
    EXPECT_NEAR(opposite.x, 0, 1e-5f);
}

// ---------------------------------------------------------------- NewGamesIconScript

struct CornerIcon {
    CornerIcon(World& world, int icons) {
        world.BeginBatch();
        GameObject& root = world.CreateObject("NewGameIcon");
        for (int i = 0; i < icons; ++i) {
            GameObject& icon = world.CreateObject("NewGameButtons[" + std::to_string(i) + "]", &root.transform());
            icon.SetActive(i == 0);
            buttons.push_back(&icon);
        }
        popup = &world.CreateObject("newGamePopupPannel");
        popup->SetActive(false);
        // The script sits on the root, not on an icon, so hiding an icon does not disable the
        // object that runs the rotation.
        script = root.AddComponent<NewGamesIconScript>();
        for (GameObject* b : buttons) script->NewGameButtons.push_back(engine::HandleOf(b));
        script->newGamePopupPannel = engine::HandleOf(popup);
        world.EndBatch();
    }
    // The index of the one icon shown; -1 for none or several.
    int Shown() const {
        // Reads raw pointers, so it must not be called once an icon is destroyed; the test that
        // destroys one looks at the remaining icons directly.
        int shown = -1;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->activeSelf()) {
                if (shown != -1) return -1;
                shown = static_cast<int>(i);
            }
        return shown;
    }
    std::vector<GameObject*> buttons;
    GameObject* popup;
    NewGamesIconScript* script;
};

TEST(NewGamesIconScript, IconsChangeAfterNineSecondsAndTheFirstStaysFifteen) {
    struct Change {
        double at;  // seconds
        int to;
    };
    struct Case {
        int icons;
        std::vector<Change> changes;
    };
    // The first icon has 9 s after launch but 15 s each time the rotation comes back to it; the
    // others have 9 s. Three icons come back to the first at 27, leave it at 27 + 15 = 42, and so
    // repeat every 33 s.
    const Case cases[] = {
        {3, {{9, 1}, {18, 2}, {27, 0}, {42, 1}, {51, 2}, {60, 0}, {75, 1}}},
        {2, {{9, 1}, {18, 0}, {33, 1}, {42, 0}, {57, 1}}},
        {1, {{9, 0}, {24, 0}, {39, 0}, {54, 0}}},  // hidden and shown again: one change each time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icons);
        engine::ScopedLogCapture log;
        World world;
        CornerIcon corner(world, c.icons);
        hrtest::FrameClock clock(world, kFrame);
        clock.Launch();
        int expectedShown = 0;
        for (std::size_t i = 0; i < c.changes.size(); ++i) {
            const Change& change = c.changes[i];
            clock.RunUntilJustBefore(change.at);
            EXPECT_EQ(corner.Shown(), expectedShown) << "just before " << change.at;
            // With a single icon Shown() is 0 before and after, so only this count proves that a
            // change took place, and that it was neither early nor doubled.
            EXPECT_EQ(log.Count("ChangeNewGameIcons()"), static_cast<int>(i)) << "just before " << change.at;
            clock.RunUntil(change.at);
            EXPECT_EQ(corner.Shown(), change.to) << "at " << change.at;
            EXPECT_EQ(corner.script->NewGameIconIndex, change.to);
            EXPECT_EQ(log.Count("ChangeNewGameIcons()"), static_cast<int>(i + 1)) << "at " << change.at;
            expectedShown = change.to;
        }
    }
}

TEST(NewGamesIconScript, RotationRunsInGameTimeFromTheComponentsStart) {
    World world;
    hrtest::FrameClock clock(world, kFrame);
    clock.Launch();
    clock.RunUntil(100);  // the icon's scene comes later
    CornerIcon corner(world, 2);
    // Frozen before the new component has run a frame, so none of its 9 s is used up by the time
    // the clock reads 200.
    world.time().timeScale = 0;
    clock.RunUntil(200);
    EXPECT_EQ(corner.Shown(), 0) << "frozen game time";
    world.time().timeScale = 1;
    clock.RunUntilJustBefore(209);
    EXPECT_EQ(corner.Shown(), 0);
    // The margin of 0.02 s is a little over one frame, as the rotation begins with a frame and not
    // exactly at 200.
    clock.RunUntil(209.02);
    EXPECT_EQ(corner.Shown(), 1);
}

TEST(NewGamesIconScript, TheRotationEndsWithTheComponent) {
    engine::ScopedLogCapture log;
    World world;
    CornerIcon corner(world, 3);
    hrtest::FrameClock clock(world, kFrame);
    clock.Launch();
    clock.RunUntil(10);
    ASSERT_EQ(corner.Shown(), 1);
    // Only the script goes; the icons live on, so Shown() stays valid. Left running, the rotation
    // would have changed icons at 18, 27, 42 and on.
    world.Destroy(*corner.script);
    clock.RunUntil(60);
    EXPECT_EQ(corner.Shown(), 1);
    EXPECT_EQ(log.Count("ChangeNewGameIcons()"), 1);
}

TEST(NewGamesIconScript, PopupOpensTheChosenGamesStorePage) {
    World world;
    CornerIcon corner(world, 2);
    world.Tick(0);
    corner.script->OpenNewGameMarket("com.orin.citytaxi");
    EXPECT_TRUE(corner.popup->activeSelf());
    EXPECT_EQ(corner.script->packageName, "com.orin.citytaxi");
    corner.script->downloadLater();
    EXPECT_FALSE(corner.popup->activeSelf());
    EXPECT_TRUE(world.application().openedUrls().empty()) << "later opens nothing";

    // Choosing again replaces the package name kept from the first game. The list below must hold
    // exactly one address, so a page opened for the earlier choice would fail the test too.
    corner.script->OpenNewGameMarket("com.orin.firetruck");  // the last game chosen counts
    corner.script->downloadNow();
    EXPECT_FALSE(corner.popup->activeSelf());
    EXPECT_EQ(world.application().openedUrls(), std::vector<std::string>{"market://details?id=com.orin.firetruck"});
}

TEST(NewGamesIconScript, DownloadNowWithNoGameChosenOpensNothing) {
    engine::ScopedLogCapture log;
    World world;
    CornerIcon corner(world, 2);
    world.Tick(0);
    // The popup is opened directly, not through OpenNewGameMarket, so no package name has been
    // stored when downloadNow runs. It must still close the popup.
    corner.popup->SetActive(true);
    corner.script->downloadNow();
    EXPECT_FALSE(corner.popup->activeSelf());
    EXPECT_TRUE(world.application().openedUrls().empty());
    EXPECT_EQ(log.Count("no game chosen; no store page opened"), 1);
}

TEST(NewGamesIconScript, BadListsAreLoggedAndTheRestRotates) {
    {
        SCOPED_TRACE("no icons");
        engine::ScopedLogCapture log;
        World world;
        CornerIcon corner(world, 0);
        hrtest::FrameClock clock(world, kFrame);
        clock.Launch();
        // Long enough for several changes had the rotation gone on; the single logged call shows
        // that it ended at the first.
        clock.RunUntil(60);
        EXPECT_EQ(log.Count("no NewGameButtons; the icon stays"), 1) << "said once: the rotation stops";
        EXPECT_EQ(log.Count("ChangeNewGameIcons()"), 1);
    }
    {
        SCOPED_TRACE("an icon destroyed");
        World world;
        CornerIcon corner(world, 3);
        hrtest::FrameClock clock(world, kFrame);
        clock.Launch();
        // Destroyed before the first change, so at 9 s the turn passes to an icon that is gone:
        // icon 0 is hidden and nothing takes its place until 18 s.
        world.Destroy(*corner.buttons[1]);
        clock.RunUntil(9);
        EXPECT_FALSE(corner.buttons[0]->activeSelf());
        EXPECT_FALSE(corner.buttons[2]->activeSelf()) << "the destroyed icon keeps its turn of 9 s";
        clock.RunUntil(18);
        EXPECT_TRUE(corner.buttons[2]->activeSelf());
        EXPECT_EQ(corner.script->NewGameIconIndex, 2);
    }
    {
        SCOPED_TRACE("index outside the list");
        engine::ScopedLogCapture log;
        World world;
        CornerIcon corner(world, 2);
        // Set after the batch but before launch, so the first change at 9 s meets the bad index.
        // It falls back to icon 0, which then has its usual 15 s, and icon 1 follows at 9 + 15 =
        // 24.
        corner.script->NewGameIconIndex = 5;
        hrtest::FrameClock clock(world, kFrame);
        clock.Launch();
        clock.RunUntil(9);
        EXPECT_EQ(log.Count("NewGameIconIndex 5 is outside the 2 icons"), 1);
        EXPECT_EQ(corner.script->NewGameIconIndex, 0);
        EXPECT_TRUE(corner.buttons[0]->activeSelf());
        clock.RunUntil(24);
        EXPECT_EQ(corner.script->NewGameIconIndex, 1) << "then 15 s on the first, as every round";
    }
}

}  // namespace
}  // namespace game
