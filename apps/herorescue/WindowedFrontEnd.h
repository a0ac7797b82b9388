// The windowed game: a 1280x720 resizable window (F11 fullscreen) showing the GameHost's world
// after every frame, however the frames are driven (the real clock here, or a scenario script
// on its virtual clock). Each shown frame: the window's events (closing quits as the platform
// does; the mouse reaches the UI through PointerInput; F3 the developer overlay; F12 a
// screenshot into the user's data folder), the 3-D scene from the active camera, the minimap,
// the UI canvas, screenshots that have fallen due, the swap.
//
// Hooks for the other front-end pieces, each optional (FrontEndHooks): the input gets every SDL
// event and is called around each real-clock frame; the developer overlay draws inside the
// ImGui frame. Without them F3 shows an overlay hook's drawing and the mouse reaches the UI
// through PointerInput.
#pragma once

#include <SDL.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/herorescue/ActiveCamera.h"
#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/Options.h"
#include "apps/herorescue/PointerInput.h"
#include "engine/particles/ParticleScene.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/QualityTable.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/SceneTarget.h"
#include "engine/render/Screenshot.h"
#include "engine/render/UiRenderer.h"
#include "engine/render/ViewCache.h"

namespace app {

struct WindowedOptions {
    int width = 1280;
    int height = 720;
    std::vector<ScreenshotRequest> screenshots;
    bool devOverlay = false;
    // Where F12 writes its pictures.
    std::string screenshotFolder;
    std::string fontPath = engine::render::kDefaultFontPath;
    // Pace the real-clock loop to this many frames a second when the driver has no vsync
    // (0: as fast as it goes).
    int maxFramesPerSecond = 60;
    // Whether the mouse reaches the UI (through PointerInput) when no input hook takes it; a
    // script run turns it off, so the script alone plays.
    bool pointerInput = true;
    // Texels on a side of the sun's shadow map at every quality level; 0: each level's own
    // (assets/render/quality.json).
    int shadowMapSize = 0;
    // The GL the window asks for: desktop 3.3 core, or ES 3.0 (HR_GL=es3 in the environment).
    engine::render::GlApi glApi = engine::render::GlApi::Desktop33;
};

// The other front-end pieces (apps/frontend's input, sound and developer tools). With
// `onEvent` set, they own the pointer and F3: the window's own pointer routing and overlay key
// stand aside.
struct FrontEndHooks {
    std::function<void(const SDL_Event&)> onEvent;  // every SDL event, after ImGui's back end
    std::function<void(double)> beforeFrame;        // real-clock frames: before the world's frame
    std::function<void()> afterFrame;               // and after it
    std::function<void(double)> drawImGui;          // inside the ImGui frame, over the canvas
    std::function<void(int, int)> onWindowSize;     // the window's size, at once and when it changes
};

// What the last shown frame cost, for the benchmark and the overlay.
struct FrameReport {
    engine::render::DrawStats scene;
    engine::render::ParticleDrawStats particles;  // the main view's
    engine::render::DrawStats minimap;  // empty on the frames that copy its last picture
    ActiveCamera::Source camera = ActiveCamera::Source::Overview;
    bool minimapShown = false;
};

// The windowed part of the command line; F12 pictures go beside the default preference store,
// in screenshots/.
WindowedOptions WindowedOptionsFrom(const Options& options);

class WindowedFrontEnd {
public:
    // Opens the window on `host` (before or after its launch). Nothing, with one line in
    // `error`, when there is no display, window or GL context.
    static std::unique_ptr<WindowedFrontEnd> Open(GameHost& host, WindowedOptions options, std::string& error);
    ~WindowedFrontEnd();

    // Installs the hooks; `onWindowSize` is called at once.
    void SetHooks(FrontEndHooks hooks);

    // Frames on the real clock until the game or the window quits or `stop` turns true, then
    // quits the host as the platform does (notices, store flushed).
    void RunRealClock(const std::atomic<bool>* stop = nullptr);

    // Handles the window's events and draws the world's current frame (the host calls this
    // after every frame once the window is open).
    void Present();

    // Draws the world's current frame as Present() does, without events or screenshots, and
    // returns its pixels (tests look at them).
    engine::render::Pixels CaptureFrame();

    // Which layers a shown frame draws (the benchmark compares them).
    bool drawScene = true;
    bool drawUi = true;
    bool drawParticles = true;  // off: the particles neither move nor show

    // The particle effects shown over the scene.
    engine::particles::ParticleScene& particles() { return *particles_; }

    const FrameReport& lastFrame() const { return report_; }
    // Screenshot requests not yet written.
    const std::vector<ScreenshotRequest>& pendingScreenshots() const { return options_.screenshots; }
    engine::render::RenderWindow& window() { return window_; }
    // The scene renderer, with the settings of the quality level it last drew at.
    const engine::render::SceneRenderer& sceneRenderer() const { return *scene_; }
    // Where the main view is drawn when the level asks for samples or a lower resolution.
    const engine::render::SceneTarget& sceneTarget() const { return target_; }

private:
    explicit WindowedFrontEnd(GameHost& host, WindowedOptions options);
    bool Start(std::string& error);
    void HandleEvents();
    void Draw();
    // Brings the scene renderer to the application's quality level when that has changed.
    void FollowQualityLevel();
    void WriteDueScreenshots();
    // Moves the particles on by the frame's scaled time and draws them over the main view.
    void DrawParticles(const engine::render::ViewSetup& view, engine::render::Viewport viewport);
    void WriteScreenshot(const std::string& path);

    GameHost& host_;
    WindowedOptions options_;
    FrontEndHooks hooks_;
    engine::render::RenderWindow window_;
    std::unique_ptr<engine::render::SceneRenderer> scene_;
    std::unique_ptr<engine::render::UiRenderer> ui_;
    std::unique_ptr<engine::render::ParticleRenderer> particleRenderer_;
    std::unique_ptr<engine::particles::ParticleScene> particles_;
    engine::render::ViewCache minimap_;
    engine::render::QualityTable quality_;
    engine::render::SceneTarget target_;
    int qualityShown_ = -1;  // the level the scene renderer was last set to
    ActiveCamera camera_;
    PointerInput pointer_;
    FrameReport report_;
    bool overlayShown_ = false;
    bool screenshotWanted_ = false;
    double lastFrameSeconds_ = 0;
    double particlesShownAt_ = -1;      // the game clock when the particles last moved
    double particlesShownAtReal_ = -1;  // and the real one
    engine::render::ViewSetup particlesView_;  // the main view the particles were last drawn from
    int reportedWidth_ = 0, reportedHeight_ = 0;
};

}  // namespace app
