// The windowed game's input, sound and developer tools, as one piece for the windowed host
// loop: the desktop controls (keyboard, mouse, gamepad, touches; platform/desktop_controls),
// the sound device following the world's AudioSystem, the developer overlay (F3,
// --dev-overlay; with the ad and analytics sections of AdsView) and the controls help screen (F1, Back, and a "Controls (F1)" button added to
// the game's pause panel). Headless runs never make one.
//
// The loop calls, each frame:
//   for every SDL event: HandleEvent (after ImGui's backend has seen it);
//   BeginFrame(dt) before world.Tick(dt), EndFrame() after it;
//   DrawImGui(dt) between ImGui::NewFrame and ImGui::Render.
// and SetWindowSize once the window is open (later sizes come with the window's events).
// While Dear ImGui wants the mouse or the keyboard (a click on the overlay, typing into a
// preference), those events do not reach the game.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "apps/frontend/AdsView.h"
#include "engine/audio_output/AudioOutput.h"
#include "engine/core/World.h"
#include "engine/devtools/DevOverlay.h"
#include "engine/devtools/HelpWindow.h"
#include "platform/desktop_controls/DesktopControls.h"

namespace app {

class FrontEnd {
public:
    // The name of the button added to the game's pause panel ("pausePanel").
    static constexpr const char* kControlsButtonName = "ShowControls";
    // The overlay's section with the switch of the frame-rate line.
    static constexpr const char* kFrameRateTitle = "Frame rate";
    static constexpr const char* kFrameRateToggle = "Frame-rate line (FPS_Test_)";

    // `world` has its VirtualInput and UISystem (the game host adds them). Starts SDL's
    // game-controller subsystem (pads plugged in now and later are opened) and opens the sound
    // device unless `withSound` is false (one log line and silence when there is none).
    FrontEnd(engine::World& world, bool devOverlay, bool withSound = true);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // The window's size in the coordinates of its mouse events.
    void SetWindowSize(int width, int height) { controls_.pointer().SetWindowSize(width, height); }
    void HandleEvent(const SDL_Event& event);
    void BeginFrame(double realDeltaSeconds);
    void EndFrame();
    void DrawImGui(double realDeltaSeconds);

    bool helpOpen() const { return helpOpen_; }
    void ToggleHelp() { helpOpen_ = !helpOpen_; }
    engine::DevOverlay& overlay() { return overlay_; }
    AdsView& ads() { return ads_; }
    platform::desktop_controls::DesktopControls& controls() { return controls_; }
    engine::AudioOutput& audio() { return audio_; }

private:
    void AddControlsButtonToPausePanel();

    // SDL's game-controller subsystem, up for as long as the controls that open pads live
    // (declared before them: it goes down after they closed their pads).
    struct PadSubsystem {
        PadSubsystem();
        ~PadSubsystem();
        bool up = false;
    };

    engine::World* world_;
    PadSubsystem pads_;
    platform::desktop_controls::DesktopControls controls_;
    engine::AudioOutput audio_;
    AdsView ads_;  // before the overlay, whose sections call it
    engine::DevOverlay overlay_;
    std::vector<engine::HelpRow> helpRows_;
    bool helpOpen_ = false;
    bool sceneLoaded_ = true;  // look for a pause panel at the next EndFrame
    bool spaceWentDown_ = false;  // in the events of this frame (the laser's trigger)
    engine::SceneListenerId sceneListener_;
};

// The game's plugin requests (game/gameplay/PluginCalls.h) as the overlay lists them, oldest
// first: `Interstitial "Level_Complete" (delivered)`, `Event "Level_3" (skipped)`, ...
std::vector<std::string> PluginRequestLines();

}  // namespace app
