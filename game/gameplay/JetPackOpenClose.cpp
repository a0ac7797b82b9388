/*
 * Unfolds and folds the pack through a blend shape weight and the object's scale. OpenStart and
 * CloseStart only set flags and enable the component; FixedUpdate does the movement and disables
 * the component when it is done. A finished opening lights the linked flames.
 */
#include "game/gameplay/JetPackOpenClose.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/gameplay/JetPackFire.h"

namespace game {

void JetPackOpenClose::OpenStart() {
    SetEnabled(true);
    Open = true;
    Close = false;
    value = 0;
}

// `value` is kept, so a close during the opening starts from the weight reached.
void JetPackOpenClose::CloseStart() {
    SetEnabled(true);
    Open = false;
    Close = true;
}

void JetPackOpenClose::Start() {
    m_skin = engine::Handle<engine::SkinnedMeshRenderer>(GetComponent<engine::SkinnedMeshRenderer>());
    if (!m_skin)
        engine::Log::Error("JetPackOpenClose: " + gameObject().Path() + " has no SkinnedMeshRenderer; only its scale moves");
}

void JetPackOpenClose::FixedUpdate() {
    const float dt = static_cast<float>(world().time().fixedDeltaTime);
    engine::Vec3& scale = transform().localScale;
    if (Open) {
        if (scale.x < 1.0f) scale += {kScaleStep, kScaleStep, kScaleStep};
        else scale = {1, 1, 1};
        value += dt * kWeightPerSecond;
        if (value > kOpenWeight) {
            Open = false;
            value = kOpenWeight;
            if (auto* fire = m_JetPackFire.Get()) fire->AnimeStart();
        }
        if (auto* skin = m_skin.Get()) skin->SetBlendShapeWeight(0, value);
        if (!Open && !Close) SetEnabled(false);
    } else if (Close) {
        // The weight falls to 0 first, and the return holds the scale until then. The last
        // shrinking step may pass below 0; the next one sets exactly 0 and ends the fold.
        value -= dt * kWeightPerSecond;
        if (value > 0) {
            if (auto* skin = m_skin.Get()) skin->SetBlendShapeWeight(0, value);
            return;
        }
        value = 0;
        if (scale.x > 0) {
            scale += {-kScaleStep, -kScaleStep, -kScaleStep};
        } else {
            scale = {0, 0, 0};
            Close = false;
            SetEnabled(false);
        }
    }
}

}  // namespace game
