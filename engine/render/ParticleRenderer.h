// Draws the particles' billboards over a drawn scene, against its depth (tested, not written):
// the alpha-blended ones (smoke, splash, confetti, coins, rings) far to near in one instanced
// draw, then the additive ones (fire, flames, sparks, light) in another. The overlay's emitters
// are drawn apart, after the UI, with no depth test and no fog. The sprites are made
// in the fragment shader (a soft round puff, a ring, a square, a coin), so no texture is
// loaded; distance fog fades them as it fades the scene. Its own shaders, apart from the
// scene's. Needs the GL context current from Initialise() on.
#pragma once

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "engine/particles/ParticleSimulator.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/ShaderProgram.h"

namespace engine::render {

struct ParticleDrawStats {
    int drawCalls = 0;
    int particles = 0;
};

class ParticleRenderer {
public:
    ParticleRenderer() = default;
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    // Compiles the shader and makes the buffers. False with one line in `error` on failure.
    bool Initialise(std::string& error);
    // Draws `particles`' billboards from `view` into `viewport` of the bound framebuffer, whose
    // depth holds the scene just drawn; `fogDensity` as the scene's (0: none). With `overlay`, the
    // overlay's emitters instead, over whatever is drawn.
    ParticleDrawStats Draw(const particles::ParticleSimulator& particles, const ViewSetup& view, Viewport viewport,
                           float fogDensity, bool overlay = false);

private:
    void DrawList(const std::vector<particles::Billboard>& list, ParticleDrawStats& stats);

    ShaderProgram program_;
    GLuint vao_ = 0, corners_ = 0, instances_ = 0;
    std::vector<particles::Billboard> alpha_, additive_;  // kept to spare allocations
    std::vector<GLfloat> scratch_;
};

}  // namespace engine::render
