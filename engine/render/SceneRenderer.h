// Draws a collected scene (SceneCollector.h) with OpenGL 3.3 core: each primitive mesh once per
// frame, instanced; lit by a sun with a shadow map, a hemisphere ambient and distance fog that
// fades into the sky's horizon colour; a sky of a vertical gradient with the sun's disc; water
// surfaces translucent with moving ripples, sky reflection and the sun's glint. The shaders keep
// to what OpenGL ES 3.0 accepts too (ShaderProgram.h).
//
// Each view gets only the instances inside its view volume, nearer than the fog's opaque
// distance (ViewCulling.h) and nearer than their own draw distance, if they have one. Opaque instances go front to back so hidden pixels fail the depth
// test before they are shaded; flat slabs (ground, roads, markers: at most 1 unit high and an
// eighth of their width) go last, in the order collected.
//
// Shadows: flat slabs cast none (their shadows would not show, and leaving them out of the
// map spares its largest areas), nor do renderers that say so (castShadows). Models cast their
// own posed shadows (a flying hero's is the flying figure's), drawn with the moving casters; their
// stand-ins cast none. The casters that have stood still for a while
// (SettledInstances.h) are drawn into a map of their own, again only when that set changes or
// the map's square moves; the square follows a point ahead of the camera but moves only once
// that point has left its middle, in whole texels. The moving casters are drawn each frame
// onto a copy of it, and not at all while nothing moved. Each map holds one or two squares
// (cascades, the quality level's shadowCascades) side by side in one depth texture: the far one
// over 140 m and, finer, the near one over the view's first metres, each kept as above; the lit
// shaders read the near one where it holds the point. The sun's view is turned about its rays
// so the town's straight edges lie across the texel grid, where the filters blend their steps.
// Casters are drawn with coarse meshes:
// at the map's texel size only their outline counts, and a software rasteriser sets up every
// triangle on the drawing thread. For the same reason an upright instance that is small on the
// screen (the quality level's coarseBelowPixels) is drawn coarse too. Lighting is worked out per vertex and
// the fragments are left the shadow lookup (one or four hardware-filtered taps, shadowTaps) and
// the fog: the per-pixel work is what a software rasteriser pays for most.
//
// A frame: Prepare() once with the frame's draw list, then Draw() for each view (the main
// camera, the minimap) into the framebuffer bound at the call. Needs the GL context current
// from Initialise() on.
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
#include "engine/render/ModelLibrary.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/QualityTable.h"
#include "engine/render/SceneCollector.h"
#include "engine/render/SettledInstances.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ViewCulling.h"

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
    int instances = 0;  // drawn, the shadow map's included when it was drawn
    int culled = 0;     // of the view's instances, those outside its volume or in the fog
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

    // Changes what is drawn from the next Draw() on: a shadow map of another size is made anew
    // (false when its framebuffer is incomplete), fog and coarse meshes follow at once.
    bool ApplyQuality(const QualitySettings& settings);
    const QualitySettings& quality() const { return quality_; }
    // Texels on a side of the shadow maps as made.
    int shadowMapSize() const { return shadowSize_; }

    // Takes the frame's instances; `seconds` moves the water.
    void Prepare(const SceneDrawList& list, double seconds);
    // Draws what Prepare() took from `view` into `viewport`.
    DrawStats Draw(const ViewSetup& view, Viewport viewport, const DrawOptions& options = {});

    // The models this renderer draws (CollectScene takes it to find them).
    ModelLibrary& models() { return library_; }

    // A plain pass for comparison: the opaque instances Draw() would draw for `view`, in the
    // same order, with one sun-lit shader, and the models as Draw() draws them (the same
    // meshes) without shadows or fog; no sky or water.
    DrawStats DrawPlain(const ViewSetup& view, Viewport viewport);

private:
    struct Mesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        GLsizei indexCount = 0;
    };
    struct Batch {
        MeshKey key;
        MeshDetail detail = MeshDetail::Full;
        GLintptr firstInstance = 0;
        GLsizei count = 0;
    };
    // An instance as Prepare() took it.
    struct Item {
        MeshKey key;
        std::array<float, 20> gpu;  // the model matrix's columns, then the colour
        BoundingSphere bounds;
        bool flat = false;     // a slab: no shadow, drawn after the upright instances
        bool caster = false;   // drawn into the shadow map: upright, and its renderer casts
        bool settled = false;  // its shadow can stay in the settled casters' map
        bool shadowOnly = false;  // a drawn model's stand-in: the model casts its shadow instead
        float drawDistance = 0;   // the instance's (SceneCollector.h), times the quality's decorReach (a caster's at least 1)
        bool overlay = false;     // the instance's: drawn before the upright ones
    };
    // A shadow map: its depth texture, a framebuffer for drawing into it and what it was last
    // drawn from.
    // Texels [x0, x1) x [y0, y1) of a shadow map.
    struct TexelRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool Empty() const { return x1 <= x0 || y1 <= y0; }
        TexelRect Union(const TexelRect& o) const;
    };
    // The depth texture holds one square of shadowSize_ texels for each cascade, side by side.
    struct ShadowTarget {
        GLuint fbo = 0, texture = 0;
    };
    // One square of the shadow maps: how much of the town it covers and where it stands.
    struct Cascade {
        float reach = 0;  // half its side, in world units
        float lead = 0;   // how far ahead of the camera the point it follows lies
        float slack = 0;  // how far (in the light's view) that point may stray before the square moves
        bool onGround = false;  // the point taken down to the ground's height, ahead of the camera on it
        bool squareSet = false;
        glm::vec3 square{0.0f};  // its middle (and the depth range's) in the light's view
        glm::mat4 lightViewProj{1.0f};
        int x0 = 0;  // its first texel column in the maps
        std::uint64_t settledFrom = 0, movingFrom = 0;  // what its squares were last drawn from
        TexelRect touched;  // where the moving casters were drawn last (its own texels)
    };

    using ItemList = std::vector<const Item*>;
    // What a view shows, each list in drawing order.
    struct ViewItems {
        ItemList overlay;                             // details lying on a surface, nearest first, drawn before it
        ItemList upright, uprightSmall, flat, water;  // uprightSmall: small on the screen, drawn coarse
        ItemList faded;                               // opaque meshes faded below whole (their alpha)
    };
    struct UploadList {
        const ItemList* items;
        MeshDetail detail = MeshDetail::Full;
    };

    // A model's vertices and triangles on the GPU.
    struct ModelMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
    };
    // A model as Prepare() posed it.
    struct PosedModel {
        const model::Model* model = nullptr;
        const model::Model* low = nullptr;  // its low-detail mesh, if it has one (ModelLibrary.h)
        glm::mat4 world{1.0f};
        std::vector<glm::mat4> bones;
        BoundingSphere bounds;
        std::vector<glm::vec3> glows;  // each material's emissive colour as drawn
        std::vector<glm::vec4> bases;  // each material's base colour as drawn (its tint applied)
    };

    Mesh& MeshFor(const MeshKey& key, MeshDetail detail);
    ModelMesh& ModelMeshFor(const model::Model& model);
    void DrawModels(const glm::mat4& viewProj, const ViewSetup& view, bool fog, bool shadows, DrawStats& stats);
    // Uploads the lists' instances into one fresh instance store: for each list its batches of
    // one mesh each, the meshes in MeshKey order, each mesh's items in list order.
    std::vector<std::vector<Batch>> Upload(const std::vector<UploadList>& lists);
    void DrawBatches(const std::vector<Batch>& batches, DrawStats& stats);
    ViewItems Visible(const ViewSetup& view, const glm::mat4& viewProj, int viewportHeight, bool fog, DrawStats& stats) const;
    void RenderShadowMap(const ViewSetup& view, DrawStats& stats);
    using ModelList = std::vector<const PosedModel*>;
    // Draws `casters` and `models` (posed) into `target`: over a cleared map, or over `base`'s
    // depth copied in `copy`.
    void DrawCasters(ShadowTarget& target, const Cascade& cascade, const ItemList& casters, const ModelList& models,
                     const ShadowTarget* base, TexelRect copy, DrawStats& stats);
    // Moves `cascade`'s square after a point ahead of the camera; its depth range is around
    // `depthMiddle` (NaN: its own square's).
    void PlaceCascade(Cascade& cascade, const ViewSetup& view, const glm::mat4& lightView, float depthMiddle) const;
    // Sets what the shadow-reading programs need to find a point in the shadow maps.
    void SetShadowLookup(const ShaderProgram& p) const;
    // (Re)builds the programs that read the shadow maps for `taps` lookups a pixel.
    bool BuildShadowReaders(int taps, std::string& error);
    // The texels of the shadow map a caster inside `sphere` can darken.
    TexelRect TexelsOf(const glm::mat4& lightViewProj, const BoundingSphere& sphere) const;
    bool MakeShadowTarget(ShadowTarget& target);
    // Makes both maps anew for `cascades` squares of `size` texels, to be drawn from scratch.
    bool MakeShadowMaps(int size, int cascades);
    // How many of `cascades` squares of `size` texels fit side by side in one of the driver's textures.
    static int CascadesFitting(int size, int cascades);
    static void DeleteShadowTarget(ShadowTarget& target);

    ShaderProgram lit_, faded_, water_, sky_, depth_, plain_, skinned_, skinnedDepth_;
    ModelLibrary library_;
    std::map<const model::Model*, ModelMesh> modelMeshes_;
    // Each model's rest-pose sphere in its own space (a hero's, a bus's), found at first sight.
    std::map<const model::Model*, BoundingSphere> modelBounds_;
    std::vector<PosedModel> posed_;
    std::map<std::pair<MeshKey, MeshDetail>, Mesh> meshes_;
    GLuint instanceBuffer_ = 0;
    GLuint skyVao_ = 0;
    int shadowSize_ = 0;
    QualitySettings quality_;  // the level's fog and coarse-mesh threshold (its shadow map size is shadowSize_)
    // The settled casters' map, and the map the lit shader reads: the settled one while no
    // caster moves, else its copy with the moving casters drawn in.
    ShadowTarget settledShadow_, shadow_;
    GLuint shadowShown_ = 0;
    GLuint unshadowed_ = 0;  // what the lit shader reads for a view drawn without shadows
    // The far cascade (the whole shadowed square, read where the near one does not reach) and
    // the near one (finer, over the view's first metres); cascadeCount_ of them are drawn.
    std::array<Cascade, 2> cascades_;
    int cascadeCount_ = 1;
    int shadowTaps_ = 1;  // of the shadow-reading programs as built
    glm::mat4 lightViewProj_{1.0f};  // the far cascade's
    SettledInstances settled_;
    std::vector<Item> opaqueItems_, waterItems_;
    std::vector<GLfloat> uploadScratch_;
    Vec3 boundsMin_{}, boundsMax_{};
    double seconds_ = 0;
};

}  // namespace engine::render
