// The heroes of the game scene as built from heroes.json: each is a figure of its parts in its
// own colours, the skinned `body` the look handler dresses is the torso (not a default shape at
// the feet), and the folding jetpack takes the content's place, size and colour on the back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/UI.h"
#include "game/gameplay/Constant.h"
#include "game/gameplay/DemoJetPack.h"
#include "game/gameplay/LevelContent.h"
#include "game/session/GameSession.h"
#include "game/scenes/GameScenes.h"
#include "platform/tween/Tween.h"
#include "platform/virtual_input/VirtualInput.h"

namespace game {
namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Vec3;

// Loads level 1 from the real assets and compares the built heroes with the same content, read
// separately through LoadGameContent. The fixture's constructor does the whole load, so a test
// starts with the scene already standing. One test gathers the meshes under a hero's body and
// matches them to content parts by name, size and place. The other checks the folded and unfolded
// pack on each hero, then runs two seconds of flight on hero 0.
const fs::path kAssets = fs::path(HR_SOURCE_DIR) / "assets";

// Returns a pointer into render.parts, good only as long as that content lives, or null when no
// part has the name. With duplicates the first wins.
const RenderPart* PartNamed(const RenderDesc& render, const std::string& name) {
    for (const RenderPart& p : render.parts)
        if (p.name == name) return &p;
    return nullptr;
}

// Walks depth first, an object before its children. The cast also accepts classes derived from
// MeshRenderer, so the body's own skinned renderer lands in the list. Active state is not looked
// at, so hidden objects count too.
void Collect(const engine::Transform& t, std::vector<const engine::MeshRenderer*>& out) {
    for (const auto& c : t.gameObject().components())
        if (auto* mesh = dynamic_cast<const engine::MeshRenderer*>(c.get())) out.push_back(mesh);
    for (const engine::Transform* child : t.children()) Collect(*child, out);
}

class GamePlayHero : public ::testing::Test {
protected:
    // The order matters: systems are added before the scenes are registered, and the level and the
    // preference are set before the load that reads them. Without FirstTimePlay set, a first play
    // builds level 1 whatever was selected.
    GamePlayHero() {
        world.AddSystem<platform::virtual_input::VirtualInput>();
        world.AddSystem<engine::PhysicsSystem>(world);
        world.AddSystem<engine::AudioSystem>();
        world.AddSystem<platform::tween::TweenSystem>();
        world.AddSystem<engine::UISystem>(world);
        RegisterGameScenes(world, AppSettings{}, kAssets);
        GameSession::Of(world).selectedLevel = 1;
        engine::PlayerPrefs::SetInt(PrefKey::FirstTimePlay, 1);
        EXPECT_TRUE(world.LoadSceneNow("GamePlay"));
        world.Tick(0);
    }

    GameObject& Hero(int c) {
        // The true argument includes inactive objects, so a hero can be found before it is
        // switched on.
        auto found = world.FindAllByName("players[" + std::to_string(c) + "]", true);
        // ASSERT cannot be used in a function that returns a value, so the test goes on after a
        // failure here; at(0) then throws on an empty result instead of reading past it.
        EXPECT_EQ(found.size(), 1u);
        return *found.at(0);
    }

    // Members are built in this order and destroyed in reverse, so the log capture and the
    // preferences are in place before the world exists and outlive it.
    engine::ScopedLogCapture log;
    engine::ScopedPlayerPrefs prefs;
    engine::World world;
    const GameContent content = LoadGameContent(kAssets / "gameplay");
};

TEST_F(GamePlayHero, EveryHeroIsItsTorsoAndLimbsInItsOwnColoursWithNothingAtItsFeet) {
    // Equal colours collapse into one entry, so the size check at the end fails if two heroes
    // share a torso colour: five heroes with one pair alike would give 4.
    std::set<std::tuple<float, float, float>> torsoColours;
    for (int c = 0; c < content.HeroCount(); ++c) {
        SCOPED_TRACE("hero " + std::to_string(c));
        GameObject& hero = Hero(c);
        const RenderDesc& render = content.heroes[static_cast<std::size_t>(c)].render;
        // Child 1 is the skinned body the look handler dresses: the torso, at the torso's place.
        ASSERT_GE(hero.transform().childCount(), 2);
        GameObject& body = hero.transform().GetChild(1)->gameObject();
        EXPECT_EQ(body.name(), "body");
        auto* skin = body.GetComponent<engine::SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        const RenderPart& torso = render.parts.front();
        EXPECT_EQ(skin->size, torso.size);
        EXPECT_EQ(body.transform().localPosition, torso.offset);
        ASSERT_NE(skin->sharedMaterial(), nullptr);
        const Color& first = content.heroes[static_cast<std::size_t>(c)].materials[0].color;
        // The extra parentheses keep the macro from splitting the braced colour at its commas.
        EXPECT_EQ(skin->sharedMaterial()->color, (engine::Color{first.r, first.g, first.b, first.a}));
        torsoColours.insert({first.r, first.g, first.b});

        // Every part but the pack is drawn once, where the content puts it, none at the feet.
        std::vector<const engine::MeshRenderer*> meshes;
        // The walk starts at the body, and the pack is child 0 of the hero, beside the body, so it
        // is not collected. A hero of seven parts should give six meshes.
        Collect(body.transform(), meshes);
        EXPECT_EQ(meshes.size(), render.parts.size() - 1);  // all but the jetpack part
        for (const engine::MeshRenderer* mesh : meshes) {
            // This difference is in world axes, so it equals the content's local offset only while
            // the hero stands unrotated and unscaled.
            const Vec3 at = mesh->gameObject().transform().position() - hero.transform().position();
            EXPECT_GT(at.y, 0.3f) << mesh->gameObject().name();
            const RenderPart* part = PartNamed(render, mesh->gameObject().name());
            // The torso was compared with the first part above, and its object is called "body",
            // so the lookup by part name is not applied to it.
            if (mesh == skin) continue;
            ASSERT_NE(part, nullptr) << mesh->gameObject().name();
            EXPECT_LT(Vec3::Distance(at, part->offset), 1e-4f) << part->name;
            EXPECT_EQ(mesh->size, part->size) << part->name;
        }
    }
    EXPECT_EQ(torsoColours.size(), static_cast<std::size_t>(content.HeroCount()));
}

TEST_F(GamePlayHero, TheJetpackUnfoldsOnTheBackInTheContentsPlaceAndColour) {
    for (int c = 0; c < content.HeroCount(); ++c) {
        SCOPED_TRACE("hero " + std::to_string(c));
        GameObject& hero = Hero(c);
        const RenderDesc& render = content.heroes[static_cast<std::size_t>(c)].render;
        const RenderPart* look = PartNamed(render, "jetpack");
        ASSERT_NE(look, nullptr);
        GameObject& pack = hero.transform().GetChild(0)->gameObject();
        EXPECT_EQ(pack.name(), "jetpack");
        auto* skin = pack.GetComponent<engine::SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        // Folded (weight 0) it lies flatter than the content's pack; unfolded it is that pack.
        EXPECT_LT(skin->DrawnSize().y, look->size.y);
        EXPECT_LT(skin->DrawnSize().z, look->size.z);
        skin->SetBlendShapeWeight(0, 100);
        EXPECT_EQ(skin->DrawnSize(), look->size);
        // Folded again, so the weight of 100 expected after the flight has to come from the
        // unfolding and not from this test.
        skin->SetBlendShapeWeight(0, 0);
        EXPECT_EQ(pack.transform().localPosition, look->offset);
        EXPECT_GT(look->offset.y, 1.0f);  // on the back, not at the knees
        EXPECT_LT(look->offset.z, 0.0f);
        ASSERT_NE(skin->sharedMaterial(), nullptr);
        // The part's material is an index into the hero's colours; at() throws if the content
        // points outside them.
        const Color& colour = render.colors.at(static_cast<std::size_t>(look->material));
        EXPECT_EQ(skin->sharedMaterial()->color, (engine::Color{colour.r, colour.g, colour.b, colour.a}));
    }
    // The chosen hero's pack unfolds in flight: full scale, weight 100, flames under it.
    GameObject& hero = Hero(0);
    // An object is active in the hierarchy only when its ancestors are, so the parent is switched
    // on as well as the hero.
    hero.transform().parent()->gameObject().SetActive(true);
    hero.SetActive(true);
    auto* demo = hero.GetComponent<DemoJetPack>();
    ASSERT_NE(demo, nullptr);
    GameObject& pack = hero.transform().GetChild(0)->gameObject();
    if (!demo->_isjetpackStart) demo->jetPackStart();
    // 120 frames of 1/60 s give the unfolding two seconds to finish.
    for (int i = 0; i < 120; ++i) world.Tick(1.0 / 60);
    EXPECT_EQ(pack.transform().localScale, (Vec3{1, 1, 1}));
    EXPECT_FLOAT_EQ(pack.GetComponent<engine::SkinnedMeshRenderer>()->GetBlendShapeWeight(0), 100.0f);
    EXPECT_EQ(pack.GetComponent<engine::SkinnedMeshRenderer>()->DrawnSize(), PartNamed(content.heroes[0].render, "jetpack")->size);
    GameObject& flame = pack.transform().GetChild(0)->gameObject();
    EXPECT_TRUE(flame.activeInHierarchy());
    EXPECT_LT(flame.transform().position().y, pack.transform().position().y);
    // With the check above, this bounds the flame from both sides: lower than the pack, yet more
    // than 0.3 above the hero's origin.
    EXPECT_GT(flame.transform().position().y - hero.transform().position().y, 0.3f);
}

}  // namespace
}  // namespace game
