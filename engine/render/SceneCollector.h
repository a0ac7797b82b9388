// What the scene renderer draws this frame, gathered from a world without touching the GPU:
// every active, enabled MeshRenderer (SkinnedMeshRenderer included) becomes one instance of its
// primitive mesh, and so does every piece of an active, enabled MeshBatch (its pieces made at the
// first collection), with its object's world matrix (the transform chain, the renderer's drawn
// size folded in: a deforming mesh's blend shapes change it) and its first material's colour (for
// an opaque mesh, its alpha is the renderer's fade: below 1 the lit pass keeps that share of its pixels). Instances of one mesh are kept together so the
// renderer draws each mesh once, instanced. Renderers on the water layer (their object's or an
// ancestor's) are water surfaces, drawn translucent after everything else. Objects scaled to
// nothing (a folded jetpack) are left out.
//
// Given a model library, every active ModelRenderer whose model can be read becomes a model
// instance posed by its clips, and so does each member an active ModelCrowd gathers; the renderers of its stand-ins then only cast shadows, and those
// of its attachments move with their bones.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <map>
#include <vector>

#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ModelCrowd.h"
#include "engine/graphics/ModelRenderer.h"
#include "engine/model/Model.h"
#include "engine/ui/UI.h"

namespace engine::render {

// Which mesh an instance uses: the shape and, for a capsule, its radius-to-height ratio.
struct MeshKey {
    PrimitiveShape shape = PrimitiveShape::Box;
    float capsuleRatio = 0;
    bool operator<(const MeshKey& o) const {
        return shape != o.shape ? shape < o.shape : capsuleRatio < o.capsuleRatio;
    }
    bool operator==(const MeshKey&) const = default;
};

struct MeshInstance {
    glm::mat4 model{1.0f};  // unit mesh to world
    Color color{};
    // The same for the same renderer from frame to frame, distinct between renderers, 0 for
    // none (SettledInstances.h). Only ever compared, never turned back into a renderer.
    std::uintptr_t identity = 0;
    bool castsShadow = true;  // the renderer's castShadows
    bool shadowOnly = false;  // a stand-in for a model that is drawn: only its shadow shows
    float drawDistance = 0;   // a detail's: farther from a view's eye it is not drawn there (0: any distance)
    int detail = 0;           // a batch piece's: the least decoration detail that draws it (MeshBatch.h)
    bool overlay = false;     // a batch piece's: lies on a surface, drawn before the upright shapes
};

// A model to draw: the model in memory, where it stands and the clips it plays.
struct ModelInstance {
    const model::Model* model = nullptr;
    glm::mat4 world{1.0f};
    ModelRenderer::ClipTime current, previous;
    float blendWeight = 1;  // the current clip's share
    std::vector<glm::mat4> bones;  // the pose: each bone's skinning matrix (Model.h)
    std::map<std::string, float, std::less<>> glowScale;  // the renderer's
    std::map<std::string, Quat, std::less<>> nodeTurns;   // the renderer's
    // The material whose base colour `tint` multiplies (a crowd member's paint); empty: none.
    std::string tintMaterial;
    glm::vec4 tint{1.0f};
};

// The pose of `instance` for its clips (a looping clip wraps its time, one that does not holds
// its last key), each node named in its turns turned on top, into instance.bones.
void PoseModel(ModelInstance& instance);

struct SceneDrawList {
    std::map<MeshKey, std::vector<MeshInstance>> opaque;
    std::map<MeshKey, std::vector<MeshInstance>> water;
    std::vector<ModelInstance> models;
    // World-space box around every instance's origin; empty() when there is none.
    Vec3 boundsMin{}, boundsMax{};
    int instanceCount = 0;
    bool empty() const { return instanceCount == 0; }
};

// The colour of a renderer without a material.
inline constexpr Color kDefaultMeshColor{0.75f, 0.75f, 0.75f, 1};

class ModelLibrary;

// Gathers the world's meshes. `waterLayer` is the object layer of water surfaces (-1: none).
// Without `models`, model renderers are left out and their stand-ins drawn.
SceneDrawList CollectScene(const World& world, int waterLayer = -1, ModelLibrary* models = nullptr);

// The world matrix of a transform: parents' translation, rotation and scale applied in turn.
glm::mat4 WorldMatrix(const Transform& transform);

// The matrix from a primitive's unit mesh to the renderer's local space for `size`
// (see PrimitiveMesh.h: a capsule's mesh has the ratio of `key`).
glm::mat4 SizeMatrix(const MeshKey& key, Vec3 size);

}  // namespace engine::render
