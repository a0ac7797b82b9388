#include "engine/render/ViewCulling.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace engine::render {

BoundingSphere BoundsOf(const glm::mat4& model) {
    const glm::vec3 a(model[0]), b(model[1]), c(model[2]);
    // The farthest corner of the placed cube: one of the four diagonals (±a ±b + c) / 2.
    float farthest = 0;
    for (const glm::vec3 d : {a + b + c, a - b + c, -a + b + c, -a - b + c}) farthest = std::max(farthest, glm::dot(d, d));
    return {glm::vec3(model[3]), 0.5f * std::sqrt(farthest)};
}

ViewVolume::ViewVolume(const glm::mat4& m) {
    // Gribb and Hartmann: each clip-space bound -w <= x, y, z <= w is a plane of the matrix's rows.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
    for (glm::vec4& p : planes_) {
        const float length = glm::length(glm::vec3(p));
        if (length > 0) p /= length;
    }
}

bool ViewVolume::MayShow(const BoundingSphere& s) const {
    for (const glm::vec4& p : planes_)
        if (glm::dot(glm::vec3(p), s.centre) + p.w < -s.radius) return false;
    return true;
}

float FogOpaqueDistance(float density) {
    if (density <= 0) return std::numeric_limits<float>::infinity();
    return std::sqrt(std::log(512.0f)) / density;
}

}  // namespace engine::render
