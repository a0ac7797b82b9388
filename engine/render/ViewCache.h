// A picture of a small view kept between frames (the minimap): drawn into an offscreen colour
// and depth buffer at most `refreshesPerSecond` times a second of the caller's clock, and
// copied into the frame every frame. A view that need not follow every frame then costs a
// copy of its pixels on most frames instead of a second pass over the scene.
//
// A frame: if NeedsRefresh(), BeginRefresh() and draw the view into {0, 0, width, height},
// then EndRefresh(); in any case Show() into the frame. Needs the GL context current from
// first use to destruction.
#pragma once

#include <epoxy/gl.h>

#include "engine/render/SceneRenderer.h"

namespace engine::render {

class ViewCache {
public:
    explicit ViewCache(double refreshesPerSecond = 20);
    ~ViewCache();
    ViewCache(const ViewCache&) = delete;
    ViewCache& operator=(const ViewCache&) = delete;

    // Whether the picture must be drawn again at `seconds` for a view of that size: never drawn,
    // another size, the clock gone back, or its time is up.
    bool NeedsRefresh(int width, int height, double seconds) const;
    // Binds the offscreen buffer, made for that size, for drawing. False (and nothing bound)
    // when the driver refuses the buffer: then draw the view straight into the frame.
    bool BeginRefresh(int width, int height, double seconds);
    // Binds the framebuffer that was bound at BeginRefresh().
    void EndRefresh();
    // Copies the picture into `viewport` of the bound framebuffer (scaled if its size differs).
    void Show(Viewport viewport) const;
    // The next NeedsRefresh() is true.
    void Invalidate() { drawn_ = false; }

private:
    void Release();

    double interval_;
    GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
    GLint restore_ = 0;
    int width_ = 0, height_ = 0;
    int refusedWidth_ = 0, refusedHeight_ = 0;  // the size the driver refused, said once
    double drawnAt_ = 0;
    bool drawn_ = false;
};

}  // namespace engine::render
