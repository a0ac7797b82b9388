// The steering that the runner's goto and the autoplay share, on level 1 of the game scene: the
// hero and the vehicle reach their points, and a respawn on the way (the game's own, as after a
// fall into water) is steered on from the place it put the player.
#include "apps/herorescue/PlayerSteering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/UiProbe.h"
#include "game/gameplay/GameController_.h"

namespace {

using app::PlayerSteering;
using app::SteerGoal;
using engine::GameObject;

constexpr double kFrame = 1.0 / 60;

class SteeringOnLevel1 : public ::testing::Test {
protected:
    void SetUp() override {
        app::HostConfig config;
        config.seed = 5;
        config.startScene = "GamePlay";
        config.level = 1;
        host_ = std::make_unique<app::GameHost>(config);
        std::string error;
        ASSERT_TRUE(host_->Launch(error)) << error;
        // The objective panel's button shows once the opening cut scene and the mission text are done.
        std::string obstacle = "never looked";
        for (int frame = 0; frame < 60 * 30 && !obstacle.empty(); ++frame) {
            auto found = app::FindByPath(world(), "okBtn");
            obstacle = found.size() == 1 ? app::TapAsPlayer(world(), *found[0]) : "no single okBtn";
            if (!obstacle.empty()) host_->Frame(kFrame);
        }
        ASSERT_EQ(obstacle, "") << "okBtn";
        controller_ = game::GameController_::Instance(world());
        ASSERT_NE(controller_, nullptr);
    }

    engine::World& world() { return host_->world(); }

    // Steps `steering` a frame at a time; `during(frame)` runs before each frame.
    PlayerSteering::Status Steer(PlayerSteering& steering, const std::function<void(int)>& during = {}) {
        for (int frame = 0; frame < 60 * 200; ++frame) {
            const PlayerSteering::Status status = steering.Step();
            if (status != PlayerSteering::Status::Steering) return status;
            if (during) during(frame);
            host_->Frame(kFrame);
        }
        ADD_FAILURE() << "the steering neither reached nor failed within 200 s: " << steering.Describe();
        return PlayerSteering::Status::Steering;
    }

    // The respawn point of the town nearest to `place`.
    GameObject* RespawnPointNear(engine::Vec3 place) {
        GameObject* best = nullptr;
        float bestDistance = 1e30f;
        for (const auto& point : controller_->respwanPositions) {
            if (!point) continue;
            const engine::Vec3 p = point->transform().position();
            const float d = std::hypot(p.x - place.x, p.z - place.z);
            if (d < bestDistance) bestDistance = d, best = point.Get();
        }
        return best;
    }

    std::unique_ptr<app::GameHost> host_;
    game::GameController_* controller_ = nullptr;
};

TEST_F(SteeringOnLevel1, ReachesThePickUpAndThenTheDropPoint) {
    PlayerSteering pickup(world(), SteerGoal::Pickup);
    ASSERT_EQ(Steer(pickup), PlayerSteering::Status::Reached) << pickup.failure().expected << " / " << pickup.failure().got;
    EXPECT_EQ(pickup.respawns(), 0);
    PlayerSteering drop(world(), SteerGoal::Drop);
    ASSERT_EQ(Steer(drop), PlayerSteering::Status::Reached) << drop.failure().expected << " / " << drop.failure().got;
    EXPECT_EQ(drop.respawns(), 0);
    // Reached although no player is left to steer: the closing cut scene hid the vehicle.
    ASSERT_NE(controller_->currentVehicle.Get(), nullptr);
    EXPECT_FALSE(controller_->currentVehicle->activeInHierarchy());
    EXPECT_FALSE(controller_->playerAndCamera->activeInHierarchy());
}

// The game moves the hero (ResetPosition) or the vehicle (RestartZone) to a respawn point after
// water; here it moves them, a few seconds into the way, to a point across the town. The vehicle
// then takes the roads from there: its route is planned again from the first road leg.
TEST_F(SteeringOnLevel1, ARespawnOnTheWayIsSteeredOnFromTheNewPlace) {
    struct Case {
        SteerGoal goal;
        bool vehicle;
        engine::Vec3 respawnNear;
        const char* saidAfter;  // in Describe() once the respawn is noticed
    };
    const Case cases[] = {
        {SteerGoal::Pickup, false, {160, 0, 120}, "on foot, players["},
        {SteerGoal::Drop, true, {-120, 0, 0}, ", road leg 1 of "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(app::SteerGoalWord(c.goal));
        PlayerSteering steering(world(), c.goal);
        std::string said;
        auto respawn = [&](int frame) {
            if (steering.respawns() == 1 && said.empty()) said = steering.Describe();
            if (frame != 300) return;
            GameObject* mover = c.vehicle ? controller_->currentVehicle.Get() : controller_->currentPlayer.Get();
            ASSERT_NE(mover, nullptr);
            GameObject* point = RespawnPointNear(c.respawnNear);
            ASSERT_NE(point, nullptr);
            if (c.vehicle)
                controller_->RestartZone(*point);
            else
                controller_->ResetPosition(*point);
        };
        ASSERT_EQ(Steer(steering, respawn), PlayerSteering::Status::Reached)
            << steering.failure().expected << " / " << steering.failure().got;
        EXPECT_EQ(steering.respawns(), 1);
        EXPECT_NE(said.find(c.saidAfter), std::string::npos) << said;
    }
}

// What the steering says of itself names the player, its place and what it heads for.
TEST_F(SteeringOnLevel1, DescribesWhereThePlayerIsAndWhatItHeadsFor) {
    PlayerSteering steering(world(), SteerGoal::Pickup);
    EXPECT_EQ(steering.Describe(), "not started");
    ASSERT_EQ(steering.Step(), PlayerSteering::Status::Steering);
    for (int frame = 0; frame < 30; ++frame) host_->Frame(kFrame);
    const std::string said = steering.Describe();
    for (const char* part : {"on foot, players[", "] at (", "m from the pickup ", "the autopilot flying", "of game time"})
        EXPECT_NE(said.find(part), std::string::npos) << part << " in: " << said;
}

// What it cannot reach fails at once with the reason.
TEST_F(SteeringOnLevel1, TheDropPointBeforeThePickUpIsRefused) {
    PlayerSteering steering(world(), SteerGoal::Drop);
    ASSERT_EQ(steering.Step(), PlayerSteering::Status::Failed);
    EXPECT_EQ(steering.failure().expected, "the level's drop point in play");
    EXPECT_EQ(steering.failure().got, "hidden");
}

}  // namespace
