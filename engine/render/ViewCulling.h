// Which instances a view can show at all, so the renderer hands the rasteriser only those: the
// sphere around a unit primitive mesh placed by its model matrix, and the six planes of a
// view volume taken from a view-projection matrix (perspective or orthographic, OpenGL's clip
// space). A sphere is dropped only when it lies wholly outside one plane, so nothing visible
// is ever dropped; a few spheres near the volume's corners are kept without showing.
#pragma once

#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine::render {

struct BoundingSphere {
    glm::vec3 centre{0.0f};
    float radius = 0;
};

// The smallest sphere about the mesh's centre holding the unit cube [-0.5, 0.5]^3 (which
// holds every primitive mesh, PrimitiveMesh.h) as `model` places it, shear included.
BoundingSphere BoundsOf(const glm::mat4& model);

class ViewVolume {
public:
    explicit ViewVolume(const glm::mat4& viewProjection);
    // False only when no point of the sphere is inside the volume's planes.
    bool MayShow(const BoundingSphere& sphere) const;

private:
    std::array<glm::vec4, 6> planes_{};  // normalised; inside where dot(n, p) + d >= 0
};

// The distance from the eye beyond which squared-exponential fog of `density` (colour mixed
// towards the fog by 1 - exp(-(d * density)^2)) leaves less than 1/512 of a surface's own
// colour: under half a step of an 8-bit channel, so nothing there can be told from the fog.
float FogOpaqueDistance(float density);

}  // namespace engine::render
