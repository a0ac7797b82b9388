#include "engine/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>

namespace engine::render {
namespace {

constexpr float kPi = 3.14159265358979f;
// How finely the round shapes are cut.
struct Cuts {
    int segments;  // around the vertical axis
    int rings;     // pole to pole on a sphere, twice those of each cap on a capsule
};
Cuts CutsFor(MeshDetail detail) { return detail == MeshDetail::Coarse ? Cuts{12, 6} : Cuts{24, 12}; }

void AddQuad(MeshData& m, Vec3 origin, Vec3 right, Vec3 up, Vec3 normal) {
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({origin, normal});
    m.vertices.push_back({origin + right, normal});
    m.vertices.push_back({origin + right + up, normal});
    m.vertices.push_back({origin + up, normal});
    // Wind so that (b - a) x (c - a) follows the normal.
    const bool along = right.Cross(up).Dot(normal) > 0;
    if (along)
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
        m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

MeshData Box() {
    MeshData m;
    const float h = 0.5f;
    AddQuad(m, {-h, -h, h}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    AddQuad(m, {h, -h, -h}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    AddQuad(m, {h, -h, h}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0});
    AddQuad(m, {-h, -h, -h}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0});
    AddQuad(m, {-h, h, h}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
    AddQuad(m, {-h, -h, -h}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    return m;
}

MeshData Plane() {
    MeshData m;
    AddQuad(m, {-0.5f, 0, -0.5f}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    return m;
}

// Rings of vertices from `rings` (angle from the top pole, centre height), joined into bands.
// Each ring is segments + 1 vertices so the seam has its own copy.
struct Ring {
    float polar;    // 0 at the top pole, pi at the bottom
    float centreY;  // height of the sphere centre this ring belongs to
    float radius;
};

void AddRings(MeshData& m, const std::vector<Ring>& rings, int segments) {
    const auto first = static_cast<std::uint32_t>(m.vertices.size());
    for (const Ring& r : rings) {
        const float s = std::sin(r.polar), c = std::cos(r.polar);
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / segments;
            const Vec3 n{s * std::sin(a), c, s * std::cos(a)};
            m.vertices.push_back({Vec3{n.x * r.radius, r.centreY + n.y * r.radius, n.z * r.radius}, n});
        }
    }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t ring = 0; ring + 1 < rings.size(); ++ring) {
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            const std::uint32_t a = first + ring * stride + i, b = a + 1, c = a + stride, d = c + 1;
            // Going round with i turns from +Z towards +X; seen from outside, the upper ring
            // first gives (b - a) x (c - a) pointing outwards.
            m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
        }
    }
}

MeshData Sphere(Cuts cuts) {
    MeshData m;
    std::vector<Ring> rings;
    for (int j = 0; j <= cuts.rings; ++j) rings.push_back({kPi * static_cast<float>(j) / cuts.rings, 0, 0.5f});
    AddRings(m, rings, cuts.segments);
    return m;
}

MeshData Capsule(float ratio, Cuts cuts) {
    const float r = std::clamp(ratio, 0.05f, 0.5f);
    const float half = 0.5f - r;  // centre height of each cap
    MeshData m;
    std::vector<Ring> rings;
    const int capRings = cuts.rings / 2;
    for (int j = 0; j <= capRings; ++j) rings.push_back({0.5f * kPi * static_cast<float>(j) / capRings, half, r});
    // A capsule as round as it is tall is a sphere: its caps share the equator ring.
    for (int j = half > 0 ? 0 : 1; j <= capRings; ++j)
        rings.push_back({0.5f * kPi + 0.5f * kPi * static_cast<float>(j) / capRings, -half, r});
    AddRings(m, rings, cuts.segments);
    return m;
}

MeshData Cylinder(int segments) {
    MeshData m;
    // The side: two rings with horizontal normals.
    const auto side = static_cast<std::uint32_t>(m.vertices.size());
    for (float y : {0.5f, -0.5f})
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / segments;
            const Vec3 n{std::sin(a), 0, std::cos(a)};
            m.vertices.push_back({Vec3{n.x * 0.5f, y, n.z * 0.5f}, n});
        }
    const auto stride = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
        const std::uint32_t a = side + i, b = a + 1, c = a + stride, d = c + 1;
        m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
    // The caps: a fan round a centre vertex each.
    for (float y : {0.5f, -0.5f}) {
        const Vec3 n{0, y > 0 ? 1.0f : -1.0f, 0};
        const auto centre = static_cast<std::uint32_t>(m.vertices.size());
        m.vertices.push_back({Vec3{0, y, 0}, n});
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / segments;
            m.vertices.push_back({Vec3{std::sin(a) * 0.5f, y, std::cos(a) * 0.5f}, n});
        }
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
            const std::uint32_t a = centre + 1 + i, b = a + 1;
            if (y > 0)
                m.indices.insert(m.indices.end(), {centre, a, b});
            else
                m.indices.insert(m.indices.end(), {centre, b, a});
        }
    }
    return m;
}

}  // namespace

MeshData BuildPrimitive(PrimitiveShape shape, float capsuleRadiusOverHeight, MeshDetail detail) {
    const Cuts cuts = CutsFor(detail);
    switch (shape) {
        case PrimitiveShape::Box: return Box();
        case PrimitiveShape::Sphere: return Sphere(cuts);
        case PrimitiveShape::Cylinder: return Cylinder(cuts.segments);
        case PrimitiveShape::Capsule: return Capsule(capsuleRadiusOverHeight, cuts);
        case PrimitiveShape::Plane: return Plane();
    }
    return Box();
}

float CapsuleRatio(Vec3 size) {
    const float height = std::max(size.y, 1e-4f);
    const float radius = (std::fabs(size.x) + std::fabs(size.z)) * 0.25f;
    // Clamped after rounding, to the same range the mesh is built for.
    return std::clamp(std::round(radius / height * 64.0f) / 64.0f, 0.05f, 0.5f);
}

}  // namespace engine::render
