#include "game/boot/FPSDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/World.h"
#include "game/boot/FrameTimeAverage.h"

namespace game {
namespace {

// How far above a whole number a rate may lie and still count as it: a hundred-thousandth of
// the rate, at most a thousandth.
constexpr double kWholeNumberShare = 1e-5;
constexpr double kWholeNumberMost = 1e-3;

}  // namespace

std::string FormatRoundedUpRate(double rate) {
    if (std::isnan(rate)) return "NaN";
    const double whole = std::floor(rate);
    const double excess = rate - whole;
    const double roundedUp = excess <= std::min(std::fabs(rate) * kWholeNumberShare, kWholeNumberMost) ? whole : whole + 1;
    const float rounded = static_cast<float>(roundedUp);  // beyond the largest float: infinite
    if (std::isinf(rounded)) return rounded > 0 ? "Infinity" : "-Infinity";
    char text[32];
    std::snprintf(text, sizeof text, "%.7G", static_cast<double>(rounded));
    return text;
}

void FPSDisplay::Update() {
    deltaTime = SmoothFrameTime(deltaTime, world().time().deltaTime);
    if (engine::Text* label = fpsText.Get()) label->text = FormatRoundedUpRate(RateOf(deltaTime));
}

}  // namespace game
