// The clip a hero's model plays, picked from what the hero does: the menu's animator states, and
// flying fast or slowly, with the thrusters lit only in flight. (Walking, running, jumping and landing need the physics world's ground
// checks; the windowed game's pictures show them.)
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/graphics/ModelRenderer.h"
#include "engine/physics/Rigidbody.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/HeroClips.h"
#include "game/gameplay/PikUpAndDropCheck.h"
#include "platform/locomotion/ThirdPersonController.h"

namespace game {
namespace {

TEST(HeroClips, TheMenuHerosAnimatorStatesPickItsClips) {
    engine::World world;
    engine::GameObject& hero = world.CreateObject("hero");
    auto* model = hero.AddComponent<engine::ModelRenderer>();
    auto* animator = hero.AddComponent<engine::Animator>();
    animator->transitions = {{"Punch", "", "Punch"}, {"Kick", "", "Kick"}, {"Victory", "", "Victory"}, {"Idle", "", "Idle"}};
    hero.AddComponent<HeroClips>();
    world.Tick(0.02);
    EXPECT_EQ(model->current().name, "idle");
    struct Case {
        const char* trigger;
        const char* clip;
        bool loop;
    };
    for (const Case& c : {Case{"Punch", "punch", false}, Case{"Kick", "kick", false}, Case{"Victory", "cheer", true}, Case{"Idle", "idle", true}}) {
        SCOPED_TRACE(c.trigger);
        animator->SetTrigger(c.trigger);
        world.Tick(0.02);
        world.Tick(0.02);
        EXPECT_EQ(model->current().name, c.clip);
        EXPECT_EQ(model->current().loop, c.loop);
    }
}

TEST(HeroClips, AFlyingHeroFliesWhenFastAndHoversWhenSlow) {
    engine::World world;
    engine::GameObject& hero = world.CreateObject("hero");
    auto* model = hero.AddComponent<engine::ModelRenderer>();
    auto* body = hero.AddComponent<engine::Rigidbody>();
    auto* controller = hero.AddComponent<platform::locomotion::ThirdPersonController>();
    auto* clips = hero.AddComponent<HeroClips>();
    world.Tick(0.02);
    controller->SetFlying(true);
    struct Case {
        engine::Vec3 velocity;
        const char* clip;
    };
    for (const Case& c : {Case{{0, 0, 4}, "fly"}, Case{{0.5f, 3, 0}, "hover"}, Case{{-3, 0, 0}, "fly"}, Case{{0, -2, 0}, "hover"}}) {
        SCOPED_TRACE(c.clip);
        body->velocity = c.velocity;
        clips->Update();
        EXPECT_EQ(model->current().name, c.clip);
        EXPECT_FLOAT_EQ(model->glowScale.at("thruster"), 1);
    }
    // Off the ground without flying: a jump, the thrusters dimmed.
    controller->SetFlying(false);
    clips->Update();
    EXPECT_EQ(model->current().name, "jump");
    EXPECT_FLOAT_EQ(model->glowScale.at("thruster"), clips->groundGlow);
}

TEST(HeroClips, TheHeroCheersOnRealTimeOnceTheLevelIsComplete) {
    engine::World world;
    auto* level = world.CreateObject("GameController").AddComponent<GameController_>();
    engine::GameObject& hero = world.CreateObject("hero");
    auto* model = hero.AddComponent<engine::ModelRenderer>();
    hero.AddComponent<engine::Rigidbody>();
    auto* controller = hero.AddComponent<platform::locomotion::ThirdPersonController>();
    hero.AddComponent<HeroClips>();
    world.Tick(0.02);
    controller->SetFlying(true);
    world.Tick(0.02);
    EXPECT_EQ(model->current().name, "hover");
    EXPECT_FALSE(model->unscaledTime);
    // The drop made and the closing cut scene's signal given, the controller completes the level.
    PikUpAndDropCheck::totalDropNo(world) = level->maxPikAndDrops;
    GameController_::completeCheck(world) = true;
    world.Tick(0.02);
    ASSERT_TRUE(level->levelCompleted());
    world.Tick(0.02);
    EXPECT_EQ(model->current().name, "cheer");
    EXPECT_TRUE(model->unscaledTime);
    // The completion panel stops the game's clock; the cheer goes on.
    world.time().timeScale = 0;
    const float before = model->current().time;
    world.Tick(0.1);
    EXPECT_GT(model->current().time, before + 0.05f);
}

}  // namespace
}  // namespace game
