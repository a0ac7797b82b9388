// The triangle meshes of the primitive shapes a MeshRenderer names, built on the CPU once per
// shape and handed to the GPU by the scene renderer. Box, sphere, cylinder and plane are unit
// meshes (extent 1 on each axis, centred on the origin) that the renderer scales by the
// renderer's `size`; a capsule's hemispherical caps do not survive a non-uniform scale, so its
// mesh is built for the ratio of its diameter to its height and scaled uniformly by the height.
//
// Space: the engine's (x right, y up, z forward). For every triangle (a, b, c) the cross product
// (b - a) x (c - a) points away from the shape's inside, and every normal points outwards, unit
// length; the renderer sets its front-face rule to match.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/graphics/MeshRenderer.h"

namespace engine::render {

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
};

// How finely round shapes are cut: Full for what is seen, Coarse (a quarter of the triangles) for
// what only its outline matters of at a shadow map's texel size.
enum class MeshDetail { Full, Coarse };

// The unit mesh of `shape`. For a capsule, `capsuleRadiusOverHeight` (clamped to 0.05..0.5) is
// the radius divided by the full height; the mesh then has height 1 and that radius.
MeshData BuildPrimitive(PrimitiveShape shape, float capsuleRadiusOverHeight = 0.25f, MeshDetail detail = MeshDetail::Full);

// The radius-to-height ratio a capsule of `size` is built for (the mean of its X and Z
// diameters over two, over its height), quantised to 1/64 so nearby sizes share one mesh.
float CapsuleRatio(Vec3 size);

}  // namespace engine::render
