#include <gtest/gtest.h>

#include <cmath>
#include <glm/vec4.hpp>
#include <memory>

#include "engine/core/World.h"
#include "engine/graphics/MeshBatch.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/SceneCollector.h"
#include "engine/core/Log.h"
#include "engine/graphics/ModelCrowd.h"
#include "engine/graphics/ModelRenderer.h"
#include "engine/model/GltfModel.h"
#include "engine/render/ModelLibrary.h"
#include "tests/engine/model/ModelFixtures.h"
#include "tests/support/TestSupport.h"
#include <string>
#include <vector>

namespace {

using engine::GameObject;
using engine::MeshRenderer;
using engine::PrimitiveShape;
using engine::Vec3;
using engine::render::CollectScene;
using engine::render::MeshKey;

// Must equal the layer given to the river's root and differ from the layer objects have by
// default, or the houses and capsules would land in the water map as well.
constexpr int kWater = 8;

// The w of 1 lets the matrix's translation act on the point. The result's w is dropped without a
// division, which holds for the affine model matrices used here but would not for a projection.
glm::vec3 Apply(const glm::mat4& m, glm::vec3 p) { return glm::vec3(m * glm::vec4(p, 1)); }

void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// GoogleTest makes a new fixture for each test, so the world starts empty and the exact instance
// counts below hold.
class SceneCollectorTest : public ::testing::Test {
protected:
    // Each call makes a material of its own, so renderers that end up in one list are grouped
    // without sharing a material. The returned reference lets a caller change the renderer
    // further, such as disabling it.
    MeshRenderer& Mesh(GameObject& o, PrimitiveShape shape, Vec3 size, engine::Color color) {
        auto* m = o.AddComponent<MeshRenderer>();
        m->shape = shape;
        m->size = size;
        m->SetSharedMaterials({std::make_shared<engine::Material>("m", color)});
        return *m;
    }
    engine::World world;
};

// A part under a moved, turned and scaled root: its unit mesh's corner lands where the chain
// of transforms and the renderer's size put it.
TEST_F(SceneCollectorTest, PartsUnderARootTakeTheWholeTransformChainAndTheirSize) {
    GameObject& root = world.CreateObject("car");
    root.transform().localPosition = {10, 0, 5};
    root.transform().localRotation = engine::Quat::Euler(0, 90, 0);
    root.transform().localScale = {2, 2, 2};
    GameObject& part = world.CreateObject("cabin", &root.transform());
    part.transform().localPosition = {0, 1, 0};
    Mesh(part, PrimitiveShape::Box, {1, 0.5f, 3}, {1, 0, 0, 1});

    const auto list = CollectScene(world);
    ASSERT_EQ(list.instanceCount, 1);
    // Shapes other than capsules have ratio 0 in their key; the lookup fails with any other value.
    const auto& boxes = list.opaque.at(MeshKey{PrimitiveShape::Box, 0});
    ASSERT_EQ(boxes.size(), 1u);
    // Local corner (0.5, 0.25, 1.5) of the cabin, lifted by 1, turned 90 degrees about Y
    // (+Z goes to +X), doubled and moved.
    const glm::vec3 corner = Apply(boxes[0].model, {0.5f, 0.5f, 0.5f});
    const glm::vec3 turned = {1.5f, 1.25f, -0.5f};
    // In numbers: the turn takes (0.5, 1.25, 1.5) to (1.5, 1.25, -0.5), doubling gives (3, 2.5,
    // -1), and the root's position brings it to (13, 2.5, 4).
    ExpectNear(corner, glm::vec3(10, 0, 5) + 2.0f * turned);
    EXPECT_EQ(boxes[0].color, (engine::Color{1, 0, 0, 1}));
}

// The renderer follows instances from frame to frame by their identity (SettledInstances.h).
TEST_F(SceneCollectorTest, EachRendererKeepsOneIdentityOfItsOwnAcrossCollections) {
    GameObject& a = world.CreateObject("a");
    Mesh(a, PrimitiveShape::Box, {1, 1, 1}, {1, 0, 0, 1});
    GameObject& b = world.CreateObject("b");
    Mesh(b, PrimitiveShape::Box, {1, 1, 1}, {1, 0, 0, 1});
    const auto first = CollectScene(world);
    // Moving one object between the collections shows that the identity does not come from the
    // transform.
    a.transform().localPosition = {3, 0, 0};
    const auto second = CollectScene(world);
    const auto& one = first.opaque.at(MeshKey{PrimitiveShape::Box, 0});
    const auto& two = second.opaque.at(MeshKey{PrimitiveShape::Box, 0});
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(two.size(), 2u);
    // Zero stands for no identity, and an instance without one never settles.
    EXPECT_NE(one[0].identity, 0u);
    EXPECT_NE(one[1].identity, 0u);
    EXPECT_NE(one[0].identity, one[1].identity);
    // The order within the second list is left open: each identity must be one of the first two,
    // and the check after the loop that they differ then means both came back.
    for (const auto& later : two) {
        const bool known = later.identity == one[0].identity || later.identity == one[1].identity;
        EXPECT_TRUE(known);
    }
    EXPECT_NE(two[0].identity, two[1].identity);
}

// A thin piece that a camera finds in front of its target is collected with its fade as its
// alpha, as a faded mesh is (drawn dithered); a piece not thin, marked the same, stays whole.
TEST_F(SceneCollectorTest, AFadedThinBatchPieceGivesItsFadeAsAlpha) {
    auto* batch = world.CreateObject("decor").AddComponent<engine::MeshBatch>();
    batch->thinFadeSeconds = 0;
    engine::MeshBatch::Piece post;
    post.thin = true;
    engine::MeshBatch::Piece kerb;
    kerb.shape = PrimitiveShape::Sphere;
    batch->SetPieces({post, kerb});
    world.Tick(0);
    batch->MarkHiding(0);
    batch->MarkHiding(1);
    world.Tick(1.0 / 60);
    const auto list = CollectScene(world);
    EXPECT_FLOAT_EQ(list.opaque.at(MeshKey{PrimitiveShape::Box, 0})[0].color.a, 0.3f);
    EXPECT_FLOAT_EQ(list.opaque.at(MeshKey{PrimitiveShape::Sphere, 0})[0].color.a, 1.0f);
}

// A batch's pieces are made at the first collection only, each an instance placed by the
// object's transform and its own place, turn and size, with an identity of its own.
TEST_F(SceneCollectorTest, BatchPiecesAreMadeAtTheFirstCollectionAndPlacedUnderTheirObject) {
    GameObject& root = world.CreateObject("decor");
    root.transform().localPosition = {10, 0, 5};
    auto* batch = root.AddComponent<engine::MeshBatch>();
    int fills = 0;
    batch->SetFiller([&fills] {
        ++fills;
        engine::MeshBatch::Piece box;
        box.position = {0, 1, 0};
        box.rotation = engine::Quat::Euler(0, 90, 0);
        box.size = {1, 0.5f, 3};
        box.color = {1, 0, 0, 1};
        engine::MeshBatch::Piece ball = box;
        ball.shape = PrimitiveShape::Sphere;
        ball.castShadows = false;
        return std::vector<engine::MeshBatch::Piece>{box, ball};
    });
    EXPECT_FALSE(batch->filled());
    EXPECT_EQ(fills, 0);

    const auto first = CollectScene(world);
    const auto second = CollectScene(world);
    EXPECT_EQ(fills, 1);
    EXPECT_EQ(first.instanceCount, 2);
    const auto& boxes = first.opaque.at(MeshKey{PrimitiveShape::Box, 0});
    ASSERT_EQ(boxes.size(), 1u);
    ExpectNear(Apply(boxes[0].model, {0.5f, 0.5f, 0.5f}), glm::vec3(10, 0, 5) + glm::vec3(1.5f, 1.25f, -0.5f));
    EXPECT_EQ(boxes[0].color, (engine::Color{1, 0, 0, 1}));
    const auto& balls = first.opaque.at(MeshKey{PrimitiveShape::Sphere, 0});
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_FALSE(balls[0].castsShadow);
    EXPECT_NE(boxes[0].identity, balls[0].identity);
    EXPECT_EQ(second.opaque.at(MeshKey{PrimitiveShape::Box, 0})[0].identity, boxes[0].identity);
    root.SetActive(false);
    EXPECT_EQ(CollectScene(world).instanceCount, 0);
}

// One renderer is visible; the other four drop out for different reasons: an inactive object, an
// inactive parent, a disabled component and a scale of zero.
TEST_F(SceneCollectorTest, LeavesOutWhatIsNotShown) {
    GameObject& shown = world.CreateObject("shown");
    Mesh(shown, PrimitiveShape::Sphere, {1, 1, 1}, {0, 1, 0, 1});
    GameObject& hidden = world.CreateObject("hidden");
    Mesh(hidden, PrimitiveShape::Sphere, {1, 1, 1}, {0, 1, 0, 1});
    hidden.SetActive(false);
    GameObject& parentHidden = world.CreateObject("parent");
    GameObject& child = world.CreateObject("child", &parentHidden.transform());
    Mesh(child, PrimitiveShape::Sphere, {1, 1, 1}, {0, 1, 0, 1});
    parentHidden.SetActive(false);
    GameObject& disabled = world.CreateObject("disabled");
    Mesh(disabled, PrimitiveShape::Sphere, {1, 1, 1}, {0, 1, 0, 1}).SetEnabled(false);
    // A folded jetpack: scaled to nothing.
    GameObject& folded = world.CreateObject("folded");
    folded.transform().localScale = {0, 0, 0};
    folded.AddComponent<engine::SkinnedMeshRenderer>();

    const auto list = CollectScene(world);
    EXPECT_EQ(list.instanceCount, 1);
    // The hidden spheres would share the visible one's key, so a sphere let through by mistake
    // shows up as a longer list, and a stray skinned mesh as a higher count.
    ASSERT_EQ(list.opaque.size(), 1u);
    EXPECT_EQ(list.opaque.begin()->second.size(), 1u);
}

TEST_F(SceneCollectorTest, GroupsIdenticalMeshesAndSeparatesWaterAndCapsuleRatios) {
    for (int i = 0; i < 5; ++i) {
        GameObject& house = world.CreateObject("house");
        house.transform().localPosition = {static_cast<float>(i) * 10, 0, 0};
        // The heights run from 3 to 7, yet all five houses belong in one list: size goes into the
        // instance's matrix and not into the key.
        Mesh(house, PrimitiveShape::Box, {4, static_cast<float>(3 + i), 4}, {0.5f, 0.5f, 0.5f, 1});
    }
    GameObject& hero = world.CreateObject("hero");
    Mesh(hero, PrimitiveShape::Capsule, {0.8f, 1.8f, 0.8f}, {1, 1, 1, 1});
    GameObject& pole = world.CreateObject("pole");
    Mesh(pole, PrimitiveShape::Capsule, {0.2f, 4, 0.2f}, {1, 1, 1, 1});
    // Water: the layer is on the root, the surface is its child part.
    GameObject& river = world.CreateObject("River");
    river.layer = kWater;
    GameObject& surface = world.CreateObject("part[0]", &river.transform());
    Mesh(surface, PrimitiveShape::Plane, {36, 0, 400}, {0.2f, 0.5f, 0.8f, 0.85f});
    // Without a material: the default colour.
    GameObject& bare = world.CreateObject("bare");
    // A renderer left at its defaults is a box, so it joins the houses' list.
    bare.AddComponent<MeshRenderer>();

    const auto list = CollectScene(world, kWater);
    // Five houses, the hero, the pole, the river's surface and the bare box; water counts as well.
    EXPECT_EQ(list.instanceCount, 9);
    const auto& boxes = list.opaque.at(MeshKey{PrimitiveShape::Box, 0});
    EXPECT_EQ(boxes.size(), 6u);
    // The bare box was created last, so back() relies on instances being collected in order of
    // creation.
    EXPECT_EQ(boxes.back().color, engine::render::kDefaultMeshColor);
    // The hero's 0.4 / 1.8 rounds to 14/64, about 0.219, while the pole's 0.1 / 4 = 0.025 is
    // clamped up to 0.05, so each needs a mesh of its own.
    const float heroRatio = engine::render::CapsuleRatio({0.8f, 1.8f, 0.8f});
    const float poleRatio = engine::render::CapsuleRatio({0.2f, 4, 0.2f});
    ASSERT_NE(heroRatio, poleRatio);
    EXPECT_EQ(list.opaque.at(MeshKey{PrimitiveShape::Capsule, heroRatio}).size(), 1u);
    EXPECT_EQ(list.opaque.at(MeshKey{PrimitiveShape::Capsule, poleRatio}).size(), 1u);
    ASSERT_EQ(list.water.size(), 1u);
    EXPECT_EQ(list.water.at(MeshKey{PrimitiveShape::Plane, 0}).size(), 1u);
    EXPECT_EQ(list.opaque.count(MeshKey{PrimitiveShape::Plane, 0}), 0u);

    // Without a water layer the river is an opaque plane like any other.
    const auto plain = CollectScene(world);
    EXPECT_TRUE(plain.water.empty());
    EXPECT_EQ(plain.opaque.at(MeshKey{PrimitiveShape::Plane, 0}).size(), 1u);
}

// A capsule's mesh is built for its ratio, so the size matrix must bring it to the renderer's
// size on every axis, whatever the quantised ratio.
TEST_F(SceneCollectorTest, CapsulesAreScaledToTheirSizeOnEveryAxis) {
    // The unequal diameters average to a radius of 0.4, and 0.4 / 1.9 rounds to 13/64. The mesh is
    // therefore 0.40625 wide, and the matrix has to stretch x by about 1.72 and z by about 2.22 to
    // reach 0.7 and 0.9.
    const Vec3 size{0.7f, 1.9f, 0.9f};
    const MeshKey key{PrimitiveShape::Capsule, engine::render::CapsuleRatio(size)};
    const glm::mat4 m = engine::render::SizeMatrix(key, size);
    const auto mesh = engine::render::BuildPrimitive(key.shape, key.capsuleRatio);
    // The bounds start inside out, so the first vertex replaces both.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const auto& v : mesh.vertices) {
        const glm::vec3 p = Apply(m, {v.position.x, v.position.y, v.position.z});
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    ExpectNear(hi - lo, {size.x, size.y, size.z});
}

// A model renderer with a stand-in (a capsule on a child) and an attachment (a box on another
// child): a model that reads is drawn posed, its stand-in only casts the shadow and the
// attachment moves with its bone; a broken file is one log line and the stand-in is drawn.
TEST(SceneCollector, AModelThatReadsReplacesItsStandInAndABrokenOneDoesNot) {
    hrtest::TempDir dir;
    const auto good = engine::model::WriteGlb(testing_models::SmallRig());
    hrtest::WriteFile(dir / "rig.glb", std::string(good.begin(), good.end()));
    hrtest::WriteFile(dir / "broken.glb", std::string(good.begin(), good.begin() + 100));
    std::vector<std::string> errors;
    const engine::LogSinkId sink = engine::Log::AddSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    engine::render::ModelLibrary library;
    library.SetRoot(dir.path().string());
    struct Case {
        const char* file;
        bool drawn;
    };
    for (const Case& c : {Case{"rig.glb", true}, Case{"broken.glb", false}, Case{"broken.glb", false}, Case{"missing.glb", false}}) {
        SCOPED_TRACE(c.file);
        engine::World world;
        GameObject& hero = world.CreateObject("hero");
        hero.transform().localPosition = {10, 0, 0};
        auto* look = hero.AddComponent<engine::ModelRenderer>();
        look->model = c.file;
        look->Play("raise", false);
        look->Advance(1);
        GameObject& standIn = world.CreateObject("standIn", &hero.transform());
        standIn.AddComponent<MeshRenderer>()->shape = PrimitiveShape::Capsule;
        GameObject& pack = world.CreateObject("pack", &hero.transform());
        pack.transform().localPosition = {2, 0, 0};
        pack.AddComponent<MeshRenderer>();
        look->standIns = {engine::HandleOf(&standIn)};
        look->attachments = {{engine::HandleOf(&pack), "arm"}};
        look->glowScale["plate"] = 0.25f;
        const auto list = CollectScene(world, -1, &library);
        ASSERT_EQ(list.models.size(), c.drawn ? 1u : 0u);
        glm::vec3 packAt{};
        int standIns = 0;
        for (const auto& [key, instances] : list.opaque) {
            ASSERT_EQ(instances.size(), 1u);
            if (key.shape == PrimitiveShape::Box) {
                packAt = glm::vec3(instances[0].model[3]);
                EXPECT_FALSE(instances[0].shadowOnly);
            } else {
                ++standIns;
                EXPECT_EQ(instances[0].shadowOnly, c.drawn);
            }
        }
        EXPECT_EQ(standIns, 1);
        if (c.drawn) {
            ExpectNear(glm::vec3(list.models[0].world[3]), {10, 0, 0});
            EXPECT_FLOAT_EQ(list.models[0].glowScale.at("plate"), 0.25f);
            // The arm is raised: the pack at its end has swung from x = 2 to y = 1.
            ExpectNear(packAt, {11, 1, 0});
        } else {
            ExpectNear(packAt, {12, 0, 0});
        }
        // Without a library nothing is read and the stand-in is drawn.
        EXPECT_TRUE(CollectScene(world).models.empty());
    }
    engine::Log::RemoveSink(sink);
    // One line for each file that cannot be read, however often it is asked for.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("Model broken.glb: "), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("truncated"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("Model missing.glb: cannot open the file"), std::string::npos) << errors[1];
}

// A crowd's members are model instances where the gather puts them: turned by their yaw,
// posed by their clip at its time (the arm raised half way at 0.5 s), the named material
// tinted, the wheel nodes rolled; a member of a model the crowd lacks, or one that cannot be
// read, is left out. Without a library (headless) the gather is never called.
TEST(SceneCollector, ACrowdsMembersAreModelInstancesWhereTheGatherPutsThem) {
    hrtest::TempDir dir;
    const auto good = engine::model::WriteGlb(testing_models::SmallRig());
    hrtest::WriteFile(dir / "rig.glb", std::string(good.begin(), good.end()));
    engine::render::ModelLibrary library;
    library.SetRoot(dir.path().string());
    engine::World world;
    auto* crowd = world.CreateObject("crowd").AddComponent<engine::ModelCrowd>();
    crowd->models = {"rig.glb", "missing.glb"};
    crowd->clips = {"raise"};
    crowd->wheelNodes = {"root"};
    crowd->tintMaterial = "plate";
    int asked = 0;
    crowd->gather = [&](std::vector<engine::ModelCrowd::Member>& out) {
        ++asked;
        EXPECT_TRUE(out.empty());
        out.push_back({0, 0, 0.5f, {5, 0, 0}, 90, 0, {0.5f, 1, 1, 1}});
        out.push_back({0, -1, 0, {0, 0, 7}, 0, 90, {}});
        out.push_back({1, 0, 0, {9, 9, 9}, 0, 0, {}});  // unreadable
        out.push_back({2, 0, 0, {9, 9, 9}, 0, 0, {}});  // no such model
    };
    EXPECT_TRUE(CollectScene(world).models.empty());
    EXPECT_EQ(asked, 0);
    const auto list = CollectScene(world, -1, &library);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(list.models.size(), 2u);
    const auto& a = list.models[0];
    ExpectNear(glm::vec3(a.world[3]), {5, 0, 0});
    ExpectNear(Apply(a.world, {0, 0, 1}), {6, 0, 0});  // 90 degrees of yaw: +z turns to +x
    EXPECT_EQ(a.current.name, "raise");
    EXPECT_FLOAT_EQ(a.current.time, 0.5f);
    EXPECT_EQ(a.tintMaterial, "plate");
    EXPECT_FLOAT_EQ(a.tint.r, 0.5f);
    // The arm's vertex at x = 2 has swung 45 degrees up about the joint at x = 1.
    ExpectNear(Apply(a.bones[1], {2, 0, 0}), {1 + std::sqrt(0.5f), std::sqrt(0.5f), 0});
    const auto& b = list.models[1];
    ExpectNear(glm::vec3(b.world[3]), {0, 0, 7});
    EXPECT_TRUE(b.current.name.empty());
    ASSERT_EQ(b.nodeTurns.count("root"), 1u);
    // The root rolled 90 degrees about x: the arm's vertex, off along +x, stays; one along +y turns to +z.
    ExpectNear(Apply(b.bones[0], {0, 1, 0}), {0, 0, 1});
}

}  // namespace
