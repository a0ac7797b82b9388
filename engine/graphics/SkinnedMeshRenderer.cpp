/*
 * Keeps weights and size changes in two parallel arrays that are resized together, range-checks
 * each access by index, and works the drawn size out afresh on each call.
 */
#include "engine/graphics/SkinnedMeshRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void SkinnedMeshRenderer::SetBlendShapeCount(int count) {
    // A negative count is taken as 0. Shapes that remain keep their weight and size change.
    weights_.resize(static_cast<size_t>(std::max(0, count)), 0.0f);
    sizeChanges_.resize(weights_.size(), Vec3{0, 0, 0});
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float value) {
    if (index >= 0 && index < blendShapeCount()) {
        weights_[static_cast<size_t>(index)] = value;
        return;
    }
    RefuseShape(index, "weight");
}

void SkinnedMeshRenderer::SetBlendShapeSizeChange(int index, Vec3 change) {
    if (index >= 0 && index < blendShapeCount()) {
        sizeChanges_[static_cast<size_t>(index)] = change;
        return;
    }
    RefuseShape(index, "size change");
}

void SkinnedMeshRenderer::RefuseShape(int index, const char* what) {
    // Both setters share this flag, so a refused weight also silences a later refused size change.
    if (!warned_)
        Log::Error("SkinnedMeshRenderer: " + gameObject().Path() + " has " + std::to_string(blendShapeCount()) +
                   " blend shapes; the " + what + " of shape " + std::to_string(index) + " is ignored");
    warned_ = true;
}

Vec3 SkinnedMeshRenderer::DrawnSize() const {
    Vec3 drawn = size;
    // Weights are clamped here, not when set: with a Y size of 1 and a Y change of 0.5, weight 50
    // gives 1.25 and weight 150 gives 1.5.
    for (std::size_t i = 0; i < weights_.size(); ++i) drawn += sizeChanges_[i] * (std::clamp(weights_[i], 0.0f, 100.0f) / 100.0f);
    return drawn;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < blendShapeCount() ? weights_[static_cast<size_t>(index)] : 0.0f;
}

}  // namespace engine
