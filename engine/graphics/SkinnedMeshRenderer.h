// A mesh that deforms: a MeshRenderer with blend shapes, each weighted 0..100 (a folding
// jetpack, a face). The mesh's number of blend shapes is part of its description; a weight for
// a shape it does not have is refused with one log line per renderer.
#pragma once

#include <vector>

#include "engine/graphics/MeshRenderer.h"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {
public:
    // Sets how many blend shapes the mesh has; new shapes start at weight 0, dropped ones are
    // forgotten.
    void SetBlendShapeCount(int count);
    int blendShapeCount() const { return static_cast<int>(weights_.size()); }
    // Sets the weight of blend shape `index` (0-based). The value is kept as given.
    void SetBlendShapeWeight(int index, float value);
    // The weight of blend shape `index`, or 0 for a shape the mesh does not have.
    float GetBlendShapeWeight(int index) const;

private:
    std::vector<float> weights_;
    bool warned_ = false;
};

}  // namespace engine
