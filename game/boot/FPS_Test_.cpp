/*
 * Keeps a running average of the frame time in Update and turns it into one line of text in OnGUI.
 * Drawing only reads the average, so however often OnGUI runs, the figures stay the same.
 */
#include "game/boot/FPS_Test_.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/boot/FrameTimeAverage.h"

namespace game {
namespace {

constexpr float kLeft = 400;

// Rounds half away from zero to `decimals` places and prints it so.
std::string FixedAwayFromZero(double value, int decimals) {
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (std::isnan(value)) return "NaN";
    const double scale = std::pow(10.0, decimals);
    char text[64];
    // Rounding comes before printing because printf would take exact halves to the even digit: 2.5
    // with no decimals becomes 3 here, not 2.
    std::snprintf(text, sizeof text, "%.*f", decimals, std::round(value * scale) / scale);
    return text;
}

}  // namespace

engine::Rect FPS_Test_::LabelRect(engine::Screen screen) {
    return {kLeft, 0, static_cast<float>(screen.width), static_cast<float>(screen.height * 2 / 100)};
}

engine::GUIStyle FPS_Test_::LabelStyle(engine::Screen screen) {
    return {engine::TextAnchor::MiddleLeft, screen.height * 2 / 50, engine::Color{0, 1, 0, 1}};
}

std::string FPS_Test_::LabelText(float averageSeconds) {
    return FixedAwayFromZero(static_cast<double>(averageSeconds * 1000.0f), 1) + " ms (" +
           FixedAwayFromZero(RateOf(averageSeconds), 0) + " fps)";
}

void FPS_Test_::Start() { world().DontDestroyOnLoad(gameObject()); }

// The average starts at 0, so the rate reads high at first: one frame of 0.02 s gives 0.002, shown
// as 500 fps.
void FPS_Test_::Update() { deltaTime = SmoothFrameTime(deltaTime, world().time().deltaTime); }

void FPS_Test_::OnGUI() {
    engine::UISystem* ui = world().GetSystem<engine::UISystem>();
    if (!ui) {
        if (!missingUiLogged_)
            engine::Log::Error("FPS_Test_ on " + gameObject().Path() + ": the world has no UI system; nothing is drawn");
        missingUiLogged_ = true;
        return;
    }
    ui->DrawLabel(LabelRect(ui->screen()), LabelText(deltaTime), LabelStyle(ui->screen()));
}

}  // namespace game
