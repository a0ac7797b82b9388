// Thin occluders fade while a camera finds them between it and its target, and come back after.
#include "platform/camera_rig/ThinOccluder.h"

#include <gtest/gtest.h>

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

}  // namespace
