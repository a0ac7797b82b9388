// herorescue-windowed: the game in its window. Windowed it runs on the real clock (or plays a
// script on its virtual clock, drawing every frame); with --headless, or when no window can be
// opened, it plays as the headless program does. `herorescue` without --headless starts it.
#include <SDL.h>

#include "apps/frontend/FrontEnd.h"
#include "apps/herorescue/GameLaunch.h"
#include "apps/herorescue/WindowedFrontEnd.h"
#include "apps/herorescue/WindowedProgram.h"

namespace {

class Window : public app::GameWindow {
public:
    Window(app::GameHost& host, std::unique_ptr<app::WindowedFrontEnd> front, bool devOverlay)
        : host_(host), front_(std::move(front)), devOverlay_(devOverlay) {}

    // A player's session: the desktop controls, the sound device and the developer tools.
    void PlaySession(const std::atomic<bool>& stop) override {
        app::FrontEnd pieces(host_.world(), devOverlay_);
        app::FrontEndHooks hooks;
        hooks.onEvent = [&](const SDL_Event& e) { pieces.HandleEvent(e); };
        hooks.beforeFrame = [&](double dt) { pieces.BeginFrame(dt); };
        hooks.afterFrame = [&] { pieces.EndFrame(); };
        hooks.drawImGui = [&](double dt) { pieces.DrawImGui(dt); };
        hooks.onWindowSize = [&](int w, int h) { pieces.SetWindowSize(w, h); };
        front_->SetHooks(std::move(hooks));
        front_->RunRealClock(&stop);
        front_->SetHooks({});
    }

private:
    app::GameHost& host_;
    std::unique_ptr<app::WindowedFrontEnd> front_;
    bool devOverlay_;
};

}  // namespace

int main(int argc, char** argv) {
    app::IgnoreFileSizeSignal();
    int status = 0;
    auto options = app::ReadCommandLine(argc, argv, status);
    if (!options) return status;
    return app::RunGame(*options, [](app::GameHost& host, const app::Options& options, std::string& error) {
        std::unique_ptr<app::GameWindow> window;
        if (!app::HasDisplay(error)) return window;
        if (auto front = app::WindowedFrontEnd::Open(host, app::WindowedOptionsFrom(options), error))
            window = std::make_unique<Window>(host, std::move(front), options.devOverlay);
        return window;
    });
}
