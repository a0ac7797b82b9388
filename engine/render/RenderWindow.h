// The game's window: an SDL2 window with an OpenGL 3.3 core context, or an OpenGL ES 3.0 one
// (the mobile builds' API; Mesa gives both), loaded through libepoxy, resizable, with a
// fullscreen toggle. Open() fails cleanly, with one line saying
// why, when there is no display to open it on, so the host can run headless instead.
#pragma once

#include <SDL.h>

#include <string>

namespace engine::render {

enum class GlApi { Desktop33, Es30 };

// The API named by `name`: "gl33" (or empty) desktop, "es3" ES 3.0; false for anything else.
bool ParseGlApi(const char* name, GlApi& api);

class RenderWindow {
public:
    RenderWindow() = default;
    ~RenderWindow();
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    // Initialises SDL's video, opens a `width` x `height` window and makes its GL context
    // current. False, with `error` set to one line, when video, the window or the context
    // cannot be had; the window is then closed again.
    bool Open(const std::string& title, int width, int height, std::string& error, GlApi api = GlApi::Desktop33);
    bool isOpen() const { return window_ != nullptr; }

    // Window pixels (the size the UI lays out in), and the GL drawable's pixels.
    int width() const;
    int height() const;
    int drawableWidth() const;
    int drawableHeight() const;

    // Between windowed and desktop fullscreen.
    void ToggleFullscreen();
    bool fullscreen() const { return fullscreen_; }
    // Shows the frame drawn.
    void Swap();

    SDL_Window* sdlWindow() const { return window_; }
    SDL_GLContext glContext() const { return context_; }
    // The SDL video driver in use ("x11", "offscreen", ...).
    std::string driverName() const;

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool fullscreen_ = false;
    bool videoStarted_ = false;
};

}  // namespace engine::render
