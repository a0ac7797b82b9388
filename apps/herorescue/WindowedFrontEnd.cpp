/*
 * Ties the SDL window, the GL renderers and the UI to a GameHost through its frame observer:
 * Start() registers Present(), so RunRealClock() only measures time and calls host_.Frame(), and
 * the drawing comes back through the callback. Present() handles events, draws, reads due
 * screenshots from the framebuffer and swaps last. Draw() is shared with CaptureFrame() and
 * refills report_ on each call. Start() must have succeeded before any of this, because the
 * renderers need the context the window creates.
 */
#include "apps/herorescue/WindowedFrontEnd.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "engine/core/Log.h"
#include "engine/graphics/ParticleRequests.h"
#include "engine/render/SceneCollector.h"
#include "game/scenes/GamePlayScene.h"

namespace app {
namespace {

// A frame of the real clock longer than this counts as this long (a stall, a debugger).
constexpr double kLongestFrame = 0.25;

bool IsWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

std::string TimestampedName() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "now";
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string("herorescue-") + stamp + ".png";
}

}  // namespace

WindowedOptions WindowedOptionsFrom(const Options& options) {
    WindowedOptions w;
    w.screenshots = options.screenshots;
    w.devOverlay = options.devOverlay;
    if (options.windowSize) {
        w.width = options.windowSize->width;
        w.height = options.windowSize->height;
    }
    w.pointerInput = options.scriptPath.empty();
    w.screenshotFolder = (std::filesystem::path(DefaultPrefsPath()).parent_path() / "screenshots").string();
    if (const char* gl = std::getenv("HR_GL"); !engine::render::ParseGlApi(gl, w.glApi))
        engine::Log::Error(std::string("HR_GL=") + gl + " is neither gl33 nor es3: OpenGL 3.3 core");
    return w;
}

// The constructor is private, so make_unique cannot reach it. When Start() fails, front is
// destroyed on return, so the destructor has to cope with a half-started object whose renderers
// may still be null.
std::unique_ptr<WindowedFrontEnd> WindowedFrontEnd::Open(GameHost& host, WindowedOptions options, std::string& error) {
    std::unique_ptr<WindowedFrontEnd> front(new WindowedFrontEnd(host, std::move(options)));
    if (!front->Start(error)) return nullptr;
    return front;
}

WindowedFrontEnd::WindowedFrontEnd(GameHost& host, WindowedOptions options) : host_(host), options_(std::move(options)) {
    // WriteDueScreenshots() takes requests off the front and stops at the first one still ahead,
    // which needs ascending times; the stable sort keeps requests for the same time in the order
    // given.
    std::stable_sort(options_.screenshots.begin(), options_.screenshots.end(),
                     [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.seconds < b.seconds; });
    overlayShown_ = options_.devOverlay;
}

WindowedFrontEnd::~WindowedFrontEnd() {
    // The observer holds a raw this, so it goes first: a host frame after this point must not
    // reach Present().
    host_.SetFrameObserver({});
    host_.world().application().SetUrlHandler({});
    for (const ScreenshotRequest& r : options_.screenshots)
        engine::Log::Error("Screenshot " + r.path + " not written: the game ended before " + std::to_string(r.seconds) + " s");
    // GL objects go while the context is still current.
    ui_.reset();
    particleRenderer_.reset();
    scene_.reset();
}

bool WindowedFrontEnd::Start(std::string& error) {
    if (!window_.Open("Hero Rescue", options_.width, options_.height, error, options_.glApi)) return false;
    std::vector<std::string> qualityErrors;
    quality_ = engine::render::LoadQualityTable(std::filesystem::path(FindAssetsDir()) / "render" / "quality.json", qualityErrors);
    // A positive override replaces every level's own size before the scene renderer is given one,
    // so a later quality change keeps it too.
    if (options_.shadowMapSize > 0)
        for (auto& level : quality_.levels) level.shadowMapSize = options_.shadowMapSize;
    const int level = host_.world().application().GetQualityLevel();
    scene_ = std::make_unique<engine::render::SceneRenderer>();
    if (!scene_->Initialise(error, quality_.At(level).shadowMapSize)) {
        error = "the scene renderer did not start: " + error;
        return false;
    }
    // qualityShown_ starts at -1, so this call applies the starting level. particles_ does not
    // exist yet, which is why its share is set separately below.
    FollowQualityLevel();
    scene_->models().SetRoot(FindAssetsDir());
    particleRenderer_ = std::make_unique<engine::render::ParticleRenderer>();
    if (!particleRenderer_->Initialise(error)) {
        error = "the particle renderer did not start: " + error;
        return false;
    }
    std::vector<std::string> particleErrors;
    particles_ = std::make_unique<engine::particles::ParticleScene>(engine::particles::LoadParticleLibrary(
        std::filesystem::path(FindAssetsDir()) / "render" / "particles.json", particleErrors));
    particles_->simulator().SetShare(quality_.At(level).particleShare);
    // Game code asks for one-off effects through this; the headless game has none.
    if (!host_.world().GetSystem<engine::ParticleRequests>()) host_.world().AddSystem<engine::ParticleRequests>();
    ui_ = std::make_unique<engine::render::UiRenderer>();
    if (!ui_->Initialise(window_.sdlWindow(), window_.glContext(), options_.fontPath, error)) return false;
    engine::Log::Info(std::string("Window: ") + std::to_string(window_.width()) + "x" + std::to_string(window_.height()) +
                      " on SDL's " + window_.driverName() + " driver, OpenGL " +
                      reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " (" +
                      reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ")");
    if (auto* ui = host_.world().GetSystem<engine::UISystem>()) ui->SetScreen({window_.width(), window_.height()});
    // Web addresses go to the desktop's browser, without a shell; anything else stays recorded only.
    host_.world().application().SetUrlHandler([](const std::string& url) {
        if (!IsWebAddress(url)) {
            engine::Log::Error("Not opening \"" + url + "\": only http and https addresses are handed to the desktop");
            return;
        }
        if (SDL_OpenURL(url.c_str()) != 0) engine::Log::Error("Cannot open " + url + ": " + SDL_GetError());
    });
    // Registered last, so no host frame can be presented before all the renderers exist; the
    // failure returns above leave no observer behind.
    host_.SetFrameObserver([this] { Present(); });
    return true;
}

void WindowedFrontEnd::SetHooks(FrontEndHooks hooks) {
    hooks_ = std::move(hooks);
    reportedWidth_ = reportedHeight_ = 0;
    if (hooks_.onWindowSize) {
        reportedWidth_ = window_.width();
        reportedHeight_ = window_.height();
        hooks_.onWindowSize(reportedWidth_, reportedHeight_);
    }
}

void WindowedFrontEnd::RunRealClock(const std::atomic<bool>* stop) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    const auto pace = options_.maxFramesPerSecond > 0
                          ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / options_.maxFramesPerSecond))
                          : Clock::duration::zero();
    // An interval of 0 means swaps do not wait for the display; 1, or -1 for adaptive sync, lets
    // the swap itself set the pace.
    const bool vsync = SDL_GL_GetSwapInterval() != 0;
    while (!host_.world().application().quitRequested() && !(stop && *stop)) {
        const auto now = Clock::now();
        // After a 3 s stall the world advances 0.25 s; last still moves to now, so the other 2.75
        // s are dropped and not caught up.
        const double dt = std::min(std::chrono::duration<double>(now - last).count(), kLongestFrame);
        last = now;
        // Stored before host_.Frame(), because Draw() runs inside that call and passes it to
        // drawImGui.
        lastFrameSeconds_ = dt;
        if (hooks_.beforeFrame) hooks_.beforeFrame(dt);
        host_.Frame(dt);
        if (hooks_.afterFrame) hooks_.afterFrame();
        // Counted from the frame's start: at 60 frames a second the pace is about 16.7 ms, so a
        // frame that took 10 ms sleeps about 6.7 ms, and one that took 20 ms does not sleep.
        if (!vsync && pace > Clock::duration::zero()) std::this_thread::sleep_until(now + pace);
    }
    host_.Quit();
}

void WindowedFrontEnd::Present() {
    HandleEvents();
    Draw();
    // The pictures are read before the swap, since the back buffer's contents are undefined after
    // it.
    WriteDueScreenshots();
    window_.Swap();
}

engine::render::Pixels WindowedFrontEnd::CaptureFrame() {
    Draw();
    engine::render::Pixels pixels = engine::render::ReadFramebuffer(window_.drawableWidth(), window_.drawableHeight());
    window_.Swap();
    return pixels;
}

void WindowedFrontEnd::HandleEvents() {
    engine::World& world = host_.world();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // ProcessEvent() stands first in the && so that ImGui gets every event, even while the
        // overlay is hidden.
        const bool overlayWantsMouse = ui_->ProcessEvent(e) && overlayShown_;
        // With the input pieces hooked in, they take the pointer and F3.
        const bool ownPointer = !hooks_.onEvent && options_.pointerInput;
        if (hooks_.onEvent) hooks_.onEvent(e);
        switch (e.type) {
            case SDL_QUIT: world.application().Quit(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) world.application().Quit();
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_F11) window_.ToggleFullscreen();
                if (e.key.keysym.sym == SDLK_F3 && ownPointer) overlayShown_ = !overlayShown_;
                if (e.key.keysym.sym == SDLK_F12) screenshotWanted_ = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // The overlay can withhold only the press. Drag and release below ignore
                // overlayWantsMouse, so a press begun on the game still gets its release when the
                // pointer ends over the overlay.
                if (e.button.button == SDL_BUTTON_LEFT && !overlayWantsMouse && ownPointer)
                    pointer_.Press(world, WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), window_.height()));
                break;
            case SDL_MOUSEMOTION:
                if ((e.motion.state & SDL_BUTTON_LMASK) && ownPointer)
                    pointer_.Drag(WindowToScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), window_.height()));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && ownPointer)
                    pointer_.Release(world, WindowToScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y), window_.height()));
                break;
            default: break;
        }
    }
}

void WindowedFrontEnd::FollowQualityLevel() {
    const int level = host_.world().application().GetQualityLevel();
    if (level == qualityShown_) return;
    // Recorded before the settings are applied, so a level whose shadow map fails is logged once
    // and not on every frame.
    qualityShown_ = level;
    const engine::render::QualitySettings& settings = quality_.At(level);
    if (particles_) particles_->simulator().SetShare(settings.particleShare);
    if (!scene_->ApplyQuality(settings))
        engine::Log::Error("Quality level " + std::to_string(level) + ": a " + std::to_string(settings.shadowMapSize) +
                           " texel shadow map's framebuffer is incomplete; shadows may be missing");
}

void WindowedFrontEnd::Draw() {
    engine::World& world = host_.world();
    FollowQualityLevel();
    const int w = window_.drawableWidth(), h = window_.drawableHeight();
    auto* ui = world.GetSystem<engine::UISystem>();
    // The UI lays out in window pixels; the drawable may hold more (high-density screens).
    if (ui && ui->screen() != engine::Screen{window_.width(), window_.height()}) ui->SetScreen({window_.width(), window_.height()});
    if (hooks_.onWindowSize && (window_.width() != reportedWidth_ || window_.height() != reportedHeight_)) {
        reportedWidth_ = window_.width();
        reportedHeight_ = window_.height();
        hooks_.onWindowSize(reportedWidth_, reportedHeight_);
    }
    // A 2560-pixel drawable in a 1280-pixel window gives 2. A zero width falls back to 1 to avoid
    // dividing by it.
    const float toDrawable = window_.width() > 0 ? static_cast<float>(w) / static_cast<float>(window_.width()) : 1.0f;

    report_ = {};
    if (drawScene) {
        const engine::render::SceneDrawList list = engine::render::CollectScene(world, game::kLayerLiquidIndex, &scene_->models());
        scene_->Prepare(list, world.time().unscaledTime);
        const engine::render::ViewSetup view = camera_.Pick(world, list);
        report_.camera = camera_.source();
        const engine::render::QualitySettings& quality = scene_->quality();
        // The off-screen target is used only when the level calls for it; if Begin() returns
        // false, the same view goes straight to the window at full drawable size.
        if (engine::render::SceneTarget::Needed(quality.msaaSamples, quality.renderScale) &&
            target_.Begin(w, h, quality.msaaSamples, quality.renderScale)) {
            report_.scene = scene_->Draw(view, {0, 0, target_.width(), target_.height()});
            DrawParticles(view, {0, 0, target_.width(), target_.height()});
            target_.End();
        } else {
            report_.scene = scene_->Draw(view, {0, 0, w, h});
            DrawParticles(view, {0, 0, w, h});
        }
        if (const auto map = PickMinimap(world)) {
            const engine::Rect r = map->screenRect;
            const float inset = map->inset;
            // With toDrawable 2, a rectangle at x 1000, 200 wide with an inset of 4, gives x 2008
            // and width 384. An inset of half the width or more leaves nothing, and the check
            // below skips the map.
            const engine::render::Viewport vp{static_cast<int>((r.x + inset) * toDrawable),
                                              static_cast<int>((r.y + inset) * toDrawable),
                                              static_cast<int>((r.width - 2 * inset) * toDrawable),
                                              static_cast<int>((r.height - 2 * inset) * toDrawable)};
            if (vp.width > 0 && vp.height > 0) {
                engine::render::DrawOptions top;
                top.shadows = false;
                top.sky = false;
                top.fog = false;
                // The corner view is drawn again a few times a second and copied in between.
                const double now = world.time().unscaledTime;
                // Three ways to fill the corner: reuse the last picture, leaving report_.minimap
                // empty; redraw into the cache at origin 0,0 and show that; or, when the cache
                // cannot begin, draw directly into vp.
                if (!minimap_.NeedsRefresh(vp.width, vp.height, now)) {
                    minimap_.Show(vp);
                } else if (minimap_.BeginRefresh(vp.width, vp.height, now)) {
                    report_.minimap = scene_->Draw(map->view, {0, 0, vp.width, vp.height}, top);
                    minimap_.EndRefresh();
                    minimap_.Show(vp);
                } else {
                    report_.minimap = scene_->Draw(map->view, vp, top);
                }
                report_.minimapShown = true;
            }
        }
    } else {
        glViewport(0, 0, w, h);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ui_->BeginFrame();
    if (drawUi && ui) ui_->DrawCanvas(*ui);
    // With onEvent set the hook is called on every draw and overlayShown_ is not consulted.
    // lastFrameSeconds_ stays 0 until RunRealClock() has driven a frame.
    if (hooks_.drawImGui && (hooks_.onEvent || overlayShown_)) hooks_.drawImGui(lastFrameSeconds_);
    ui_->EndFrame();
    // A second pass once the canvas is down. It relies on DrawParticles() having run in this call:
    // that stored particlesView_, moved the simulation and assigned report_.particles, to which
    // this adds its count.
    if (drawScene && drawParticles) report_.particles.particles +=
        particleRenderer_->Draw(particles_->simulator(), particlesView_, {0, 0, w, h}, 0, true).particles;
}

void WindowedFrontEnd::DrawParticles(const engine::render::ViewSetup& view, engine::render::Viewport viewport) {
    if (!drawParticles) return;
    engine::World& world = host_.world();
    // The time since the last shown frame, as the game's clock counts it (stopped while paused)
    // and as the real one does.
    auto since = [](double now, double& last) {
        // The first frame (last is -1) and a clock that went backwards both give 0; otherwise 12.0
        // to 12.5 gives 0.5. The lambda also moves last on, so each clock must be asked just once
        // a frame.
        const float dt = last < 0 || now < last ? 0.0f : static_cast<float>(now - last);
        last = now;
        return dt;
    };
    const float gameDt = since(world.time().time, particlesShownAt_);
    const float realDt = since(world.time().unscaledTime, particlesShownAtReal_);
    particles_->Update(world, gameDt, {view.position, view.rotation}, realDt);
    particlesView_ = view;
    report_.particles = particleRenderer_->Draw(particles_->simulator(), view, viewport, scene_->quality().fogDensity);
}

void WindowedFrontEnd::WriteDueScreenshots() {
    const double now = host_.world().time().unscaledTime;
    auto& shots = options_.screenshots;
    // With requests at 1, 2 and 5 s and now at 2, due becomes 2. The 1e-9 margin lets a clock that
    // adds up fractional steps count as 2 when it reads 1.9999999995. Requests due together get
    // the same picture.
    std::size_t due = 0;
    while (due < shots.size() && shots[due].seconds <= now + 1e-9) ++due;
    for (std::size_t i = 0; i < due; ++i) WriteScreenshot(shots[i].path);
    // Dropped whether or not the write succeeded, so a failed one is logged and not tried again.
    shots.erase(shots.begin(), shots.begin() + static_cast<std::ptrdiff_t>(due));
    if (screenshotWanted_) {
        screenshotWanted_ = false;
        WriteScreenshot(options_.screenshotFolder + "/" + TimestampedName());
    }
}

void WindowedFrontEnd::WriteScreenshot(const std::string& path) {
    // Measured in drawable pixels, which can exceed the window's size; callers must be between
    // Draw() and Swap().
    const engine::render::Pixels pixels = engine::render::ReadFramebuffer(window_.drawableWidth(), window_.drawableHeight());
    std::string error;
    if (engine::render::WritePng(path, pixels, error))
        engine::Log::Info("Screenshot " + path + " at " + std::to_string(host_.world().time().unscaledTime) + " s");
    else
        engine::Log::Error(error);
}

}  // namespace app
