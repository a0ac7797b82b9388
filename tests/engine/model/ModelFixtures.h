// A small rig for the model tests: a root and an arm one unit along +x, the arm's bone carrying
// a vertex at x = 2 and a triangle; clips "rest" (the arm along +x) and "raise" (the arm turned
// 90 degrees about +z over one second).
#pragma once

#include <glm/gtc/matrix_transform.hpp>

#include "engine/model/Model.h"

namespace testing_models {

inline engine::model::Model SmallRig() {
    using namespace engine::model;
    Model m;
    m.nodes = {Node{"root", -1, {0, 0, 0}}, Node{"arm", 0, {1, 0, 0}}};
    m.bones = {Bone{0, glm::mat4(1.0f)}, Bone{1, glm::translate(glm::mat4(1.0f), glm::vec3(-1, 0, 0))}};
    for (glm::vec3 p : {glm::vec3(2, 0, 0), glm::vec3(1, 0, 0.5f), glm::vec3(1, 0.5f, 0)}) {
        Vertex v;
        v.position = p;
        v.normal = {0, 0, 1};
        v.color = {0.2f, 0.4f, 0.6f, 1};
        v.joints = {1, 0, 0, 0};
        v.weights = {1, 0, 0, 0};
        m.vertices.push_back(v);
    }
    m.indices = {0, 1, 2};
    m.materials = {Material{"plate", {1, 0.5f, 0.25f, 1}, {0, 0.5f, 1}, 0.75f, 0.25f}};
    m.primitives = {Primitive{0, 3, 0}};
    const glm::quat up = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    Clip rest{"rest", 1, {Channel{1, ChannelPath::Rotation, false, {0, 1}, {glm::vec4(0, 0, 0, 1), glm::vec4(0, 0, 0, 1)}}}};
    Clip raise{"raise", 1, {Channel{1, ChannelPath::Rotation, false, {0, 1}, {glm::vec4(0, 0, 0, 1), glm::vec4(up.x, up.y, up.z, up.w)}}}};
    m.clips = {rest, raise};
    return m;
}

}  // namespace testing_models
