// Draws a collected scene (SceneCollector.h) with OpenGL 3.3 core: each primitive mesh once per
// frame, instanced; lit by a sun with a shadow map, a hemisphere ambient and distance fog that
// fades into the sky's horizon colour; a sky of a vertical gradient with the sun's disc; water
// surfaces translucent with moving ripples, sky reflection and the sun's glint. The shaders keep
// to what OpenGL ES 3.0 accepts too (ShaderProgram.h).
//
// Flat slabs (ground, roads, markers: at most 1 unit high and an eighth of their width) cast
// no shadow: their shadows would not show, and leaving them out of the shadow map spares its
// largest areas.
//
// The shadow map is drawn again only when a caster or the light's square moved.
//
// A frame: Prepare() once with the frame's draw list (uploads the instances), then Draw() for
// each view (the main camera, the minimap). Needs the GL context current from Initialise() on.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/SceneCollector.h"
#include "engine/render/ShaderProgram.h"

namespace engine::render {

// A camera: where it stands, how it is turned (looking along its +Z, +Y up, as the engine's
// transforms are) and what it sees.
struct ViewSetup {
    Vec3 position{0, 10, -20};
    Quat rotation{};
    float verticalFovDegrees = 60;
    bool orthographic = false;
    float orthographicHalfHeight = 40;  // world units, orthographic only
    float nearPlane = 0.3f;
    float farPlane = 1500;
};

// A rectangle of the drawable in GL pixels (origin bottom-left).
struct Viewport {
    int x = 0, y = 0, width = 1, height = 1;
};

struct DrawOptions {
    bool shadows = true;
    bool sky = true;  // otherwise cleared to the fog colour
    bool fog = true;
    bool clear = true;
};

struct DrawStats {
    int drawCalls = 0;
    int instances = 0;
    long long triangles = 0;
};

// The view-projection matrix of `view` on a viewport of `aspect` (width / height).
glm::mat4 ViewProjection(const ViewSetup& view, float aspect);

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Compiles the shaders and makes the shadow map. False with one line in `error` on failure.
    bool Initialise(std::string& error, int shadowMapSize = 1024);

    // Uploads the frame's instances; `seconds` moves the water.
    void Prepare(const SceneDrawList& list, double seconds);
    // Draws what Prepare() uploaded from `view` into `viewport`.
    DrawStats Draw(const ViewSetup& view, Viewport viewport, const DrawOptions& options = {});

    // A plain pass for comparison: the prepared opaque instances with one sun-lit shader, no
    // shadows, sky, fog or water.
    DrawStats DrawPlain(const ViewSetup& view, Viewport viewport);

private:
    struct Mesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
    };
    struct Batch {
        MeshKey key;
        GLintptr firstInstance = 0;
        GLsizei count = 0;
    };

    Mesh& MeshFor(const MeshKey& key);
    void DrawBatches(const std::vector<Batch>& batches, DrawStats& stats);
    void RenderShadowMap(const ViewSetup& view, DrawStats& stats);

    ShaderProgram lit_, water_, sky_, depth_, plain_;
    std::map<MeshKey, Mesh> meshes_;
    GLuint instanceBuffer_ = 0;
    GLsizeiptr instanceCapacity_ = 0;
    GLuint skyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTexture_ = 0;
    int shadowSize_ = 0;
    glm::mat4 lightViewProj_{1.0f};
    // What the shadow map was last drawn from: the casters' instance bytes and the light's
    // matrix. While neither changes (a hero standing, a frozen game) it is not drawn again.
    std::uint64_t castersHash_ = 0, shadowDrawnHash_ = 1;
    glm::mat4 shadowDrawnLight_{0.0f};
    std::vector<Batch> opaque_, waterBatches_, casters_;
    Vec3 boundsMin_{}, boundsMax_{};
    double seconds_ = 0;
};

}  // namespace engine::render
