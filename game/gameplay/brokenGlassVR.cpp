#include "game/gameplay/brokenGlassVR.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"

namespace game {
namespace {

// A remainder below this share of a frame's healing is rounding left by the steps before it:
// the crack counts as healed.
constexpr double kHealedShareOfStep = 1e-6;

}  // namespace

void brokenGlassVR::GlassShatter() {
    _distortion = kShatteredDistortion;
    _cracked = true;
}

void brokenGlassVR::Start() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (renderer && !renderer->materials().empty()) _glassMat = renderer->materials().front();
    if (!_glassMat)
        engine::Log::Error("brokenGlassVR on " + gameObject().Path() +
                           ": no mesh renderer with a material; the crack is not drawn");
}

void brokenGlassVR::Update() {
    if (_glassMat) _glassMat->SetFloat(kBumpProperty, _distortion);
    if (!_cracked) return;
    double speed = _repairSpeed;
    if (!std::isfinite(speed) || speed <= 0) {
        if (!badSpeedLogged_)
            engine::Log::Error("brokenGlassVR on " + gameObject().Path() + ": _repairSpeed " +
                               std::to_string(_repairSpeed) + " is not a speed; the crack does not heal");
        badSpeedLogged_ = true;
        speed = 0;
    }
    // A hit (or any other writer) since the last frame set a new strength: heal from it.
    if (static_cast<float>(healing_) != _distortion) healing_ = _distortion;
    const double step = speed * world().time().unscaledDeltaTime;
    healing_ -= step;
    if (healing_ <= step * kHealedShareOfStep) healing_ = 0;
    _distortion = static_cast<float>(healing_);
    if (_distortion <= 0) {
        _distortion = 0;
        healing_ = 0;
        _cracked = false;
    }
}

}  // namespace game
