#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "engine/render/PrimitiveMesh.h"

namespace {

using engine::PrimitiveShape;
using engine::Vec3;
using engine::render::BuildPrimitive;
using engine::render::MeshData;
using engine::render::MeshDetail;

struct ShapeCase {
    const char* name;
    PrimitiveShape shape;
    float capsuleRatio;
    Vec3 extentMin, extentMax;
};

const ShapeCase kShapes[] = {
    {"box", PrimitiveShape::Box, 0, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"sphere", PrimitiveShape::Sphere, 0, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"cylinder", PrimitiveShape::Cylinder, 0, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"slim capsule", PrimitiveShape::Capsule, 0.2f, {-0.2f, -0.5f, -0.2f}, {0.2f, 0.5f, 0.2f}},
    {"round capsule", PrimitiveShape::Capsule, 0.5f, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    {"plane", PrimitiveShape::Plane, 0, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
};

// Each shape at each detail: the coarse meshes must hold to the same rules.
class PrimitiveMeshTest : public ::testing::TestWithParam<std::tuple<ShapeCase, MeshDetail>> {};

// The front-face rule of the renderer relies on every triangle winding outwards; a flipped
// triangle would be culled from outside and leave a hole.
TEST_P(PrimitiveMeshTest, EveryTriangleWindsOutwardsAndNormalsAreUnitAndOutwards) {
    const auto& [c, detail] = GetParam();
    const MeshData m = BuildPrimitive(c.shape, c.capsuleRatio, detail);
    ASSERT_FALSE(m.indices.empty());
    ASSERT_EQ(m.indices.size() % 3, 0u);
    int degenerate = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        const Vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                   cc = m.vertices[m.indices[i + 2]].position;
        const Vec3 n = (b - a).Cross(cc - a);
        if (n.Length() < 1e-7f) {
            ++degenerate;  // the pole rows of a sphere close to a point
            continue;
        }
        const Vec3 centroid = (a + b + cc) * (1.0f / 3);
        // Convex shapes centred on the origin: outwards is away from the origin; a plane faces up.
        const Vec3 out = c.shape == PrimitiveShape::Plane ? Vec3{0, 1, 0} : centroid;
        EXPECT_GT(n.Dot(out), 0) << c.name << " triangle " << i / 3;
    }
    EXPECT_LE(degenerate, static_cast<int>(m.indices.size() / 3) / 4) << c.name;
    for (const auto& v : m.vertices) {
        EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f) << c.name;
        const Vec3 out = c.shape == PrimitiveShape::Plane ? Vec3{0, 1, 0} : v.position;
        EXPECT_GE(v.normal.Dot(out), -1e-5f) << c.name;
    }
}

TEST_P(PrimitiveMeshTest, FillsItsUnitExtentExactly) {
    const auto& [c, detail] = GetParam();
    const MeshData m = BuildPrimitive(c.shape, c.capsuleRatio, detail);
    Vec3 lo = m.vertices.front().position, hi = lo;
    for (const auto& v : m.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    EXPECT_NEAR(lo.x, c.extentMin.x, 1e-4f) << c.name;
    EXPECT_NEAR(lo.y, c.extentMin.y, 1e-4f) << c.name;
    EXPECT_NEAR(lo.z, c.extentMin.z, 1e-4f) << c.name;
    EXPECT_NEAR(hi.x, c.extentMax.x, 1e-4f) << c.name;
    EXPECT_NEAR(hi.y, c.extentMax.y, 1e-4f) << c.name;
    EXPECT_NEAR(hi.z, c.extentMax.z, 1e-4f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrimitiveMeshTest,
                         ::testing::Combine(::testing::ValuesIn(kShapes), ::testing::Values(MeshDetail::Full, MeshDetail::Coarse)),
                         [](const auto& info) {
                             std::string n = std::get<0>(info.param).name;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';
                             return n + (std::get<1>(info.param) == MeshDetail::Coarse ? "_coarse" : "");
                         });

// The coarse spheres and capsules cost little more than a quarter of the triangles and the
// cylinder half (what they are for); flat-sided shapes are the same at both details.
TEST(PrimitiveMeshDetailTest, CoarseRoundShapesHaveAboutAQuarterOfTheTriangles) {
    for (const ShapeCase& c : kShapes) {
        const auto full = BuildPrimitive(c.shape, c.capsuleRatio).indices.size();
        const auto coarse = BuildPrimitive(c.shape, c.capsuleRatio, MeshDetail::Coarse).indices.size();
        const bool round = c.shape == PrimitiveShape::Sphere || c.shape == PrimitiveShape::Capsule;
        if (round)
            EXPECT_LE(coarse * 10, full * 3) << c.name;
        else if (c.shape == PrimitiveShape::Cylinder)
            EXPECT_EQ(coarse * 2, full) << c.name;
        else
            EXPECT_EQ(coarse, full) << c.name;
    }
}

TEST(CapsuleRatioTest, IsRadiusOverHeightQuantisedAndClamped) {
    struct Case {
        Vec3 size;
        float ratio;
    };
    const Case cases[] = {
        {{0.8f, 1.8f, 0.8f}, std::round(0.4f / 1.8f * 64) / 64},  // a hero: radius 0.4, height 1.8
        {{1, 1, 1}, 0.5f},                                        // as wide as high: a sphere
        {{4, 1, 4}, 0.5f},                                        // wider than high: clamped
        {{0.01f, 10, 0.01f}, 0.05f},                              // a needle: clamped
        {{0.6f, 2, 1.0f}, std::round(0.2f * 64) / 64},           // unequal diameters: their mean
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(engine::render::CapsuleRatio(c.size), c.ratio);
}

}  // namespace
