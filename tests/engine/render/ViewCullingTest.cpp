/*
 * Checks the arithmetic that decides what a view can leave out: the sphere around a placed unit
 * cube, the test of a sphere against the view's volume, and the distance at which fog hides a
 * surface. BoundsOf derives a sphere from a model matrix, and ViewVolume, made from a
 * view-projection matrix, says whether a sphere may show. The volume tests use spheres placed by
 * hand, so a fault in one half does not hide in the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/ViewCulling.h"

namespace {

using engine::render::BoundingSphere;
using engine::render::BoundsOf;
using engine::render::ViewVolume;

// The sphere is held from both sides: a corner outside it would let a visible object be culled,
// and a sphere larger than needed would keep objects that cannot be seen.
TEST(BoundsOfTest, HoldsEveryCornerOfThePlacedUnitCube) {
    struct Case {
        const char* what;
        glm::mat4 model;
    };
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), 0.7f, glm::normalize(glm::vec3(1, 2, 3)));
    // A child of a parent scaled unevenly and turned: its columns are no longer at right angles.
    const glm::mat4 sheared = glm::scale(glm::mat4(1.0f), glm::vec3(4, 1, 1)) * turned;
    const std::vector<Case> cases = {
        {"unit", glm::mat4(1.0f)},
        {"moved and stretched", glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(10, -3, 7)), glm::vec3(8, 0.2f, 3))},
        {"turned", glm::translate(glm::mat4(1.0f), glm::vec3(-5, 1, 2)) * turned},
        {"sheared", sheared},
        {"flat plane", glm::scale(glm::mat4(1.0f), glm::vec3(50, 1e-6f, 50))},
    };
    for (const Case& c : cases) {
        const BoundingSphere s = BoundsOf(c.model);
        float farthest = 0;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i pick the sign on x, y and z, so 0 to 7 visits each corner
            // once; 5, for example, is (0.5, -0.5, 0.5).
            const glm::vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
            const float d = glm::length(glm::vec3(c.model * glm::vec4(corner, 1)) - s.centre);
            // The relative slack covers rounding on large spheres, the absolute one on small ones.
            EXPECT_LE(d, s.radius * 1.0001f + 1e-5f) << c.what << " corner " << i;
            farthest = std::max(farthest, d);
        }
        // Tight: some corner lies on the sphere.
        EXPECT_NEAR(farthest, s.radius, 1e-3f * std::max(1.0f, s.radius)) << c.what;
    }
}

// A perspective camera at the origin looking along +Z, as the engine's views are set up.
glm::mat4 Camera(float near = 0.3f, float far = 100) {
    engine::render::ViewSetup view;
    view.position = {0, 0, 0};
    view.rotation = engine::Quat{};
    view.verticalFovDegrees = 60;
    view.nearPlane = near;
    view.farPlane = far;
    return engine::render::ViewProjection(view, 16.0f / 9);
}

TEST(ViewVolumeTest, KeepsWhatTouchesTheVolumeAndDropsWhatLiesWhollyOutside) {
    struct Case {
        const char* what;
        glm::vec3 centre;
        float radius;
        bool shown;
    };
    // At 10 units ahead the half height is 10 tan 30° = 5.77 and the half width 10.26.
    const std::vector<Case> cases = {
        {"straight ahead", {0, 0, 10}, 1, true},
        {"behind the eye", {0, 0, -5}, 1, false},
        {"behind, big enough to reach the near plane", {0, 0, -5}, 5.5f, true},
        {"beyond the far plane", {0, 0, 103}, 2, false},
        {"across the far plane", {0, 0, 101}, 2, true},
        {"off to the right", {14, 0, 10}, 2, false},
        {"overlapping the right edge", {11, 0, 10}, 2, true},
        {"above", {0, 9, 10}, 2, false},
        {"overlapping the top edge", {0, 6.5f, 10}, 2, true},
        {"off to the left", {-14, 0, 10}, 2, false},
        {"below", {0, -9, 10}, 2, false},
    };
    // The side planes slant, so the distance to them is shorter than the gap along x. At x = 14
    // the gap is 3.74 but the plane is about 2.6 away, still more than the radius of 2. The big
    // sphere behind the eye reaches z = 0.5, past the near plane at 0.3.
    const ViewVolume volume(Camera());
    for (const Case& c : cases) EXPECT_EQ(volume.MayShow({c.centre, c.radius}), c.shown) << c.what;
}

TEST(ViewVolumeTest, AnOrthographicViewFromAboveKeepsItsSquare) {
    engine::render::ViewSetup top;
    top.position = {0, 100, 0};
    // The view looks straight down, parallel to the Y axis, so +Z is given as the up direction to
    // fix the turn about the line of sight.
    top.rotation = engine::Quat::LookRotation(engine::Vec3{0, -1, 0}, engine::Vec3{0, 0, 1});
    top.orthographic = true;
    top.orthographicHalfHeight = 20;
    top.nearPlane = 0.5f;
    top.farPlane = 300;
    const ViewVolume volume(engine::render::ViewProjection(top, 1));
    EXPECT_TRUE(volume.MayShow({{0, 0, 0}, 1}));
    EXPECT_TRUE(volume.MayShow({{19, 0, -19}, 1}));
    // The square ends at 20 on each side: this sphere reaches in to 19.5, the next one to 20.5.
    EXPECT_TRUE(volume.MayShow({{21, 0, 0}, 1.5f}));
    EXPECT_FALSE(volume.MayShow({{22, 0, 0}, 1.5f}));
    EXPECT_FALSE(volume.MayShow({{0, 0, -25}, 1}));
    EXPECT_FALSE(volume.MayShow({{0, 110, 0}, 1}));  // above the camera
}

TEST(FogOpaqueDistanceTest, BeyondItTheFogLeavesUnderHalfAnEightBitStep) {
    for (const float density : {0.0019f, 0.01f, 0.1f}) {
        const float d = engine::render::FogOpaqueDistance(density);
        // The share falls to half a step where distance times density is about 2.5. With the check
        // at 95% of the distance, a density of 0.01 allows results from about 250 to 263.
        const float left = std::exp(-(d * density) * (d * density));  // the surface's own share
        EXPECT_LE(left, 0.5f / 255.0f) << density;
        // Not far beyond that: a little nearer, more than that share is left.
        const float nearer = d * 0.95f;
        EXPECT_GT(std::exp(-(nearer * density) * (nearer * density)), 1.0f / 512.0f) << density;
    }
    // Without fog no distance hides a surface, so the limit must be infinite and not the result of
    // a division by zero that is NaN.
    EXPECT_TRUE(std::isinf(engine::render::FogOpaqueDistance(0)));
}

}  // namespace
