// The runner's commands that work the player's controls by hand (hold, set axis, press and
// release button) on level 1 of the game scene: the hero walks as far as the held stick says,
// a held Jump leaves the ground, and every hold lets go at its end; and the check's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/ScenarioRunner.h"
#include "apps/herorescue/UiProbe.h"
#include "platform/locomotion/ThirdPersonController.h"
#include "platform/virtual_input/VirtualInput.h"

namespace {

using platform::locomotion::ThirdPersonController;
using platform::virtual_input::VirtualInput;

constexpr double kFrame = 1.0 / 60;

// Level 1 with the objective panel closed: the hero stands in the town under the player's controls.
class HandsOnLevel1 : public ::testing::Test {
protected:
    void SetUp() override {
        app::HostConfig config;
        config.seed = 3;
        config.startScene = "GamePlay";
        config.level = 1;
        host_ = std::make_unique<app::GameHost>(config);
        std::string error;
        ASSERT_TRUE(host_->Launch(error)) << error;
        std::string obstacle = "never looked";
        for (int frame = 0; frame < 60 * 30 && !obstacle.empty(); ++frame) {
            auto found = app::FindByPath(world(), "okBtn");
            obstacle = found.size() == 1 ? app::TapAsPlayer(world(), *found[0]) : "no single okBtn";
            if (!obstacle.empty()) host_->Frame(kFrame);
        }
        ASSERT_EQ(obstacle, "") << "okBtn";
        auto heroes = world().FindObjectsOfType<ThirdPersonController>();
        ASSERT_EQ(heroes.size(), 1u);
        hero_ = heroes[0];
        // The level starts the hero in flight: a tap of Fly puts it down on its feet.
        std::string err;
        if (hero_->isFlying()) {
            ASSERT_EQ(Play("hold button Fly 0\nrun 1", err), 0) << err;
        }
        ASSERT_TRUE(hero_->isGrounded()) << hero_->isFlying() << " y=" << Position().y;
    }

    engine::World& world() { return host_->world(); }
    VirtualInput& input() { return *world().GetSystem<VirtualInput>(); }

    // Plays the script; the exit status, with what the error stream said.
    int Play(const std::string& script, std::string& err) {
        std::ostringstream out, errs;
        app::ScenarioRunner runner(out, errs);
        std::vector<app::ScenarioRunner::Command> commands;
        if (!runner.Parse("t.txt", script, commands)) {
            err = errs.str();
            return 2;
        }
        int status = runner.Run(*host_, kFrame, commands);
        err = errs.str();
        return status;
    }

    engine::Vec3 Position() const { return hero_->transform().position(); }

    std::unique_ptr<app::GameHost> host_;
    ThirdPersonController* hero_ = nullptr;
};

float Across(engine::Vec3 a, engine::Vec3 b) { return std::hypot(b.x - a.x, b.z - a.z); }

TEST_F(HandsOnLevel1, AHeldStickWalksTheHeroAsFarAsItSaysThenLetsGo) {
    struct Case {
        const char* script;
        const char* axis;
        float metres;  // walk speed (5 m/s) x deflection x seconds
    };
    const Case cases[] = {
        {"hold axis Vertical 1 2", "Vertical", 10},
        {"hold axis Vertical -0.5 2", "Vertical", 5},
        {"hold axis Horizontal 1 1", "Horizontal", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const engine::Vec3 start = Position();
        std::string err;
        ASSERT_EQ(Play(c.script, err), 0) << err;
        const float walked = Across(start, Position());
        // Speeding up and turning take a little of it.
        EXPECT_GT(walked, 0.7f * c.metres);
        EXPECT_LT(walked, 1.1f * c.metres);
        EXPECT_EQ(input().GetAxis(c.axis), 0.0f) << "the hold lets go";
        const engine::Vec3 released = Position();
        ASSERT_EQ(Play("run 1", err), 0) << err;
        EXPECT_LT(Across(released, Position()), 1.0f) << "the hero stops once the stick is let go";
    }
}

TEST_F(HandsOnLevel1, AHeldJumpLeavesTheGroundAndIsReleased) {
    const float ground = Position().y;
    float highest = ground;
    host_->SetFrameObserver([&] { highest = std::max(highest, Position().y); });
    std::string err;
    ASSERT_EQ(Play("hold button Jump 0.5", err), 0) << err;
    EXPECT_GT(highest, ground + 0.5f);
    EXPECT_FALSE(input().GetButton("Jump"));
    // Set, press and release leave the input as they put it, running no frame.
    ASSERT_EQ(Play("set axis Analog_X 0.25\npress button Descend", err), 0) << err;
    EXPECT_FLOAT_EQ(input().GetAxis("Analog X"), 0.25f);
    EXPECT_TRUE(input().GetButton("Descend"));
    ASSERT_EQ(Play("release button Descend\nset axis Analog_X 0", err), 0) << err;
    EXPECT_FALSE(input().GetButton("Descend"));
    EXPECT_EQ(input().GetAxis("Analog X"), 0.0f);
    host_->SetFrameObserver({});
}

TEST_F(HandsOnLevel1, AnInputWhoseControlIsNotOnScreenFailsTheHold) {
    std::string err;
    EXPECT_EQ(Play("hold axis Throttle 1 1", err), 1);
    EXPECT_EQ(err, "t.txt:1: expected axis Throttle registered (its control on screen), got not registered\n");
}

// The check: names, values and seconds outside their ranges are refused before anything runs.
TEST(InputCommands, TheCheckRefusesUnknownNamesAndValuesOutOfRange) {
    struct Case {
        const char* line;
        const char* err;  // "" when accepted
    };
    const std::string axes = "an axis: Horizontal, Vertical, Analog_X, Analog_Y, Throttle, Brake, Steer (\"_\" for a space)";
    const Case cases[] = {
        {"hold axis Analog_Y -1 0.5", ""},
        {"hold button Fly 0", ""},
        {"set axis Steer .5", ""},
        {"release button Jump", ""},
        {"hold axis Jump 1 1", ""},
        {"hold axis Analog X 1 1", ""},
        {"hold axis Vertical 1.01 1", "usage: hold axis NAME VALUE SECONDS (a number from -1 to 1): hold axis Vertical 1.01 1"},
        {"hold axis Vertical 1e0 1", "usage: hold axis NAME VALUE SECONDS (a number from -1 to 1): hold axis Vertical 1e0 1"},
        {"hold axis Vertical 1 -1", "usage: hold axis NAME VALUE SECONDS (seconds from 0 to 86400): hold axis Vertical 1 -1"},
        {"hold button Horizontal 1", "usage: hold button NAME SECONDS (a button: Jump, Fly, Descend, Punch (\"_\" for a space)): hold button Horizontal 1"},
        {"hold button Jump", "usage: hold button NAME SECONDS: hold button Jump"},
        {"hold stick Vertical 1 1", "unknown command \"hold stick\" (hold takes axis, button): hold stick Vertical 1 1"},
        {"press button jump", "usage: press button NAME (a button: Jump, Fly, Descend, Punch (\"_\" for a space)): press button jump"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        app::ScenarioRunner runner(out, err);
        std::vector<app::ScenarioRunner::Command> commands;
        std::string want = c.err;
        if (std::string(c.line).rfind("hold axis Jump", 0) == 0)
            want = "usage: hold axis NAME VALUE SECONDS (" + axes + "): " + c.line;
        if (std::string(c.line) == "hold axis Analog X 1 1")
            want = "usage: hold axis NAME VALUE SECONDS (" + axes + "): " + c.line;
        const bool ok = runner.Parse("t.txt", c.line, commands);
        EXPECT_EQ(ok, want.empty()) << c.line;
        EXPECT_EQ(err.str(), want.empty() ? "" : "t.txt:1: " + want + "\n") << c.line;
    }
    // A hold runs frames: the analytics commands must come before it.
    std::ostringstream out, err;
    app::ScenarioRunner runner(out, err);
    std::vector<app::ScenarioRunner::Command> commands;
    EXPECT_FALSE(runner.Parse("t.txt", "hold button Jump 0.1\nanalytics ready", commands));
}

}  // namespace
