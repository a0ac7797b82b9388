// A model as the renderer and the tools hold it in memory: one vertex and index array shared by
// its primitives, materials, a node hierarchy, the bones that move vertices and keyframed clips.
// No GPU here, no file format either (GltfModel.h reads and writes glTF 2.0 binaries).
//
// Every vertex is skinned: it names up to four bones with weights summing to 1. A bone is a node
// and the inverse of that node's rest matrix, so a rigid part (a glTF mesh on a node, no skin)
// is a vertex set bound with weight 1 to a bone of its node and an identity inverse bind.
//
//   std::vector<engine::model::NodePose> pose;
//   engine::model::SamplePose(model, {{walk, 0.3f, 1.0f}}, pose);
//   std::vector<glm::mat4> bones;
//   engine::model::BoneMatrices(model, pose, bones);   // model space, per bone
#pragma once

#include <array>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::model {

// The most bones a model may have (the skinning shader's uniform array).
inline constexpr int kMaxBones = 48;

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0, 1, 0};
    glm::vec4 color{1.0f};  // per-vertex colour, already multiplied by the material's base colour
    std::array<std::uint8_t, 4> joints{};  // indices into Model::bones
    glm::vec4 weights{1, 0, 0, 0};
};

struct Material {
    std::string name;
    glm::vec4 baseColor{1.0f};
    glm::vec3 emissive{0.0f};  // added light: a glowing visor is emissive and drawn unlit
    float metallic = 0;
    float roughness = 1;
    bool operator==(const Material&) const = default;
};

// Triangles [firstIndex, firstIndex + indexCount) of Model::indices, drawn with one material.
struct Primitive {
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    int material = -1;  // -1: the default (white, rough)
};

struct Node {
    std::string name;
    int parent = -1;
    glm::vec3 translation{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
};

struct Bone {
    int node = 0;
    glm::mat4 inverseBind{1.0f};
};

enum class ChannelPath { Translation, Rotation, Scale };

// One node's property over time. Values are vec3s (x, y, z, 0) or quaternions (x, y, z, w).
struct Channel {
    int node = 0;
    ChannelPath path = ChannelPath::Rotation;
    bool step = false;  // hold each key until the next (else linear; rotations spherical)
    std::vector<float> times;  // ascending
    std::vector<glm::vec4> values;
};

struct Clip {
    std::string name;
    float duration = 0;  // the last key's time
    std::vector<Channel> channels;
};

struct Model {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Primitive> primitives;
    std::vector<Material> materials;
    std::vector<Node> nodes;       // parents before their children
    std::vector<Bone> bones;
    std::vector<Clip> clips;

    // The clip named `name`, or -1.
    int FindClip(std::string_view name) const;
    // The node named `name`, or -1.
    int FindNode(std::string_view name) const;
    long long triangleCount() const { return static_cast<long long>(indices.size() / 3); }
};

// A node's local transform in a pose.
struct NodePose {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1.0f};
};

// A clip playing at `time` seconds (clamped to its keys) with `weight` in the blend.
struct ClipSample {
    int clip = -1;  // -1 or out of range: the rest pose
    float time = 0;
    float weight = 1;
};

// The local transform of every node for the clips blended by their weights (a node no clip
// moves keeps its rest transform). Weights need not sum to 1; all zero gives the rest pose.
void SamplePose(const Model& model, std::span<const ClipSample> clips, std::vector<NodePose>& pose);
// Turns node `name` of `pose` by `turn` on top of its pose, in its own frame (a wheel's roll and
// steer); a name the model lacks turns nothing.
void TurnNode(const Model& model, std::string_view name, const glm::quat& turn, std::vector<NodePose>& pose);
// The world (model-space) matrix of every node in `pose`.
void NodeMatrices(const Model& model, const std::vector<NodePose>& pose, std::vector<glm::mat4>& out);
// Each bone's skinning matrix (its node's model-space matrix times its inverse bind).
void BoneMatrices(const Model& model, const std::vector<NodePose>& pose, std::vector<glm::mat4>& out);
// Where `vertex` lands under `bones` (the four weighted bone matrices applied to its position).
glm::vec3 SkinnedPosition(const Vertex& vertex, const std::vector<glm::mat4>& bones);

// The rest pose: every node's own transform.
std::vector<NodePose> RestPose(const Model& model);
glm::mat4 ComposeMatrix(const NodePose& pose);

}  // namespace engine::model
