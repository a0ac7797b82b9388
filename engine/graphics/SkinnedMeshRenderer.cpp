#include "engine/graphics/SkinnedMeshRenderer.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

void SkinnedMeshRenderer::SetBlendShapeCount(int count) { weights_.resize(static_cast<size_t>(std::max(0, count)), 0.0f); }

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float value) {
    if (index >= 0 && index < blendShapeCount()) {
        weights_[static_cast<size_t>(index)] = value;
        return;
    }
    if (!warned_)
        Log::Error("SkinnedMeshRenderer: " + gameObject().Path() + " has " + std::to_string(blendShapeCount()) +
                   " blend shapes; the weight of shape " + std::to_string(index) + " is ignored");
    warned_ = true;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < blendShapeCount() ? weights_[static_cast<size_t>(index)] : 0.0f;
}

}  // namespace engine
