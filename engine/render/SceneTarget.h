// Where the main view is drawn when the quality level asks for anti-aliasing or a lower
// resolution: a framebuffer of colour and depth renderbuffers, multisampled or scaled down, that
// End() resolves (and stretches) into the window's framebuffer. A multisampled target is always
// the window's size (a resolve cannot stretch). On OpenGL ES a multisampled buffer resolves only
// into one of its own format, which the window's need not be: there it resolves into a plain
// buffer of its own first, which is then copied to the window. Needs the GL context current.
#pragma once

#include <epoxy/gl.h>

namespace engine::render {

class SceneTarget {
public:
    SceneTarget() = default;
    ~SceneTarget();
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // Whether `samples` (0 or 1: none) and `scale` (of the window's pixels) need a target.
    static bool Needed(int samples, float scale) { return samples > 1 || scale < 0.999f; }
    // Binds a target for a `width` x `height` window; remade when the size, samples or scale
    // changed. False, with framebuffer 0 bound, when the driver refuses it.
    bool Begin(int width, int height, int samples, float scale);
    // Resolves into framebuffer 0 over the window, and leaves that bound.
    void End();

    // The target's pixels and its colour buffer's samples as the driver made them (0: none).
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const;
    // The most samples the driver allows.
    static int MaxSamples();

private:
    void Release();

    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    GLuint resolveFbo_ = 0, resolveColor_ = 0;  // ES only, with samples
    int width_ = 0, height_ = 0, windowWidth_ = 0, windowHeight_ = 0, samples_ = -1;
};

}  // namespace engine::render
