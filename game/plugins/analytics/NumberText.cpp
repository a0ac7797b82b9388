#include "game/plugins/analytics/NumberText.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

namespace game {

double RoundHalfToEven(double value) {
    // std::nearbyint follows the current rounding mode; the game never leaves the default.
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST) std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    if (mode != FE_TONEAREST) std::fesetround(mode);
    return rounded;
}

std::string SingleText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char text[32];
    std::snprintf(text, sizeof text, "%.7G", static_cast<double>(value));
    return text;
}

}  // namespace game
