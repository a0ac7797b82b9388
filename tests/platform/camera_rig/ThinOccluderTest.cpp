// Thin occluders fade while a camera finds them between it and its target, and come back after.
#include "platform/camera_rig/ThinOccluder.h"

#include <gtest/gtest.h>

#include "engine/graphics/MeshBatch.h"
#include "engine/graphics/MeshRenderer.h"

namespace {

using namespace engine;
using platform::camera_rig::MarkOccluders;
using platform::camera_rig::ThinOccluder;

// A camera that looks from `eye` at `target` each frame, as the following cameras do.
class Looker : public Component {
public:
    Vec3 eye{}, target{};
    bool looking = true;
    void LateUpdate() override {
        if (looking) MarkOccluders(world(), eye, target);
    }
};

struct Street {
    World world;
    GameObject& tree = world.CreateObject("Tree");
    MeshRenderer* trunk;
    MeshRenderer* crown;
    ThinOccluder* occluder;
    Looker* camera;

    Street() {
        tree.transform().localPosition = {0, 0, 5};
        trunk = Part("trunk", {0, 3, 0}, {0.6f, 6, 0.6f});
        crown = Part("crown", {0, 7, 0}, {4, 3, 4});
        occluder = tree.AddComponent<ThinOccluder>();
        camera = world.CreateObject("camera").AddComponent<Looker>();
        world.Tick(0);
    }
    MeshRenderer* Part(const char* name, Vec3 at, Vec3 size) {
        GameObject& o = world.CreateObject(name, &tree.transform());
        o.transform().localPosition = at;
        auto* mesh = o.AddComponent<MeshRenderer>();
        mesh->size = size;
        return mesh;
    }
    void Seconds(double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) world.Tick(1.0 / 60);
    }
};

TEST(ThinOccluder, ACanopyBetweenTheCameraAndTheHeroFadesToAThirdAndBack) {
    Street s;
    // From above and behind, down to the hero's chest through the crown (z 3..7, y 5.5..8.5).
    s.camera->eye = {0, 9, 1};
    s.camera->target = {0, 1.5f, 9};
    s.Seconds(0.1);
    EXPECT_LT(s.occluder->alpha(), 0.9f) << "fading";
    EXPECT_GT(s.occluder->alpha(), 0.35f) << "over about 0.2 s, not at once";
    s.Seconds(0.2);
    EXPECT_FLOAT_EQ(s.occluder->alpha(), 0.3f);
    EXPECT_FLOAT_EQ(s.crown->fade, 0.3f);
    EXPECT_FLOAT_EQ(s.trunk->fade, 0.3f) << "the whole tree fades";
    // The camera turns away: it comes back.
    s.camera->target = {8, 1.5f, 1};
    s.Seconds(0.1);
    EXPECT_GT(s.occluder->alpha(), 0.35f);
    EXPECT_LT(s.occluder->alpha(), 0.95f);
    s.Seconds(0.2);
    EXPECT_FLOAT_EQ(s.occluder->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(s.crown->fade, 1.0f);
}

TEST(ThinOccluder, ACanopyBesideTheSightLineOrNoCameraLeavesItWhole) {
    struct Case {
        const char* what;
        Vec3 eye, target;
        bool looking;
    } cases[] = {
        {"beside: the line passes 1 m to its side", {3, 7, 0}, {3, 1.5f, 10}, true},
        {"below the crown, beside the trunk", {1, 1.5f, 0}, {1, 1.5f, 10}, true},
        {"in front of it: the hero nearer than the tree", {0, 7, -5}, {0, 1.5f, 2}, true},
        {"no camera looks", {0, 9, 1}, {0, 1.5f, 9}, false},
    };
    for (const Case& c : cases) {
        Street s;
        s.camera->eye = c.eye;
        s.camera->target = c.target;
        s.camera->looking = c.looking;
        s.Seconds(0.5);
        EXPECT_FLOAT_EQ(s.occluder->alpha(), 1.0f) << c.what;
        EXPECT_FLOAT_EQ(s.crown->fade, 1.0f) << c.what;
    }
}

// A batch of decoration a little down the street: a thin post and a plain kerb block beside it,
// both between the camera and the hero.
TEST(ThinOccluder, AThinBatchPieceInTheSightLineFadesAndComesBackAPlainOneNeverFades) {
    World world;
    GameObject& street = world.CreateObject("decoration");
    street.transform().localPosition = {0, 0, 5};
    auto* batch = street.AddComponent<MeshBatch>();
    bool filled = false;
    batch->SetFiller([&filled] {
        filled = true;
        MeshBatch::Piece post, kerb, farPost;
        post.position = {0, 2, 0};
        post.size = {0.2f, 4, 0.2f};
        post.thin = true;
        kerb.position = {0, 1.5f, 1};
        kerb.size = {2, 0.5f, 0.3f};
        farPost = post;
        farPost.position = {6, 2, 0};
        return std::vector<MeshBatch::Piece>{post, kerb, farPost};
    });
    auto* camera = world.CreateObject("camera").AddComponent<Looker>();
    camera->eye = {0, 2, 0};
    camera->target = {0, 1.5f, 10};
    auto seconds = [&](double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) world.Tick(1.0 / 60);
    };
    world.Tick(0);
    seconds(0.3);
    EXPECT_FALSE(filled) << "marking never makes the pieces (a headless game never draws)";
    EXPECT_FLOAT_EQ(batch->fade(0), 1.0f);

    ASSERT_EQ(batch->pieces().size(), 3u);  // the first draw makes them
    seconds(0.1);
    EXPECT_LT(batch->fade(0), 0.9f) << "fading";
    EXPECT_GT(batch->fade(0), 0.35f) << "over about 0.2 s, not at once";
    seconds(0.2);
    EXPECT_FLOAT_EQ(batch->fade(0), 0.3f);
    EXPECT_FLOAT_EQ(batch->fade(1), 1.0f) << "a piece not flagged thin stays whole in the sight line";
    EXPECT_FLOAT_EQ(batch->fade(2), 1.0f) << "a thin piece beside the sight line stays whole";
    // The hero walks off to the side: the post comes back.
    camera->target = {-8, 1.5f, 3};
    seconds(0.1);
    EXPECT_GT(batch->fade(0), 0.35f);
    EXPECT_LT(batch->fade(0), 0.95f);
    seconds(0.2);
    EXPECT_FLOAT_EQ(batch->fade(0), 1.0f);
}

}  // namespace
