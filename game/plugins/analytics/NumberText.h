// How the plugin layer writes numbers into event names and URLs.
#pragma once

#include <string>

namespace game {

// Nearest whole number, halves to the even neighbour (58.5 → 58, 59.5 → 60).
double RoundHalfToEven(double value);

// The default decimal form of a single-precision number: at most 7 significant digits, no
// trailing zeros, no decimal point for whole numbers ("37.51234", "0.5", "2"); exponent form
// ("1.5E-05") only for very small or large magnitudes.
std::string SingleText(float value);

}  // namespace game
