// Writes the frame rate, rounded up to a whole number, into a label of its scene every frame
// ("60"), from the exponential average of the scaled frame time (FrameTimeAverage.h).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UI.h"

namespace game {

class FPSDisplay : public engine::Component {
public:
    // The label written; without one the rate is still averaged, and nothing is written.
    engine::Handle<engine::Text> fpsText;
    // The smoothed frame time, seconds.
    float deltaTime = 0;

    void Update() override;
};

// A rate as the label shows it: rounded up to a whole number, written as a single-precision
// number prints by default (up to 7 significant digits, "1.234568E+07" beyond; "Infinity").
// A rate above a whole number by at most a hundred-thousandth of itself (and at most 0.001)
// counts as that number, so the float average that settles a few units of its last digit
// below 1/30 s still reads 30.
std::string FormatRoundedUpRate(double rate);

}  // namespace game
