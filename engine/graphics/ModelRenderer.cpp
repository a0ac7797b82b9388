/*
 * Keeps the playing clip and the one before it; Play starts a blend that Advance, driven by
 * Update, carries to its end.
 */
#include "engine/graphics/ModelRenderer.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

void ModelRenderer::Play(std::string_view clip, bool loop) {
    if (clip == current_.name) {
        current_.loop = loop;
        return;
    }
    // Only one earlier clip is kept, so a Play during a blend drops the older one at once.
    previous_ = current_;
    current_ = {std::string(clip), 0, loop};
    blendElapsed_ = 0;
    blending_ = blendSeconds > 0 && !previous_.name.empty();
}

float ModelRenderer::blendWeight() const {
    if (!blending_) return 1;
    return std::clamp(blendElapsed_ / blendSeconds, 0.0f, 1.0f);
}

void ModelRenderer::Advance(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative steps.
    if (!(seconds > 0)) return;
    current_.time += seconds;
    if (blending_) {
        previous_.time += seconds;
        blendElapsed_ += seconds;
        if (blendElapsed_ >= blendSeconds) blending_ = false;
    }
}

void ModelRenderer::Update() {
    const Time& t = world().time();
    Advance(static_cast<float>(unscaledTime ? t.unscaledDeltaTime : t.deltaTime));
}

}  // namespace engine
