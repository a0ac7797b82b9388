/*
 * Flattens the world's active renderers into a draw list of posed models, opaque meshes and water,
 * with meshes grouped by the unit mesh they share. Models are handled first, because they decide
 * which plain meshes are reduced to shadow casters and which are carried along by a bone. Mesh
 * renderers and then batch pieces follow, each turned into a matrix that scales its unit mesh to
 * size and places it in the world. One matrix cache serves the whole collection, so transforms
 * must not change while it runs.
 */
#include "engine/render/SceneCollector.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/MeshBatch.h"
#include "engine/render/ModelLibrary.h"
#include "engine/render/PrimitiveMesh.h"

namespace engine::render {
namespace {

// Translation times rotation times scale, so a point is scaled first and moved last. glm's
// quaternion constructor takes w first.
glm::mat4 LocalMatrix(const Transform& t) {
    const Vec3 p = t.localPosition;
    const Quat q = t.localRotation;
    const Vec3 s = t.localScale;
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(p.x, p.y, p.z));
    m *= glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
    return glm::scale(m, glm::vec3(s.x, s.y, s.z));
}

// World matrices, each transform computed once per collection.
class MatrixCache {
public:
    // Recurses up to the root, storing each ancestor on the way, so siblings reuse their parent's
    // matrix. The returned reference stays valid as more transforms are added, because
    // unordered_map does not move its elements when it rehashes.
    const glm::mat4& Of(const Transform& t) {
        if (auto it = cache_.find(&t); it != cache_.end()) return it->second;
        glm::mat4 m = t.parent() ? Of(*t.parent()) * LocalMatrix(t) : LocalMatrix(t);
        return cache_.emplace(&t, m).first->second;
    }

private:
    // Keyed by address and not refreshed, so a cache must not outlive one collection.
    std::unordered_map<const Transform*, glm::mat4> cache_;
};

// An object counts as on the layer when it or an ancestor is, so children of a water object are
// water too.
bool OnLayer(const Transform& t, int layer) {
    for (const Transform* at = &t; at; at = at->parent())
        if (at->gameObject().layer == layer) return true;
    return false;
}

// True when one of the three axes has shrunk to a length below 1e-6 (the test is on the squared
// length), which leaves a shape without volume.
bool Degenerate(const glm::mat4& m) {
    for (int c = 0; c < 3; ++c)
        if (glm::dot(glm::vec3(m[c]), glm::vec3(m[c])) < 1e-12f) return true;
    return false;
}

// Every active crowd's members as model instances (they cast their posed shadows as models do).
void CollectCrowds(const World& world, ModelLibrary& library, std::vector<ModelInstance>& out) {
    std::vector<ModelCrowd::Member> members;
    for (const ModelCrowd* crowd : world.FindObjectsOfType<ModelCrowd>()) {
        if (!crowd->isActiveAndEnabled() || !crowd->gather) continue;
        std::vector<const model::Model*> found;
        // Models that were not found stay in as null, so that a member's `model` index still
        // matches the crowd's list.
        for (const std::string& path : crowd->models) found.push_back(library.Find(path));
        members.clear();
        crowd->gather(members);
        for (const ModelCrowd::Member& m : members) {
            if (m.model < 0 || static_cast<std::size_t>(m.model) >= found.size() || !found[static_cast<std::size_t>(m.model)]) continue;
            ModelInstance instance;
            instance.model = found[static_cast<std::size_t>(m.model)];
            instance.world = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(m.position.x, m.position.y, m.position.z)),
                                         glm::radians(m.yawDegrees), glm::vec3(0, 1, 0));
            // A clip index outside the list, such as -1, leaves `current` as it was constructed.
            if (m.clip >= 0 && static_cast<std::size_t>(m.clip) < crowd->clips.size())
                instance.current = {crowd->clips[static_cast<std::size_t>(m.clip)], m.clipTime, true};
            for (const std::string& wheel : crowd->wheelNodes) instance.nodeTurns[wheel] = Quat::AngleAxis(m.wheelRoll, {1, 0, 0});
            instance.tintMaterial = crowd->tintMaterial;
            instance.tint = {m.tint.r, m.tint.g, m.tint.b, m.tint.a};
            PoseModel(instance);
            out.push_back(std::move(instance));
        }
    }
}

}  // namespace

// The cache is a temporary, but the matrix is copied into the return value before it is destroyed.
glm::mat4 WorldMatrix(const Transform& transform) { return MatrixCache().Of(transform); }

// Fills `bones` from the two clips, their blend weight and the node turns; `model` must already be
// set.
void PoseModel(ModelInstance& in) {
    const model::Model& m = *in.model;
    auto sample = [&](const ModelRenderer::ClipTime& c, float weight) {
        model::ClipSample out{m.FindClip(c.name), c.time, weight};
        if (out.clip >= 0) {
            const float d = m.clips[static_cast<std::size_t>(out.clip)].duration;
            // For a clip of 2 seconds, time 5 becomes 1 when looping and 2, the last frame, when
            // not. A looping clip's negative time becomes 0.
            out.time = c.loop && d > 0 ? std::fmod(std::max(c.time, 0.0f), d) : std::min(c.time, d);
        }
        return out;
    };
    // The weights add up to 1: a blendWeight of 0.25 gives the previous clip 0.75 and the current
    // one 0.25.
    const model::ClipSample clips[2] = {sample(in.previous, 1 - in.blendWeight), sample(in.current, in.blendWeight)};
    std::vector<model::NodePose> pose;
    model::SamplePose(m, clips, pose);
    // Turns go on top of the sampled pose and before the bone matrices are made, or the bones
    // would not show them.
    for (const auto& [name, q] : in.nodeTurns) model::TurnNode(m, name, glm::quat(q.w, q.x, q.y, q.z), pose);
    model::BoneMatrices(m, pose, in.bones);
}

// Scales the unit mesh of `key` to `size`. A capsule's mesh is already 1 high and 2 * ratio wide,
// so X and Z are divided by that width: size (1, 2, 1) has ratio 0.25, width 0.5 and an even scale
// of 2, which keeps the caps round.
glm::mat4 SizeMatrix(const MeshKey& key, Vec3 size) {
    if (key.shape == PrimitiveShape::Capsule) {
        const float diameter = 2 * key.capsuleRatio;
        return glm::scale(glm::mat4(1.0f), glm::vec3(size.x / diameter, size.y, size.z / diameter));
    }
    // Y stays 1 so that a plane with no thickness is not dropped as degenerate.
    if (key.shape == PrimitiveShape::Plane) return glm::scale(glm::mat4(1.0f), glm::vec3(size.x, 1, size.z));
    return glm::scale(glm::mat4(1.0f), glm::vec3(size.x, size.y, size.z));
}

SceneDrawList CollectScene(const World& world, int waterLayer, ModelLibrary* models) {
    SceneDrawList list;
    MatrixCache matrices;
    // Objects standing in for a model that is drawn.
    std::vector<const Transform*> standIns;
    // Objects carried by a bone, with what that bone's move does to them in world space.
    std::vector<std::pair<const Transform*, glm::mat4>> carried;
    if (models)
        for (const ModelRenderer* r : world.FindObjectsOfType<ModelRenderer>()) {
            if (!r->isActiveAndEnabled() || r->model.empty()) continue;
            const model::Model* m = models->Find(r->model);
            if (!m) continue;
            ModelInstance instance;
            instance.model = m;
            instance.world = matrices.Of(r->gameObject().transform());
            instance.current = r->current();
            instance.previous = r->previous();
            instance.blendWeight = r->blendWeight();
            instance.glowScale = r->glowScale;
            instance.nodeTurns = r->nodeTurns;
            PoseModel(instance);
            for (const Handle<GameObject>& h : r->standIns)
                if (const GameObject* o = h.Get()) standIns.push_back(&o->transform());
            for (const ModelRenderer::Attachment& a : r->attachments) {
                const GameObject* o = a.object.Get();
                const int node = m->FindNode(a.bone);
                if (!o || node < 0) continue;
                // An attachment takes effect only if its node is one of the model's bones;
                // otherwise the object stays where its transform puts it.
                for (std::size_t b = 0; b < m->bones.size(); ++b)
                    if (m->bones[b].node == node) {
                        // Reads right to left: from world space into the model's space, through
                        // the bone's matrix, and back out. An identity bone matrix therefore moves
                        // nothing.
                        carried.emplace_back(&o->transform(), instance.world * instance.bones[b] * glm::inverse(instance.world));
                        break;
                    }
            }
            list.models.push_back(std::move(instance));
        }
    if (models) CollectCrowds(world, *models, list.models);
    // Checks ancestors too, so naming a parent object covers the whole tree below it.
    auto standsIn = [&](const Transform& t) {
        if (standIns.empty()) return false;
        for (const Transform* at = &t; at; at = at->parent())
            if (std::find(standIns.begin(), standIns.end(), at) != standIns.end()) return true;
        return false;
    };
    bool first = true;
    // The bounds cover instance origins, not their extents, and include water and shadow-only
    // meshes but not models. With nothing counted they keep their initial values.
    auto count = [&](const MeshInstance& instance) {
        const glm::vec3 at(instance.model[3]);
        const Vec3 p{at.x, at.y, at.z};
        if (first) {
            list.boundsMin = list.boundsMax = p;
            first = false;
        } else {
            list.boundsMin = {std::min(list.boundsMin.x, p.x), std::min(list.boundsMin.y, p.y), std::min(list.boundsMin.z, p.z)};
            list.boundsMax = {std::max(list.boundsMax.x, p.x), std::max(list.boundsMax.y, p.y), std::max(list.boundsMax.z, p.z)};
        }
        ++list.instanceCount;
    };
    for (const MeshRenderer* mesh : world.FindObjectsOfType<MeshRenderer>()) {
        if (!mesh->isActiveAndEnabled()) continue;
        const Transform& t = mesh->gameObject().transform();
        const Vec3 size = mesh->DrawnSize();
        // The ratio is 0 for the other shapes, so each of them has a single key.
        MeshKey key{mesh->shape, mesh->shape == PrimitiveShape::Capsule ? CapsuleRatio(size) : 0.0f};
        MeshInstance instance;
        instance.model = matrices.Of(t) * SizeMatrix(key, size);
        // The bone's move is in world space, so it multiplies from the left. The break ends only
        // the walk up the parents; later entries in `carried` can still apply.
        for (const auto& [object, move] : carried)
            for (const Transform* at = &t; at; at = at->parent())
                if (at == object) {
                    instance.model = move * instance.model;
                    break;
                }
        if (Degenerate(instance.model)) continue;
        const Material* material = mesh->sharedMaterial();
        instance.color = material ? material->color : kDefaultMeshColor;
        const bool water = waterLayer >= 0 && OnLayer(t, waterLayer);
        // An opaque mesh's alpha is its fade (blending is off for them).
        if (!water) instance.color.a = std::clamp(mesh->fade, 0.0f, 1.0f);
        instance.identity = reinterpret_cast<std::uintptr_t>(mesh);
        instance.castsShadow = mesh->castShadows;
        instance.shadowOnly = standsIn(t);
        if (instance.shadowOnly && !instance.castsShadow) continue;
        (water ? list.water : list.opaque)[key].push_back(instance);
        count(instance);
    }
    for (const MeshBatch* batch : world.FindObjectsOfType<MeshBatch>()) {
        if (!batch->isActiveAndEnabled()) continue;
        const glm::mat4& base = matrices.Of(batch->gameObject().transform());
        const std::vector<MeshBatch::Piece>& pieces = batch->pieces();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const MeshBatch::Piece& piece = pieces[i];
            MeshKey key{piece.shape, piece.shape == PrimitiveShape::Capsule ? CapsuleRatio(piece.size) : 0.0f};
            MeshInstance instance;
            const Quat& q = piece.rotation;
            instance.model = glm::translate(base, glm::vec3(piece.position.x, piece.position.y, piece.position.z)) *
                             glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z)) * SizeMatrix(key, piece.size);
            if (Degenerate(instance.model)) continue;
            instance.color = piece.color;
            // As a mesh's fade: a thin piece hiding the hero is dithered away.
            instance.color.a = std::clamp(batch->fade(i), 0.0f, 1.0f);
            // The piece's address in the batch's vector, so it changes if that vector reallocates.
            instance.identity = reinterpret_cast<std::uintptr_t>(&piece);
            instance.castsShadow = piece.castShadows;
            instance.drawDistance = piece.drawDistance;
            instance.detail = piece.detail;
            instance.overlay = piece.overlay;
            list.opaque[key].push_back(instance);
            count(instance);
        }
    }
    return list;
}

}  // namespace engine::render
