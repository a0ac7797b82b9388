// Poses, skinning and the clip blend of a model renderer, on the small rig of ModelFixtures.h.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/graphics/ModelRenderer.h"
#include "engine/model/Model.h"
#include "tests/engine/model/ModelFixtures.h"

namespace {

using namespace engine::model;

glm::vec3 Skinned(const Model& m, std::vector<ClipSample> clips, std::size_t vertex = 0) {
    std::vector<NodePose> pose;
    SamplePose(m, clips, pose);
    std::vector<glm::mat4> bones;
    BoneMatrices(m, pose, bones);
    return SkinnedPosition(m.vertices[vertex], bones);
}

void ExpectNear(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(ModelPose, AVertexOnABoneMovesAsTheBonesClipSays) {
    const Model m = testing_models::SmallRig();
    const int raise = m.FindClip("raise");
    ASSERT_GE(raise, 0);
    // At rest the bone's matrix undoes its inverse bind: the vertex stays where it was modelled.
    ExpectNear(Skinned(m, {}), {2, 0, 0});
    const float h = std::sqrt(0.5f);
    struct Case {
        float time;
        glm::vec3 expected;
    };
    for (const Case& c : {Case{0, {2, 0, 0}}, Case{0.5f, {1 + h, h, 0}}, Case{1, {1, 1, 0}}, Case{5, {1, 1, 0}}, Case{-1, {2, 0, 0}}}) {
        SCOPED_TRACE(c.time);
        ExpectNear(Skinned(m, {{raise, c.time, 1}}), c.expected);
    }
    // A vertex at the joint itself does not move.
    ExpectNear(Skinned(m, {{raise, 1, 1}}, 1), {1, 0, 0.5f});
}

TEST(ModelPose, ClipsBlendByTheirWeights) {
    const Model m = testing_models::SmallRig();
    const int rest = m.FindClip("rest"), raise = m.FindClip("raise");
    const float h = std::sqrt(0.5f);
    // Half of the arm at rest and half of it raised is the arm at 45 degrees.
    ExpectNear(Skinned(m, {{rest, 1, 0.5f}, {raise, 1, 0.5f}}), {1 + h, h, 0});
    ExpectNear(Skinned(m, {{rest, 1, 1}, {raise, 1, 0}}), {2, 0, 0});
    ExpectNear(Skinned(m, {{rest, 1, 0}, {raise, 1, 1}}), {1, 1, 0});
    // An unknown clip counts as nothing.
    ExpectNear(Skinned(m, {{7, 1, 1}, {raise, 1, 1}}), {1, 1, 0});
}

TEST(ModelRenderer, ANewClipBlendsInOverTheBlendTime) {
    engine::World world;
    auto* r = world.CreateObject("hero").AddComponent<engine::ModelRenderer>();
    r->Play("rest");
    EXPECT_FLOAT_EQ(r->blendWeight(), 1);
    r->Advance(1);
    r->Play("raise", false);
    EXPECT_EQ(r->current().name, "raise");
    EXPECT_EQ(r->previous().name, "rest");
    EXPECT_FALSE(r->current().loop);
    EXPECT_FLOAT_EQ(r->blendWeight(), 0);
    r->Advance(0.1f);  // half the 0.2 s blend
    EXPECT_NEAR(r->blendWeight(), 0.5f, 1e-5f);
    EXPECT_NEAR(r->current().time, 0.1f, 1e-5f);
    EXPECT_NEAR(r->previous().time, 1.1f, 1e-5f);
    // The pose at that moment: half rest, half a tenth of the way into the raise.
    const Model m = testing_models::SmallRig();
    const glm::vec3 p = Skinned(m, {{m.FindClip(r->previous().name), r->previous().time, 1 - r->blendWeight()},
                                    {m.FindClip(r->current().name), r->current().time, r->blendWeight()}});
    const float a = glm::radians(4.5f);  // half of 10 % of 90 degrees
    ExpectNear(p, {1 + std::cos(a), std::sin(a), 0});
    r->Advance(0.1f);
    EXPECT_FLOAT_EQ(r->blendWeight(), 1);
    // Playing what already plays neither restarts it nor blends.
    r->Play("raise", false);
    EXPECT_NEAR(r->current().time, 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(r->blendWeight(), 1);
}

}  // namespace
