// The hero's look and flying speed for the chosen character.
#include "game/gameplay/PlayerMateriallHandler.h"

#include <gtest/gtest.h>

#include "tests/game/gameplay/LevelScene.h"

namespace game {
namespace {

using hrtest::LevelScene;

engine::SkinnedMeshRenderer& Body(engine::GameObject& hero) {
    return *hero.transform().GetChild(1)->gameObject().GetComponent<engine::SkinnedMeshRenderer>();
}

TEST(PlayerMateriallHandler, DressesTheHeroInItsPairOfMaterialsAndSetsItsFlyingSpeed) {
    struct Case {
        int character;
        float speed;
    } cases[] = {{0, 4}, {1, 6}, {2, 8}, {3, 10}, {4, 6.5f /* its configured speed */}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        LevelScene s;
        s.Build({.levelNumber = 5, .selectedPlayer = c.character});
        engine::SkinnedMeshRenderer& body = Body(s.hero());
        ASSERT_EQ(body.sharedMaterials().size(), 2u);
        const auto first = static_cast<std::size_t>(2 * c.character);
        EXPECT_EQ(body.sharedMaterials()[0], s.materials[first]);
        EXPECT_EQ(body.sharedMaterials()[1], s.materials[first + 1]);
        EXPECT_EQ(s.looks->playerMaterial[0], s.materials[first]);
        EXPECT_FLOAT_EQ(s.locomotion().flyingSpeed, c.speed);
        ASSERT_EQ(s.looks->objs.size(), 1u);  // only the active hero is tagged and found
        EXPECT_EQ(s.looks->objs[0].Get(), &s.hero());
        // The heroes not chosen keep their own look.
        EXPECT_TRUE(Body(*s.heroes[c.character == 0 ? 1u : 0u]).sharedMaterials().empty());
    }
}

TEST(PlayerMateriallHandler, AMaterialListTooShortForTheCharacterLeavesTheLookWithOneErrorLine) {
    LevelScene s;
    s.Build({.selectedPlayer = 4});
    // Rebuild the look with a short list, as a content fault would give it.
    auto& handler = *s.world.CreateObject("secondRig").AddComponent<PlayerMateriallHandler>();
    handler.mat1.assign(s.looks->mat1.begin(), s.looks->mat1.begin() + 4);
    handler.my_ = engine::HandleOf(&s.hero());
    s.clock.Step();
    EXPECT_EQ(s.ErrorsContaining("mat1 has no pair of materials for character 4 (4 pairs)"), 1);
    EXPECT_EQ(Body(s.hero()).sharedMaterials()[0], s.materials[8]);  // the first handler's pair, untouched
}

TEST(PlayerMateriallHandler, WithoutAFlyComponentTheSpeedIsLeftWithOneErrorLine) {
    LevelScene s;
    s.Build({.selectedPlayer = 1});
    auto& handler = *s.world.CreateObject("secondRig").AddComponent<PlayerMateriallHandler>();
    handler.mat1 = s.looks->mat1;
    s.clock.Step();
    EXPECT_EQ(s.ErrorsContaining("my_ carries no fly component"), 1);
}

}  // namespace
}  // namespace game
