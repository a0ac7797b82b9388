// A diagnostic line across the top of the screen, drawn in green through the immediate-mode
// interface: the smoothed frame time and the frame rate ("33.3 ms (30 fps)"). The object it
// sits on survives scene loads. Sizes follow the screen: the line starts 400 px from the left,
// is the screen's width wide and 2 % of its height high, with a font of 4 % of its height.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/UI.h"

namespace game {

class FPS_Test_ : public engine::Component {
public:
    // The smoothed frame time, seconds (scaled time, as FPSDisplay).
    float deltaTime = 0;

    // The label's rectangle (GUI space) and style on a screen of that size.
    static engine::Rect LabelRect(engine::Screen screen);
    static engine::GUIStyle LabelStyle(engine::Screen screen);
    // The text for an average frame time: milliseconds with one decimal, the rate with none
    // (halves away from zero); "Infinity" for the rate while the average is 0.
    static std::string LabelText(float averageSeconds);

    void Start() override;
    void Update() override;
    // Draws the line through the world's UISystem; without one, logs once and draws nothing.
    void OnGUI() override;

private:
    bool missingUiLogged_ = false;
};

}  // namespace game
