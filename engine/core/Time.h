// Frame timing of a world. Game time advances by the real frame time multiplied by
// `timeScale`; real (unscaled) time always advances. No fixed steps run while timeScale is 0.
#pragma once

namespace engine {

struct Time {
    static constexpr double kFixedDeltaTime = 0.02;
    // Largest game-time step a single frame may take, applied after the time scale: a frame
    // runs at most 17 fixed steps (1/3 s of 0.02 s steps, plus what the last frame carried),
    // so one slow frame cannot start a spiral of slower ones.
    static constexpr double kMaximumDeltaTime = 1.0 / 3.0;

    float timeScale = 1.0f;
    double time = 0;            // game seconds since launch
    double unscaledTime = 0;    // real seconds since launch
    double deltaTime = 0;       // game seconds of the current frame
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = kFixedDeltaTime;
    long long frameCount = 0;
};

}  // namespace engine
