// A mesh that deforms: a MeshRenderer with blend shapes, each weighted 0..100 (a folding
// jetpack, a face). The mesh's number of blend shapes is part of its description; a weight for
// a shape it does not have is refused with one log line per renderer. On a primitive mesh a
// shape changes the size it is drawn at: by its size change at weight 100, in proportion to
// the weight (clamped to 0..100) between.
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
    // What blend shape `index` adds to the size at weight 100 (none until set).
    void SetBlendShapeSizeChange(int index, Vec3 change);
    Vec3 DrawnSize() const override;

private:
    std::vector<float> weights_;
    std::vector<Vec3> sizeChanges_;  // one per shape
    bool warned_ = false;

    void RefuseShape(int index, const char* what);
};

}  // namespace engine
