/*
 * Checks how renderers share or copy materials, how blend shapes alter a mesh's drawn size, and
 * what a fresh renderer holds. The renderer tests create components through a World and use raw
 * pointers to them while that World is alive. In the material tests the order of calls matters:
 * SetSharedMaterials fills the slots with common objects, sharedMaterial() reads a slot as it
 * stands, and material() or materials() first swaps in private copies. Lookups through
 * FindObjectOfType confirm that derived renderers are found under their base types.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/SkinnedMeshRenderer.h"
#include "engine/graphics/SpriteRenderer.h"

using namespace engine;

namespace {

TEST(MaterialTest, FloatPropertiesReadTheirFallbackUntilSetAndKeepTheLastValue) {
    Material m("Dissolve", {0.5f, 0.25f, 1, 1});
    EXPECT_EQ(m.name, "Dissolve");
    EXPECT_EQ(m.color, (Color{0.5f, 0.25f, 1, 1}));
    EXPECT_FALSE(m.HasProperty("_Cutoff"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff"), 0);
    // The fallback is handed back and not stored: the read before this one gave 0, yet this one
    // still gets its own 0.75.
    EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff", 0.75f), 0.75f);
    m.SetFloat("_Cutoff", 0.2f);
    // Writing a name twice replaces its value, so the three SetFloat calls leave two entries in
    // floats().
    m.SetFloat("_Cutoff", 0.3f);
    m.SetFloat("_BumpAmt", 128);
    EXPECT_TRUE(m.HasProperty("_Cutoff"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Cutoff", 0.75f), 0.3f);
    EXPECT_FLOAT_EQ(m.GetFloat("_BumpAmt"), 128);
    EXPECT_EQ(m.floats().size(), 2u);
    EXPECT_FALSE(m.HasProperty("_cutoff")) << "names are case-sensitive";
}

// Members are initialised in the order they are declared, so world must stay above a and b, whose
// initialisers create objects in it.
class RendererTest : public ::testing::Test {
protected:
    World world;
    std::shared_ptr<Material> shared = std::make_shared<Material>("Glass");
    MeshRenderer* a = world.CreateObject("a").AddComponent<MeshRenderer>();
    MeshRenderer* b = world.CreateObject("b").AddComponent<MeshRenderer>();
};

TEST_F(RendererTest, SharedMaterialsAreTheSameObjectForEveryRendererHoldingThem) {
    a->SetSharedMaterials({shared});
    b->SetSharedMaterials({shared});
    a->sharedMaterial()->SetFloat("_BumpAmt", 5);
    EXPECT_FLOAT_EQ(b->sharedMaterial()->GetFloat("_BumpAmt"), 5);
    EXPECT_EQ(a->sharedMaterials()[0], shared);
}

TEST_F(RendererTest, OwnMaterialsAreCopiedOnceAndChangesStayWithTheRenderer) {
    shared->SetFloat("_Cutoff", 0.5f);
    a->SetSharedMaterials({shared, nullptr});
    b->SetSharedMaterials({shared});

    // This first call makes the copies. The 0.5 was set on the shared material beforehand, so it
    // is carried over; the 0.9 written later goes to the copy alone.
    const auto& own = a->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], shared);
    EXPECT_EQ(own[1], nullptr) << "an empty slot stays empty";
    EXPECT_FLOAT_EQ(own[0]->GetFloat("_Cutoff"), 0.5f) << "the copy starts as the shared material";
    // material() is slot 0 of materials(), and it reuses the copy that already exists.
    Material* first = a->material();
    EXPECT_EQ(first, own[0].get());
    first->SetFloat("_Cutoff", 0.9f);

    EXPECT_FLOAT_EQ(shared->GetFloat("_Cutoff"), 0.5f);
    EXPECT_FLOAT_EQ(b->sharedMaterial()->GetFloat("_Cutoff"), 0.5f);
    EXPECT_EQ(a->material(), first) << "a second call must not copy again";
    EXPECT_FLOAT_EQ(a->sharedMaterial()->GetFloat("_Cutoff"), 0.9f) << "the renderer now draws its copy";

    // New shared materials are copied again on the next call.
    a->SetSharedMaterials({shared});
    // Read sharedMaterial() before material() here: once material() has made a copy,
    // sharedMaterial() returns that copy and this comparison would fail.
    EXPECT_EQ(a->sharedMaterial(), shared.get());
    EXPECT_NE(a->material(), shared.get());
}

TEST_F(RendererTest, AssignedOwnMaterialsAreUsedAsTheyAre) {
    auto mine = std::make_shared<Material>("Mine");
    a->SetMaterials({mine});
    // Unlike materials given through SetSharedMaterials, these count as the renderer's own from
    // the start, so material() returns the same object without copying it.
    EXPECT_EQ(a->material(), mine.get());
    EXPECT_EQ(b->material(), nullptr) << "a renderer without materials has none to give";
    EXPECT_EQ(b->sharedMaterial(), nullptr);
}

TEST_F(RendererTest, AMeshDescribesItsShapeAndSize) {
    a->shape = PrimitiveShape::Capsule;
    a->size = {0.5f, 2, 0.5f};
    // Both a and b match the type; the one created first is returned.
    EXPECT_EQ(world.FindObjectOfType<MeshRenderer>(), a);
    EXPECT_EQ(a->shape, PrimitiveShape::Capsule);
    // Nothing was assigned to b, so it shows the defaults, a box of 1 x 1 x 1, and that a's values
    // did not spill over.
    EXPECT_EQ(b->shape, PrimitiveShape::Box);
    EXPECT_EQ(b->size, (Vec3{1, 1, 1}));
}

TEST(SkinnedMeshRendererTest, WeightsOfTheMeshsBlendShapesAreKeptAndOthersRefusedWithOneLogLine) {
    World world;
    auto* skin = world.CreateObject("pack").AddComponent<SkinnedMeshRenderer>();
    EXPECT_EQ(skin->blendShapeCount(), 0);
    skin->SetBlendShapeCount(2);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 0);
    skin->SetBlendShapeWeight(0, 42.5f);
    skin->SetBlendShapeWeight(1, 100);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 42.5f);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(1), 100);

    ScopedLogCapture log;
    // With two shapes the valid indices are 0 and 1: 2 is just past the end, -1 is below the start
    // and 7 is far out. Three refused writes must still add up to one log line.
    for (int index : {2, -1, 7}) skin->SetBlendShapeWeight(index, 50);
    EXPECT_EQ(log.Count("SkinnedMeshRenderer: pack has 2 blend shapes"), 1);
    // Reading a shape that does not exist gives 0 and does not fail.
    for (int index : {2, -1, 7}) EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(index), 0);

    // Shrinking keeps the weights below the new count. Shape 1 held 100, so growing back to two
    // shapes must give 0 and not bring the old weight back.
    skin->SetBlendShapeCount(1);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(0), 42.5f);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(1), 0) << "a dropped shape has no weight";
    skin->SetBlendShapeCount(2);
    EXPECT_FLOAT_EQ(skin->GetBlendShapeWeight(1), 0) << "a shape added again starts at 0";
    // A skinned mesh is a mesh: it is found as one, and takes a pair of shared materials.
    EXPECT_EQ(world.FindObjectOfType<MeshRenderer>(), skin);
    auto body = std::make_shared<Material>("Body"), face = std::make_shared<Material>("Face");
    skin->SetSharedMaterials({body, face});
    ASSERT_EQ(skin->sharedMaterials().size(), 2u);
    EXPECT_EQ(skin->sharedMaterials()[1], face);
}

// Each shape moves the drawn size by its change in proportion to its weight, clamped to 0..100;
// a plain mesh is drawn at its size.
TEST(SkinnedMeshRendererTest, BlendShapesChangeTheDrawnSizeInProportionToTheirWeights) {
    World world;
    auto* skin = world.CreateObject("pack").AddComponent<SkinnedMeshRenderer>();
    skin->size = {1, 0.4f, 0.5f};
    skin->SetBlendShapeCount(2);
    skin->SetBlendShapeSizeChange(0, {0, 0.6f, 0.5f});
    skin->SetBlendShapeSizeChange(1, {2, 0, 0});
    struct Case {
        float unfold, widen;
        Vec3 drawn;
    };
    // The changes add up on top of the size. At weights 100 and 25, x is 1 + 2 x 0.25 = 1.5, y is
    // 0.4 + 0.6 = 1 and z is 0.5 + 0.5 = 1. A weight of 250 draws like 100, and -40 like 0.
    const Case cases[] = {
        {0, 0, {1, 0.4f, 0.5f}},    {50, 0, {1, 0.7f, 0.75f}},  {100, 0, {1, 1, 1}},
        {100, 25, {1.5f, 1, 1}},    {250, 0, {1, 1, 1}},        {-40, 0, {1, 0.4f, 0.5f}},
    };
    for (const Case& c : cases) {
        skin->SetBlendShapeWeight(0, c.unfold);
        skin->SetBlendShapeWeight(1, c.widen);
        const Vec3 d = skin->DrawnSize();
        EXPECT_NEAR(d.x, c.drawn.x, 1e-5f) << c.unfold << " " << c.widen;
        EXPECT_NEAR(d.y, c.drawn.y, 1e-5f) << c.unfold << " " << c.widen;
        EXPECT_NEAR(d.z, c.drawn.z, 1e-5f) << c.unfold << " " << c.widen;
    }
    ScopedLogCapture log;
    skin->SetBlendShapeSizeChange(5, {9, 9, 9});
    EXPECT_EQ(log.Count("the size change of shape 5 is ignored"), 1);
    auto* plain = world.CreateObject("box").AddComponent<MeshRenderer>();
    plain->size = {2, 3, 4};
    EXPECT_EQ(plain->DrawnSize(), (Vec3{2, 3, 4}));
}

TEST(SpriteRendererTest, ASpriteRendererIsARendererWithAPictureAndATint) {
    World world;
    auto* sprite = world.CreateObject("spark").AddComponent<SpriteRenderer>();
    EXPECT_EQ(sprite->sprite, nullptr);
    EXPECT_EQ(sprite->color, Color{});
    auto texture = std::make_shared<Texture>(4, 4);
    sprite->sprite = Sprite::CreateWhole(texture);
    sprite->SetSharedMaterials({std::make_shared<Material>("Dissolve")});
    EXPECT_EQ(world.FindObjectOfType<Renderer>(), sprite);
    // material() returns a copy here, and the copy keeps the name of the shared material.
    EXPECT_EQ(sprite->material()->name, "Dissolve");
    EXPECT_TRUE(sprite->sprite->IsValid());
}

}  // namespace
