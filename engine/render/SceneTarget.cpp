/*
 * Keeps one offscreen framebuffer between frames and rebuilds it only when the pixel size or
 * sample count worked out in Begin() differs from the one it holds. Begin() leaves it bound for
 * drawing, and End() blits its colour, not its depth, to framebuffer 0. Release() returns the
 * object to its empty state, which makes the next Begin() build again.
 */
#include "engine/render/SceneTarget.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

SceneTarget::~SceneTarget() { Release(); }

// Sets samples_ to -1, which no request in Begin() equals, since 0 there means a plain buffer.
void SceneTarget::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveColor_) glDeleteRenderbuffers(1, &resolveColor_);
    fbo_ = color_ = depth_ = resolveFbo_ = resolveColor_ = 0;
    width_ = height_ = 0;
    samples_ = -1;
}

int SceneTarget::MaxSamples() {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    return most;
}

bool SceneTarget::Begin(int width, int height, int samples, float scale) {
    // Clamping before the comparison below keeps a request above the driver's limit from
    // rebuilding the target every frame.
    samples = samples > 1 ? std::min(samples, MaxSamples()) : 0;
    if (samples > 1) scale = 1.0f;
    // A side is never less than 1, because a zero-sized attachment would make the framebuffer
    // incomplete. Halves round up: 1366 at scale 0.75 is 1024.5 and gives 1025.
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * std::clamp(scale, 0.25f, 1.0f))));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * std::clamp(scale, 0.25f, 1.0f))));
    // Stored even when the target is reused: at scale 0.5, windows 1279 and 1280 wide both give
    // 640, but End() must fill the real width.
    windowWidth_ = width;
    windowHeight_ = height;
    if (!fbo_ || w != width_ || h != height_ || samples != samples_) {
        Release();
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete && samples > 1 && !epoxy_is_desktop_gl()) {
            glGenFramebuffers(1, &resolveFbo_);
            glGenRenderbuffers(1, &resolveColor_);
            glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
            complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        // The size fields are still unset here, so a later Begin() tries again from scratch.
        if (!complete) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            Release();
            return false;
        }
        width_ = w;
        height_ = h;
        samples_ = samples;
    }
    // Needed after a rebuild too, since making the resolve buffer leaves resolveFbo_ bound.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    return true;
}

void SceneTarget::End() {
    if (!fbo_) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    if (resolveFbo_) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Equal sizes copy pixel for pixel; a 640x360 target in a 1280x720 window is smoothed.
    const bool stretched = width_ != windowWidth_ || height_ != windowHeight_;
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, windowWidth_, windowHeight_, GL_COLOR_BUFFER_BIT,
                      stretched ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Asks the driver because it may give more samples than requested; samples_ holds the request,
// which Begin() compares.
int SceneTarget::samples() const {
    if (!color_) return 0;
    GLint samples = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return samples;
}

}  // namespace engine::render
