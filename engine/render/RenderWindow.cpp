/*
 * Holds SDL's video subsystem, a window and its GL context as a chain, built in that order and
 * released in reverse. When a later step of opening fails, the earlier ones are undone and the
 * members reset, so the destructor releases just what is still held. The size queries give zero,
 * and the swap and fullscreen switch do nothing, while no window is open.
 */
#include "engine/render/RenderWindow.h"

#include <epoxy/gl.h>

#include <cstring>

namespace engine::render {

bool ParseGlApi(const char* name, GlApi& api) {
    // Null and empty both mean desktop, so an unset option can be passed straight in. For an
    // unknown name `api` keeps its old value.
    if (!name || !*name || std::strcmp(name, "gl33") == 0) {
        api = GlApi::Desktop33;
        return true;
    }
    if (std::strcmp(name, "es3") == 0) {
        api = GlApi::Es30;
        return true;
    }
    return false;
}

RenderWindow::~RenderWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool RenderWindow::Open(const std::string& title, int width, int height, std::string& error, GlApi api) {
    const bool es = api == GlApi::Es30;
    // Mesa gives an ES context through GLX (GLX_EXT_create_context_es2_profile) and through
    // EGL (SDL's offscreen driver) alike; asked for 3.0 it gives its newest ES, 3.2.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: SDL video: ") + SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    // SDL uses these attributes while creating the window and the context, so they have to be set
    // before either exists.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        // The message is copied before the cleanup calls, since those may replace SDL's last
        // error.
        error = std::string(es ? "no OpenGL ES 3.0 context: " : "no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // Vsync where the driver has it; Xvfb refuses (not fatal: frames are then paced by the host).
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    return true;
}

int RenderWindow::width() const {
    int w = 0;
    if (window_) SDL_GetWindowSize(window_, &w, nullptr);
    return w;
}

int RenderWindow::height() const {
    int h = 0;
    if (window_) SDL_GetWindowSize(window_, nullptr, &h);
    return h;
}

// With high DPI allowed this can exceed width(): at a display scale of 2, a window 1280 wide has a
// drawable 2560 wide. GL viewports count in these pixels.
int RenderWindow::drawableWidth() const {
    int w = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, &w, nullptr);
    return w;
}

int RenderWindow::drawableHeight() const {
    int h = 0;
    if (window_) SDL_GL_GetDrawableSize(window_, nullptr, &h);
    return h;
}

void RenderWindow::ToggleFullscreen() {
    if (!window_) return;
    fullscreen_ = !fullscreen_;
    // Desktop fullscreen keeps the monitor's current video mode; 0 goes back to a window.
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void RenderWindow::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

std::string RenderWindow::driverName() const {
    // SDL gives null while no video driver is initialised, and a std::string must not be built
    // from null.
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

}  // namespace engine::render
