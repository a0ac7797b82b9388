// The person at each level's pick-up as levels.json names it: the person's model playing the
// pose the content names, over the parts that stand in for it, with the pick-up's trigger size
// unchanged; a level without a person (the bomb) keeps its parts alone. Headless, nothing is read.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ModelRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/HeroClips.h"
#include "game/gameplay/LevelContent.h"
#include "game/gameplay/GameController_.h"
#include "game/gameplay/LevelManager.h"
#include "game/gameplay/PikUpAndDropCheck.h"
#include "game/scenes/GameScenes.h"
#include "game/session/GameSession.h"
#include "platform/tween/Tween.h"
#include "platform/virtual_input/VirtualInput.h"

namespace game {
namespace {

namespace fs = std::filesystem;
const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

TEST(GamePlayPerson, EachLevelsPersonIsTheNamedModelInTheNamedPose) {
    const GameContent content = LoadGameContent(kAssets / "gameplay");
    struct Case {
        int level;
        const char* model;  // empty: no model
        const char* clip;
    };
    for (const Case& c : {Case{1, "models/people/man.glb", "lyingHurt"}, Case{2, "models/people/girl.glb", "sitting"},
                          Case{3, "models/people/boy.glb", "clinging"}, Case{5, "models/people/woman.glb", "wavingForHelp"},
                          Case{9, "", ""}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        engine::ScopedLogCapture log;
        engine::ScopedPlayerPrefs prefs;
        engine::World world;
        world.AddSystem<platform::virtual_input::VirtualInput>();
        world.AddSystem<engine::PhysicsSystem>(world);
        world.AddSystem<engine::AudioSystem>();
        world.AddSystem<platform::tween::TweenSystem>();
        world.AddSystem<engine::UISystem>(world);
        RegisterGameScenes(world, AppSettings{}, kAssets);
        GameSession::Of(world).selectedLevel = c.level;
        engine::PlayerPrefs::SetInt(PrefKey::FirstTimePlay, 1);
        ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
        world.Tick(0);
        auto* levels = world.FindObjectOfType<LevelManager>();
        ASSERT_TRUE(levels && levels->GetPickPoint());
        engine::GameObject& pick = *levels->GetPickPoint();
        const auto* look = pick.GetComponent<engine::ModelRenderer>();
        // The cut scenes' figures (built for every level) show the same person in the same pose.
        int figures = 0;
        for (engine::GameObject* figure : world.FindAllByName("pickUpPerson", true)) {
            const auto* actorLook = figure->GetComponent<engine::ModelRenderer>();
            figures += actorLook && actorLook->model == c.model && actorLook->current().name == c.clip ? 1 : 0;
        }
        if (*c.model) {
            EXPECT_GE(figures, 1);
        }
        if (!*c.model) {
            EXPECT_FALSE(look);
            continue;
        }
        ASSERT_TRUE(look);
        EXPECT_EQ(look->model, c.model);
        EXPECT_EQ(look->current().name, c.clip);
        // The content's pose holds: no hero clip picker replaces it a frame later.
        EXPECT_FALSE(pick.GetComponent<HeroClips>());
        world.Tick(0.1f);
        EXPECT_EQ(look->current().name, c.clip);
        // The parts stay as the stand-in, and the trigger keeps the pick-up's size.
        EXPECT_FALSE(look->standIns.empty());
        const auto* box = pick.GetComponent<engine::BoxCollider>();
        ASSERT_TRUE(box);
        const engine::Vec3 size = content.Level(c.level)->pickUp.size;
        EXPECT_EQ(box->size, size);
    }
}

// Picked up, the person rides in the vehicle the hero drives, seated under its roof beside the
// driver, and gets out at the drop.
TEST(GamePlayPerson, ThePersonPickedUpRidesSeatedInTheVehicleToTheDrop) {
    engine::ScopedLogCapture log;
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    world.AddSystem<platform::virtual_input::VirtualInput>();
    world.AddSystem<engine::PhysicsSystem>(world);
    world.AddSystem<engine::AudioSystem>();
    world.AddSystem<platform::tween::TweenSystem>();
    world.AddSystem<engine::UISystem>(world);
    RegisterGameScenes(world, AppSettings{}, kAssets);
    GameSession::Of(world).selectedLevel = 1;
    engine::PlayerPrefs::SetInt(PrefKey::FirstTimePlay, 1);
    ASSERT_TRUE(world.LoadSceneNow("GamePlay"));
    world.Tick(0);
    auto* levels = world.FindObjectOfType<LevelManager>();
    auto* controller = GameController_::Instance(world);
    ASSERT_TRUE(levels && controller && controller->currentPlayer);
    auto* mission = controller->currentPlayer.Get()->GetComponent<PikUpAndDropCheck>();
    ASSERT_TRUE(mission);
    engine::GameObject* vehicle = controller->currentVehicle.Get();
    ASSERT_TRUE(vehicle);
    auto riders = [&] {
        std::vector<engine::GameObject*> out;
        for (engine::Transform* child : vehicle->transform().children())
            if (child->gameObject().name() == "passenger" && !child->gameObject().destroyPending()) out.push_back(&child->gameObject());
        return out;
    };
    EXPECT_TRUE(riders().empty());
    // The hero touches the person (its mission points as its Start sets them).
    mission->pickObject = engine::HandleOf(levels->GetPickPoint());
    mission->dropObject = engine::HandleOf(levels->GetDropPoint());
    mission->OnCollisionEnter(*levels->GetPickPoint());
    const auto seated = riders();
    ASSERT_EQ(seated.size(), 1u);
    const auto* look = seated[0]->GetComponent<engine::ModelRenderer>();
    ASSERT_TRUE(look);
    EXPECT_EQ(look->model, "models/people/man.glb");
    EXPECT_EQ(look->current().name, "seated");
    // Beside the driver, the head (1.78 m standing, about 1.4 m seated) under the cabin's roof.
    const engine::Vec3 seat = seated[0]->transform().localPosition;
    EXPECT_GT(seat.x, 0.2f);
    float roof = 0;
    for (engine::Transform* child : vehicle->transform().children())
        if (child->gameObject().name() == "cabin")
            roof = child->localPosition.y + child->gameObject().GetComponent<engine::MeshRenderer>()->size.y / 2;
    ASSERT_GT(roof, 0);
    EXPECT_LT(seat.y + 1.78f - 0.4f, roof);
    mission->OnCollisionEnter(*mission->dropObject.Get());
    EXPECT_TRUE(riders().empty());
}

}  // namespace
}  // namespace game
