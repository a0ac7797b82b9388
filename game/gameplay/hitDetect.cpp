/*
 * Climbs from the struck object through its transform parents and sets full distortion and the
 * cracked flag on the first brokenGlassVR it meets; if there is none, the hit has no effect.
 */
#include "game/gameplay/hitDetect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/gameplay/brokenGlassVR.h"

namespace game {

void hitDetect::OnCollisionEnter(engine::GameObject&) {
    for (engine::Transform* t = &transform(); t; t = t->parent()) {
        if (auto* glass = t->gameObject().GetComponent<brokenGlassVR>()) {
            glass->_distortion = brokenGlassVR::kShatteredDistortion;
            glass->_cracked = true;
            return;
        }
    }
}

}  // namespace game
