#include "game/boot/FPSDisplay.h"

#include <cmath>
#include <cstdio>

#include "engine/core/World.h"
#include "game/boot/FrameTimeAverage.h"

namespace game {
namespace {

constexpr double kWholeNumberTolerance = 1e-5;  // relative

}  // namespace

std::string FormatRoundedUpRate(double rate) {
    if (std::isinf(rate)) return rate > 0 ? "Infinity" : "-Infinity";
    if (std::isnan(rate)) return "NaN";
    const float rounded = static_cast<float>(std::ceil(rate - std::fabs(rate) * kWholeNumberTolerance));
    char text[32];
    std::snprintf(text, sizeof text, "%.7G", static_cast<double>(rounded));
    return text;
}

void FPSDisplay::Update() {
    deltaTime = SmoothFrameTime(deltaTime, world().time().deltaTime);
    if (engine::Text* label = fpsText.Get()) label->text = FormatRoundedUpRate(RateOf(deltaTime));
}

}  // namespace game
