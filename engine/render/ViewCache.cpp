/*
 * Keeps a view's last picture in an offscreen framebuffer and blits it into the frame.
 * NeedsRefresh() compares size and clock with the last refresh; BeginRefresh() makes or reuses the
 * buffers, binds them and notes the time, and EndRefresh() goes back to the framebuffer saved
 * there.
 */
#include "engine/render/ViewCache.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine::render {

// A rate of zero or less gives an interval of 0, so the view is refreshed every time it is asked
// about.
ViewCache::ViewCache(double refreshesPerSecond) : interval_(refreshesPerSecond > 0 ? 1.0 / refreshesPerSecond : 0) {}

ViewCache::~ViewCache() { Release(); }

void ViewCache::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = colour_ = depth_ = 0;
    width_ = height_ = 0;
    drawn_ = false;
}

bool ViewCache::NeedsRefresh(int width, int height, double seconds) const {
    if (!drawn_ || width != width_ || height != height_ || seconds < drawnAt_) return true;
    // A hair under the interval, so a clock stepping by exactly the interval's fraction
    // (three 1/60 s frames for 1/20 s) refreshes on the step it reaches it.
    return seconds - drawnAt_ >= interval_ - 1e-6;
}

bool ViewCache::BeginRefresh(int width, int height, double seconds) {
    // Saved before anything else is bound, as both the buffer setup and EndRefresh() return to it.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &restore_);
    // A refused size is not tried again, which also keeps the error from being logged every frame.
    if (width <= 0 || height <= 0 || (width == refusedWidth_ && height == refusedHeight_)) return false;
    if (width != width_ || height != height_ || !fbo_) {
        Release();
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(restore_));
        if (!complete) {
            Log::Error("The offscreen buffer of a " + std::to_string(width) + "x" + std::to_string(height) +
                       " view is incomplete; the view is drawn every frame instead");
            Release();
            refusedWidth_ = width;
            refusedHeight_ = height;
            return false;
        }
        width_ = width;
        height_ = height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    drawnAt_ = seconds;
    // Set before the caller has drawn, so the drawing must follow before Show().
    drawn_ = true;
    return true;
}

void ViewCache::EndRefresh() { glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(restore_)); }

void ViewCache::Show(Viewport viewport) const {
    if (!drawn_ || !fbo_) return;
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    // Only the read binding changes; the frame stays bound as the blit's destination.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // A scissor rectangle would clip the blit. The test is left off on return.
    glDisable(GL_SCISSOR_TEST);
    const bool sameSize = viewport.width == width_ && viewport.height == height_;
    glBlitFramebuffer(0, 0, width_, height_, viewport.x, viewport.y, viewport.x + viewport.width, viewport.y + viewport.height,
                      GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
}

}  // namespace engine::render
