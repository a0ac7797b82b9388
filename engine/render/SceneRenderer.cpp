#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <set>
#include <utility>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/PrimitiveMesh.h"

namespace engine::render {
namespace {

// Per instance on the GPU: the model matrix's columns, then the colour.
constexpr int kInstanceFloats = 20;
constexpr GLsizei kInstanceStride = kInstanceFloats * sizeof(GLfloat);
constexpr glm::vec3 kToSun = glm::vec3(0.45f, 0.78f, -0.35f);
constexpr glm::vec3 kSunColor{1.0f, 0.95f, 0.85f};
constexpr glm::vec3 kSkyZenith{0.357f, 0.561f, 0.839f};   // #5B8FD6
constexpr glm::vec3 kSkyHorizon{0.812f, 0.890f, 0.961f};  // #CFE3F5
// The hemisphere's light: the sky's from above, the grass's bounce from below.
constexpr glm::vec3 kSkyAmbient{0.47f, 0.66f, 0.97f};
constexpr glm::vec3 kGroundAmbient{0.31f, 0.36f, 0.23f};
// Half the side of the square around the view's focus that the shadow map covers, and half its
// depth along the sun's rays (the town's tallest roofs and the ground beyond them fit).
constexpr float kShadowReach = 70.0f;
constexpr float kShadowDepth = 200.0f;
// The near cascade: half the side of its square, which follows a point this far ahead of the
// camera (the far one's: half its reach ahead).
constexpr float kNearReach = 24.0f, kNearLead = 16.0f;
// Texels along each edge of a cascade's square that are never drawn into (its rim), and the
// edge's width, in world units, that SHADOW_TAPS 4 softens a shadow over (in texels: 1 to 2).
constexpr int kShadowRim = 4;
constexpr float kShadowSoftness = 0.06f;
// The share of the sun's light that a shadow keeps, per channel: the sky's light scattered into
// it, cool (more blue than red), on top of the hemisphere's ambient that the shadow has already.
constexpr glm::vec3 kShadowTint{0.28f, 0.33f, 0.42f};
// How much nearer the sun a receiver is taken to be than it is, in world units: enough that a
// caster's lit faces do not shadow themselves (their depth in the map is pushed back by a
// polygon offset too), little enough that a shadow starts at the foot that casts it. The ground
// casts none, so it needs none.
constexpr float kShadowBias = 0.05f, kShadowBiasTurned = 0.25f;
// How far (in the light's view) the focus may stray from the middle of a cascade's square before
// the square moves to it: far enough that the settled casters' map is drawn again only every
// few seconds of running (the near one's every few metres), near enough that the shadows ahead
// of the camera stay in the square.
constexpr float kShadowSlack = 8.0f, kNearSlack = 3.0f;
// An opaque instance whose alpha is below this is faded: drawn dithered, by a program of its own.
constexpr float kWhole = 0.999f;

// What every instanced vertex stage starts from: the mesh's vertex, the instance's model matrix
// and colour, and the vertex's normal turned into world space.
const char* kInstanceInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
mat4 Model() { return mat4(iModel0, iModel1, iModel2, iModel3); }
// The inverse transpose of a rotation-and-scale matrix, without inverting: divide by the
// squared scale of each axis, then apply the matrix.
vec3 WorldNormal(mat4 model) {
    vec3 s = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
    return normalize(mat3(model) * (aNormal / s));
}
)";

// What the lit and skinned vertex stages share. The hemisphere's ambient: the sky's light from
// above, the ground's bounce from below. The contact darkening: a wall (anything not facing up)
// darkens towards the foot of its object, over the lowest 2.5 units, as the light that reaches
// it there is hidden by the ground around. The tone curve: the colour as lit up to 0.75, then a
// shoulder that nears 1 without clipping, and a little more saturation so bright faces keep
// their hue. Toned per vertex, as the sun's share and the shadowed colour both: the fragment
// stage mixes the two by its shadow lookup (Sunlit), which is the toned colour where the
// lookup is 1, and costs the pixels nothing.
const char* kLighting = R"(
uniform mat4 uLightViewProj;
uniform vec2 uShadowBias;  // of the map's depth: constant, and more as the face turns from the sun
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
vec3 Hemisphere(vec3 n) { return mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5); }
float Contact(vec3 n, float aboveFoot) {
    return 1.0 - 0.22 * (1.0 - max(n.y, 0.0)) * (1.0 - clamp(aboveFoot * 0.4, 0.0, 1.0));
}
// The point in the shadow map: texel coordinates, then its biased depth. The light's projection
// is orthographic: no division, and the map's coordinates are affine across the triangle.
vec3 ShadowPoint(vec4 world, float facing) {
    vec3 light = (uLightViewProj * world).xyz * 0.5 + 0.5;
    return vec3(light.xy, light.z - (uShadowBias.x + uShadowBias.y * (1.0 - facing)));
}
vec3 Tone(vec3 c) {
    c *= 1.05;
    vec3 over = max(c - 0.75, 0.0);
    c = min(c, 0.75) + over / (1.0 + over * 4.0);
    return clamp(mix(vec3(dot(c, vec3(0.2126, 0.7152, 0.0722))), c, 1.1), 0.0, 1.0);
}
)";

// The lit vertex stage does the lighting that is the same across a face (the meshes' faces are
// flat, or smooth enough at their vertex count): the ambient and the sun's share of the colour,
// and where the point falls in the shadow map with its bias. The fragment stage is left the
// shadow lookup and the fog, which llvmpipe pays for per pixel.
const char* kLitVertex = R"(
uniform mat4 uViewProj;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uCameraPosition;
out vec3 vEye;    // from the camera to the point
out vec4 vBase;   // the ambient-lit colour (toned), and the alpha
out vec3 vSun;    // what the sun adds where it is not shadowed (toned)
out vec3 vLight;  // the point in the shadow map: texel coordinates, then its biased depth
out vec4 vColor;  // the instance's own colour (water shades it per pixel)
void main() {
    mat4 model = Model();
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = WorldNormal(model);
    float facing = dot(n, uToSun);
    // The unit mesh spans -0.5..0.5 on its Y axis.
    float aboveFoot = (aPosition.y + 0.5) * length(iModel1.xyz);
    vec3 shaded = iColor.rgb * Hemisphere(n) * (0.5 * Contact(n, aboveFoot));
    vBase = vec4(Tone(shaded), iColor.a);
    vSun = Tone(shaded + iColor.rgb * uSunColor * (max(facing, 0.0) * 0.85)) - vBase.rgb;
    vLight = ShadowPoint(world, facing);
    vEye = world.xyz - uCameraPosition;
    vColor = iColor;
    gl_Position = uViewProj * world;
}
)";

// A skinned model's vertex: its four weighted bones' blend of skinning matrices.
const char* kSkinInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uBones[48];
uniform mat4 uModel;
mat4 Skin() {
    return uBones[int(aJoints.x)] * aWeights.x + uBones[int(aJoints.y)] * aWeights.y +
           uBones[int(aJoints.z)] * aWeights.z + uBones[int(aJoints.w)] * aWeights.w;
}
)";

// A skinned model: each vertex moved by its bones, then lit as the lit stage lights instances,
// with a sun highlight for shiny materials, a rim of sky light on the outline and its
// material's own glow; its contact darkening counts from the model's origin (its feet, its
// wheels' ground line).
const char* kSkinnedVertex = R"(
uniform vec4 uBaseColor;
uniform vec3 uEmissive;
uniform vec2 uMetalRough;
uniform mat4 uViewProj;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyZenith;
uniform vec3 uCameraPosition;
out vec3 vEye;
out vec4 vBase;
out vec3 vSun;
out vec3 vLight;
void main() {
    mat4 skin = Skin();
    vec4 world = uModel * (skin * vec4(aPosition, 1.0));
    vec3 n = normalize(mat3(uModel) * (mat3(skin) * aNormal));
    vec4 colour = aColor * uBaseColor;
    float metal = uMetalRough.x;
    float rough = uMetalRough.y;
    vec3 diffuse = colour.rgb * (1.0 - 0.5 * metal);
    float facing = dot(n, uToSun);
    vec3 ambient = Hemisphere(n) * Contact(n, aPosition.y);
    vec3 toEye = normalize(uCameraPosition - world.xyz);
    float rim = 1.0 - max(dot(n, toEye), 0.0);
    rim = rim * rim * rim;
    // The glow is added after the tone curve: a lamp or a visor stays at its full colour.
    vec3 shaded = diffuse * ambient * 0.55 + (uSkyZenith * 0.5 + 0.3) * rim * 0.35;
    vec3 toned = Tone(shaded);
    vBase = vec4(toned + uEmissive, colour.a);
    vec3 h = normalize(toEye + uToSun);
    float highlight = pow(max(dot(n, h), 0.0), mix(90.0, 8.0, rough)) * (1.0 - rough) * step(0.0, facing);
    vec3 sun = diffuse * uSunColor * (max(facing, 0.0) * 0.85) + mix(vec3(0.08), colour.rgb, metal) * uSunColor * highlight * 1.6;
    vSun = Tone(shaded + sun) - toned;
    vLight = ShadowPoint(world, facing);
    vEye = world.xyz - uCameraPosition;
    gl_Position = uViewProj * world;
}
)";

// The shadow lookup. The vertex stage gives the point in the far cascade's square; where the
// near cascade's square holds it (and its taps) it is read there instead, finer. Each square's
// outer rim of texels is never drawn into, so a point outside the far square (held on its rim)
// is lit. Each tap is the hardware's 2x2 comparison; SHADOW_TAPS 4 takes four of them on a
// rotated grid a few centimetres apart (a texel or two), for a soft edge about as wide in both
// squares. Fog: exp(-(distance * density)^2) towards the horizon's colour, from
// the squared distance.
const char* kFogAndShadow = R"(
uniform vec3 uSkyHorizon;
uniform float uFogDensitySquared;
uniform sampler2DShadow uShadowMap;
uniform vec4 uNearMap;      // the near square's coordinates from the far one's: scale, then offset
uniform float uNearInside;  // how far from its middle the near square is read (below 0: not at all)
uniform vec2 uFarClamp;     // the range the far square's coordinates are held in: its rim
uniform vec3 uAtlas;        // the texture's x from a square's: the scale, the near and the far square's offsets
uniform vec4 uTaps;         // a tap's step in the texture in the near square (xy) and in the far one (zw)
uniform vec3 uShadowTint;   // the share of the sun's light that reaches into a shadow: the sky's, cool
float Shadow(vec3 light) {
    vec2 n = light.xy * uNearMap.xy + uNearMap.zw;
    bool near = max(abs(n.x - 0.5), abs(n.y - 0.5)) < uNearInside;
    vec2 square = near ? n : clamp(light.xy, uFarClamp.x, uFarClamp.y);
    vec3 p = vec3(square.x * uAtlas.x + (near ? uAtlas.y : uAtlas.z), square.y, light.z);
#if SHADOW_TAPS == 4
    vec2 s = near ? uTaps.xy : uTaps.zw;
    return 0.25 * (texture(uShadowMap, p + vec3(s * vec2(-0.25, -0.75), 0.0)) + texture(uShadowMap, p + vec3(s * vec2(0.75, -0.25), 0.0)) +
                   texture(uShadowMap, p + vec3(s * vec2(0.25, 0.75), 0.0)) + texture(uShadowMap, p + vec3(s * vec2(-0.75, 0.25), 0.0)));
#else
    return texture(uShadowMap, p);
#endif
}
// The lit colour: in shadow the sun's share is not all gone, the sky's blue fills some of it.
vec3 Sunlit(vec3 base, vec3 sun, float shadow) { return base + sun * mix(uShadowTint, vec3(1.0), shadow); }
vec3 Fog(vec3 colour, vec3 fromEye) {
    return mix(colour, uSkyHorizon, 1.0 - exp(-dot(fromEye, fromEye) * uFogDensitySquared));
}
)";

const char* kLitFragment = R"(
in vec3 vEye;
in vec4 vBase;
in vec3 vSun;
in vec3 vLight;
out vec4 fragColor;
void main() {
    fragColor = vec4(Fog(Sunlit(vBase.rgb, vSun, Shadow(vLight)), vEye), vBase.a);
}
)";

// The lit pass of a faded mesh (its alpha below 1): that share of its pixels, in a 4x4 ordered
// pattern, with no blending or sorting. A program of its own, so the discard does not cost the
// other meshes their early depth test.
const char* kFadedFragment = R"(
in vec3 vEye;
in vec4 vBase;
in vec3 vSun;
in vec3 vLight;
out vec4 fragColor;
const float kOrder[16] = float[16](0.0, 8.0, 2.0, 10.0, 12.0, 4.0, 14.0, 6.0, 3.0, 11.0, 1.0, 9.0, 15.0, 7.0, 13.0, 5.0);
void main() {
    ivec2 q = ivec2(gl_FragCoord.xy) & 3;
    if (vBase.a * 16.0 <= kOrder[q.x + 4 * q.y]) discard;
    fragColor = vec4(Fog(Sunlit(vBase.rgb, vSun, Shadow(vLight)), vEye), 1.0);
}
)";

const char* kWaterFragment = R"(
in vec3 vEye;
in vec3 vLight;
in vec4 vColor;
uniform vec3 uCameraPosition;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyZenith;
uniform float uTime;
out vec4 fragColor;
// x^160 by squaring.
float Pow160(float x) {
    float x2 = x * x, x4 = x2 * x2, x8 = x4 * x4, x16 = x8 * x8, x32 = x16 * x16;
    float x64 = x32 * x32;
    return x64 * x64 * x32;
}
void main() {
    vec2 p = vEye.xz + uCameraPosition.xz;
    float t = uTime;
    // Two crossing ripple trains tilt the surface normal.
    vec2 slope = vec2(cos(p.x * 0.35 + t * 1.3) * 0.08 + cos((p.x + p.y) * 0.9 + t * 2.1) * 0.04,
                      cos(p.y * 0.42 - t * 1.1) * 0.08 + cos((p.x - p.y) * 0.7 + t * 1.7) * 0.04);
    vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
    vec3 toEye = normalize(-vEye);
    float edge = 1.0 - max(dot(n, toEye), 0.0);
    edge *= edge;
    float fresnel = 0.08 + 0.92 * edge * edge;
    vec3 reflected = mix(uSkyHorizon, uSkyZenith, clamp(reflect(-toEye, n).y * 2.0, 0.0, 1.0));
    float shadow = Shadow(vLight);
    vec3 body = vColor.rgb * (0.45 + 0.55 * shadow * max(dot(n, uToSun), 0.0));
    float glint = Pow160(max(dot(n, normalize(toEye + uToSun)), 0.0)) * shadow;
    vec3 colour = mix(body, reflected, fresnel) + uSunColor * glint;
    fragColor = vec4(Fog(colour, vEye), clamp(vColor.a + fresnel * 0.3, 0.0, 1.0));
}
)";

// The sky: the direction through each pixel comes from the far plane's point, which is affine
// across the triangle in homogeneous coordinates, so only the division is left per pixel.
const char* kSkyVertex = R"(
uniform mat4 uInverseViewProj;
out vec4 vFar;
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vFar = uInverseViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec4 vFar;
uniform vec3 uCameraPosition;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - uCameraPosition);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 colour = mix(uSkyHorizon, uSkyZenith, pow(up, 0.6));
    if (dir.y < 0.0) colour = uSkyHorizon * (1.0 + dir.y * 0.25);
    // The sun's disc (x^600) and its glow (x^12), by squaring.
    float s = max(dot(dir, uToSun), 0.0);
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32;
    float s128 = s64 * s64, s256 = s128 * s128, s512 = s256 * s256;
    colour += uSunColor * (s512 * s64 * s16 * s8 * 2.0 + s8 * s4 * 0.25);
    fragColor = vec4(colour, 1.0);
}
)";

const char* kDepthVertex = R"(
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * Model() * vec4(aPosition, 1.0); }
)";

const char* kSkinnedDepthVertex = R"(
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * (Skin() * vec4(aPosition, 1.0))); }
)";

const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The plain pass, the least a lit draw of the same instances can cost: the sun's light per
// vertex, one colour to interpolate.
const char* kPlainVertex = R"(
uniform mat4 uViewProj;
uniform vec3 uToSun;
out vec3 vColor;
void main() {
    mat4 model = Model();
    float diffuse = max(dot(WorldNormal(model), uToSun), 0.0);
    vColor = iColor.rgb * (0.35 + 0.65 * diffuse);
    gl_Position = uViewProj * (model * vec4(aPosition, 1.0));
}
)";

const char* kPlainFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

glm::vec3 ToGlm(Vec3 v) { return {v.x, v.y, v.z}; }

// See the header: flat slabs cast no shadow.
bool CastsShadow(const MeshKey& key, const glm::mat4& model) {
    if (key.shape == PrimitiveShape::Plane) return false;
    const float height = std::fabs(model[0].y) + std::fabs(model[1].y) + std::fabs(model[2].y);
    const float width = std::min(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[2])));
    return height > 1.0f || height * 8 > width;
}

void SetVec3(const ShaderProgram& p, const char* name, glm::vec3 v) { glUniform3fv(p.Uniform(name), 1, glm::value_ptr(v)); }

void SetLighting(const ShaderProgram& p, const ViewSetup& view) {
    SetVec3(p, "uToSun", glm::normalize(kToSun));
    SetVec3(p, "uSunColor", kSunColor);
    SetVec3(p, "uSkyZenith", kSkyZenith);
    SetVec3(p, "uSkyHorizon", kSkyHorizon);
    SetVec3(p, "uSkyAmbient", kSkyAmbient);
    glUniform2f(p.Uniform("uShadowBias"), kShadowBias / (2 * kShadowDepth), kShadowBiasTurned / (2 * kShadowDepth));
    SetVec3(p, "uGroundAmbient", kGroundAmbient);
    SetVec3(p, "uCameraPosition", ToGlm(view.position));
}

// Depth-tested, back faces culled, no blending. The meshes wind (b - a) x (c - a) outwards in
// the engine's left-handed space, which the left-handed view and projection turn clockwise on the
// screen.
void UseOpaqueState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
}

// The sun's view, turned about its rays so that none of the town's edges runs along the shadow
// map's texel rows or columns: a shadow edge along a row steps a whole texel at once every few
// metres, which no filter smooths, while one across the grid steps every texel or two, which the
// filters blend. The world's x and z axes (walls, kerbs) and the vertical (corners, posts) all
// come out at least 23 degrees off the grid, at 67 degrees of turn from keeping the world's up
// upright in it.
glm::mat4 LightView() {
    const glm::vec3 toSun = glm::normalize(kToSun);
    const glm::vec3 side = glm::normalize(glm::cross(glm::vec3(0, 1, 0), -toSun));
    const glm::vec3 upright = glm::cross(-toSun, side);
    const float turn = glm::radians(67.0f);
    return glm::lookAtLH(toSun * 300.0f, glm::vec3(0), std::cos(turn) * upright - std::sin(turn) * side);
}

glm::mat4 ViewMatrix(const ViewSetup& view) {
    const glm::quat q(view.rotation.w, view.rotation.x, view.rotation.y, view.rotation.z);
    const glm::vec3 eye = ToGlm(view.position);
    return glm::lookAtLH(eye, eye + q * glm::vec3(0, 0, 1), q * glm::vec3(0, 1, 0));
}

}  // namespace

glm::mat4 ViewProjection(const ViewSetup& view, float aspect) {
    aspect = std::max(aspect, 1e-3f);
    glm::mat4 projection;
    if (view.orthographic) {
        const float h = view.orthographicHalfHeight;
        projection = glm::orthoLH_NO(-h * aspect, h * aspect, -h, h, view.nearPlane, view.farPlane);
    } else {
        projection = glm::perspectiveLH_NO(glm::radians(view.verticalFovDegrees), aspect, view.nearPlane, view.farPlane);
    }
    return projection * ViewMatrix(view);
}


// FNV-1a over bytes.
std::uint64_t HashBytes(std::uint64_t hash, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}
constexpr std::uint64_t kHashSeed = 1469598103934665603ull;

SceneRenderer::TexelRect SceneRenderer::TexelRect::Union(const TexelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

SceneRenderer::TexelRect SceneRenderer::TexelsOf(const glm::mat4& lightViewProj, const BoundingSphere& sphere) const {
    // The light's projection is orthographic and square: one world unit is the same number of
    // texels along both axes of the map.
    const glm::vec4 clip = lightViewProj * glm::vec4(sphere.centre, 1);
    const float perUnit = glm::length(glm::vec3(lightViewProj[0][0], lightViewProj[1][0], lightViewProj[2][0])) * 0.5f * static_cast<float>(shadowSize_);
    const float cx = (clip.x * 0.5f + 0.5f) * static_cast<float>(shadowSize_);
    const float cy = (clip.y * 0.5f + 0.5f) * static_cast<float>(shadowSize_);
    const float r = sphere.radius * perUnit + 2;  // and the filter's neighbours
    auto clampTo = [&](float v) { return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(shadowSize_))); };
    return {clampTo(std::floor(cx - r)), clampTo(std::floor(cy - r)), clampTo(std::ceil(cx + r)), clampTo(std::ceil(cy + r))};
}

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() {
    for (auto& [key, mesh] : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vertices);
        glDeleteBuffers(1, &mesh.indices);
    }
    for (auto& [model, mesh] : modelMeshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vertices);
        glDeleteBuffers(1, &mesh.indices);
    }
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (unshadowed_) glDeleteTextures(1, &unshadowed_);
    DeleteShadowTarget(settledShadow_);
    DeleteShadowTarget(shadow_);
}

bool SceneRenderer::MakeShadowTarget(ShadowTarget& target) {
    glGenTextures(1, &target.texture);
    glBindTexture(GL_TEXTURE_2D, target.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_ * cascadeCount_, shadowSize_, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &target.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.texture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return complete;
}

void SceneRenderer::DeleteShadowTarget(ShadowTarget& target) {
    if (target.fbo) glDeleteFramebuffers(1, &target.fbo);
    if (target.texture) glDeleteTextures(1, &target.texture);
    target = {};
}

int SceneRenderer::CascadesFitting(int size, int cascades) {
    // The squares lie side by side: a texture too wide for the driver keeps the far one only.
    GLint widest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &widest);
    cascades = std::clamp(cascades, 1, 2);
    return size * cascades > widest ? 1 : cascades;
}

bool SceneRenderer::BuildShadowReaders(int taps, std::string& error) {
    const std::string define = "#define SHADOW_TAPS " + std::to_string(taps) + "\n";
    const std::string lit = define + kFogAndShadow + kLitFragment;
    const std::string faded = define + kFogAndShadow + kFadedFragment;
    const std::string water = define + kFogAndShadow + kWaterFragment;
    const std::string litVertex = std::string(kInstanceInputs) + kLighting + kLitVertex;
    if (!lit_.Build("lit", litVertex, lit, error) || !faded_.Build("faded", litVertex, faded, error) ||
        !skinned_.Build("skinned", std::string(kSkinInputs) + kLighting + kSkinnedVertex, lit, error) ||
        !water_.Build("water", litVertex, water, error))
        return false;
    shadowTaps_ = taps;
    return true;
}

bool SceneRenderer::MakeShadowMaps(int size, int cascades) {
    DeleteShadowTarget(settledShadow_);
    DeleteShadowTarget(shadow_);
    shadowSize_ = size;
    cascadeCount_ = cascades;
    // Both maps are drawn again from scratch, on the new texel grid: the near square first, the far one last.
    cascades_ = {};
    cascades_[0].reach = kShadowReach;
    cascades_[0].lead = kShadowReach * 0.5f;
    cascades_[0].slack = kShadowSlack;
    cascades_[1].reach = kNearReach;
    cascades_[1].lead = kNearLead;
    cascades_[1].slack = kNearSlack;
    cascades_[1].onGround = true;
    cascades_[0].x0 = (cascades - 1) * size;
    const bool complete = MakeShadowTarget(settledShadow_) && MakeShadowTarget(shadow_);
    shadowShown_ = settledShadow_.texture;
    return complete;
}

bool SceneRenderer::ApplyQuality(const QualitySettings& settings) {
    const int size = std::clamp(settings.shadowMapSize, 256, 4096);
    const int cascades = CascadesFitting(size, settings.shadowCascades);
    quality_ = settings;
    quality_.shadowMapSize = size;
    quality_.shadowCascades = cascades;
    if (!settledShadow_.fbo) return true;
    // The programs as they were stay in use if the others do not build (they did once).
    std::string error;
    if (const int taps = settings.shadowTaps == 4 ? 4 : 1; taps != shadowTaps_ && !BuildShadowReaders(taps, error)) return false;
    if (size == shadowSize_ && cascades == cascadeCount_) return true;
    return MakeShadowMaps(size, cascades);
}

bool SceneRenderer::Initialise(std::string& error, int shadowMapSize) {
    const std::string inputs = kInstanceInputs;
    const std::string skin = kSkinInputs;
    if (!BuildShadowReaders(quality_.shadowTaps == 4 ? 4 : 1, error) || !sky_.Build("sky", kSkyVertex, kSkyFragment, error) ||
        !depth_.Build("depth", inputs + kDepthVertex, kDepthFragment, error) ||
        !skinnedDepth_.Build("skinned depth", skin + kSkinnedDepthVertex, kDepthFragment, error) ||
        !plain_.Build("plain", inputs + kPlainVertex, kPlainFragment, error))
        return false;
    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &skyVao_);
    quality_.shadowMapSize = std::clamp(shadowMapSize, 256, 4096);
    if (!MakeShadowMaps(quality_.shadowMapSize, CascadesFitting(quality_.shadowMapSize, quality_.shadowCascades))) {
        error = "the shadow map's framebuffer is incomplete";
        return false;
    }
    // A one-texel map at the far depth: every lookup in it is lit.
    const GLuint farthest = 0xFFFFFFFFu;
    glGenTextures(1, &unshadowed_);
    glBindTexture(GL_TEXTURE_2D, unshadowed_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &farthest);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

SceneRenderer::Mesh& SceneRenderer::MeshFor(const MeshKey& key, MeshDetail detail) {
    if (auto it = meshes_.find({key, detail}); it != meshes_.end()) return it->second;
    const MeshData data = BuildPrimitive(key.shape, key.capsuleRatio, detail);
    Mesh mesh;
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vertices);
    glGenBuffers(1, &mesh.indices);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(), GL_STATIC_DRAW);
    for (GLuint a = 2; a <= 6; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    mesh.indexCount = static_cast<GLsizei>(data.indices.size());
    return meshes_.emplace(std::make_pair(key, detail), mesh).first->second;
}

void SceneRenderer::Prepare(const SceneDrawList& list, double seconds) {
    seconds_ = seconds;
    boundsMin_ = list.boundsMin;
    boundsMax_ = list.boundsMax;
    auto take = [&](const std::map<MeshKey, std::vector<MeshInstance>>& groups, std::vector<Item>& items, bool opaque) {
        items.clear();
        for (const auto& [key, instances] : groups)
            for (const MeshInstance& in : instances) {
                if (in.detail > quality_.decorDetail) continue;  // finer than the level draws
                Item item;
                item.key = key;
                std::copy_n(glm::value_ptr(in.model), 16, item.gpu.begin());
                item.gpu[16] = in.color.r;
                item.gpu[17] = in.color.g;
                item.gpu[18] = in.color.b;
                item.gpu[19] = in.color.a;
                item.bounds = BoundsOf(in.model);
                item.flat = !CastsShadow(key, in.model);
                item.caster = opaque && !item.flat && in.castsShadow && !in.shadowOnly;
                item.settled = item.caster && settled_.Observe(in.identity, in.model);
                item.shadowOnly = in.shadowOnly;
                // A caster's shadow stays past its distance (the map is kept between frames), so a
                // level never draws it nearer than its own distance: no shadow without its tree.
                item.drawDistance = in.drawDistance * (item.caster ? std::max(quality_.decorReach, 1.0f) : quality_.decorReach);
                item.overlay = in.overlay && opaque;
                items.push_back(item);
            }
    };
    take(list.opaque, opaqueItems_, true);
    take(list.water, waterItems_, false);
    settled_.EndFrame();
    posed_.clear();
    for (const ModelInstance& in : list.models) {
        const model::Model& m = *in.model;
        PosedModel p;
        p.model = &m;
        p.low = library_.LowDetailOf(&m);
        p.world = in.world;
        p.bones = in.bones;
        for (const model::Material& mat : m.materials) {
            const auto scale = in.glowScale.find(mat.name);
            p.glows.push_back(scale == in.glowScale.end() ? mat.emissive : mat.emissive * std::max(scale->second, 0.0f));
            p.bases.push_back(!in.tintMaterial.empty() && mat.name == in.tintMaterial ? mat.baseColor * in.tint : mat.baseColor);
        }
        const float scale = std::max({glm::length(glm::vec3(in.world[0])), glm::length(glm::vec3(in.world[1])), glm::length(glm::vec3(in.world[2]))});
        auto rest = modelBounds_.find(&m);
        if (rest == modelBounds_.end()) {
            glm::vec3 lo(1e9f), hi(-1e9f);
            for (const model::Vertex& v : m.vertices) {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
            BoundingSphere sphere{glm::vec3(0, 1, 0), 1.6f};  // no vertices: a hero's
            if (!m.vertices.empty()) sphere = {(lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f};
            rest = modelBounds_.emplace(&m, sphere).first;
        }
        // Posed limbs reach past the rest pose's box (a fist thrust up in flight): half as much again.
        p.bounds = {glm::vec3(in.world * glm::vec4(rest->second.centre, 1)), rest->second.radius * 1.5f * scale};
        posed_.push_back(std::move(p));
    }
}

SceneRenderer::ModelMesh& SceneRenderer::ModelMeshFor(const model::Model& m) {
    if (auto it = modelMeshes_.find(&m); it != modelMeshes_.end()) return it->second;
    struct GpuVertex {
        float position[3], normal[3], color[4];
        std::uint8_t joints[4];
        float weights[4];
    };
    std::vector<GpuVertex> vertices;
    vertices.reserve(m.vertices.size());
    for (const model::Vertex& v : m.vertices) {
        GpuVertex g{};
        std::copy_n(glm::value_ptr(v.position), 3, g.position);
        std::copy_n(glm::value_ptr(v.normal), 3, g.normal);
        std::copy_n(glm::value_ptr(v.color), 4, g.color);
        std::copy_n(v.joints.data(), 4, g.joints);
        std::copy_n(glm::value_ptr(v.weights), 4, g.weights);
        vertices.push_back(g);
    }
    ModelMesh mesh;
    glGenVertexArrays(1, &mesh.vao);
    glGenBuffers(1, &mesh.vertices);
    glGenBuffers(1, &mesh.indices);
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)), vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, joints)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(GpuVertex, weights)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(std::uint32_t)), m.indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    return modelMeshes_.emplace(&m, mesh).first->second;
}

void SceneRenderer::DrawModels(const glm::mat4& viewProj, const ViewSetup& view, bool fog, bool shadows, DrawStats& stats) {
    if (posed_.empty()) return;
    const ViewVolume volume(viewProj);
    skinned_.Use();
    glUniformMatrix4fv(skinned_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniformMatrix4fv(skinned_.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    SetLighting(skinned_, view);
    SetShadowLookup(skinned_);
    glUniform1f(skinned_.Uniform("uFogDensitySquared"), fog ? quality_.fogDensity * quality_.fogDensity : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowShown_ : unshadowed_);
    glUniform1i(skinned_.Uniform("uShadowMap"), 0);
    const GLint bones = skinned_.Uniform("uBones");
    const GLint modelAt = skinned_.Uniform("uModel");
    const GLint base = skinned_.Uniform("uBaseColor"), glow = skinned_.Uniform("uEmissive"), metalRough = skinned_.Uniform("uMetalRough");
    // Opaque materials first, then the see-through ones (a car's glass) blended over them
    // without writing depth, so what is behind the glass (its driver) shows through.
    const glm::vec3 eye = ToGlm(view.position);
    std::vector<const PosedModel*> shown;
    for (const PosedModel& p : posed_) {
        if (p.bones.empty() || !volume.MayShow(p.bounds)) {
            ++stats.culled;
            continue;
        }
        shown.push_back(&p);
        ++stats.instances;
    }
    for (const bool seeThrough : {false, true}) {
        if (seeThrough) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        }
        for (const PosedModel* p : shown) {
            // The low-detail mesh shares the full one's bones and materials: the same pose and glows fit it.
            const float distance = view.orthographic ? std::numeric_limits<float>::infinity() : glm::length(p->bounds.centre - eye);
            const model::Model& drawn = p->low && DrawsLowDetail(quality_, distance) ? *p->low : *p->model;
            const ModelMesh& mesh = ModelMeshFor(drawn);
            bool bound = false;
            for (const model::Primitive& prim : drawn.primitives) {
                const model::Material fallback;
                const model::Material& mat = prim.material >= 0 && static_cast<std::size_t>(prim.material) < drawn.materials.size()
                                                 ? drawn.materials[static_cast<std::size_t>(prim.material)]
                                                 : fallback;
                if ((mat.baseColor.a < 0.99f) != seeThrough) continue;
                if (!bound) {
                    glBindVertexArray(mesh.vao);
                    glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(p->world));
                    glUniformMatrix4fv(bones, static_cast<GLsizei>(std::min<std::size_t>(p->bones.size(), model::kMaxBones)), GL_FALSE,
                                       glm::value_ptr(p->bones.front()));
                    bound = true;
                }
                const glm::vec4 colour = prim.material >= 0 && static_cast<std::size_t>(prim.material) < p->bases.size()
                                             ? p->bases[static_cast<std::size_t>(prim.material)]
                                             : mat.baseColor;
                glUniform4fv(base, 1, glm::value_ptr(colour));
                const glm::vec3 emissive = prim.material >= 0 && static_cast<std::size_t>(prim.material) < p->glows.size()
                                               ? p->glows[static_cast<std::size_t>(prim.material)]
                                               : mat.emissive;
                glUniform3fv(glow, 1, glm::value_ptr(emissive));
                glUniform2f(metalRough, mat.metallic, mat.roughness);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(prim.indexCount), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(static_cast<std::size_t>(prim.firstIndex) * sizeof(std::uint32_t)));
                ++stats.drawCalls;
                stats.triangles += prim.indexCount / 3;
            }
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

std::vector<std::vector<SceneRenderer::Batch>> SceneRenderer::Upload(const std::vector<UploadList>& lists) {
    std::vector<std::vector<Batch>> out;
    uploadScratch_.clear();
    for (const auto& [items, detail] : lists) {
        std::set<MeshKey> keys;
        for (const Item* item : *items) keys.insert(item->key);
        std::vector<Batch>& batches = out.emplace_back();
        for (const MeshKey& key : keys) {
            Batch batch{key, detail, static_cast<GLintptr>(uploadScratch_.size() / kInstanceFloats), 0};
            for (const Item* item : *items)
                if (item->key == key) {
                    uploadScratch_.insert(uploadScratch_.end(), item->gpu.begin(), item->gpu.end());
                    ++batch.count;
                }
            batches.push_back(batch);
        }
    }
    // A fresh store for each upload, so the draws still reading the last one need not be waited for.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uploadScratch_.size() * sizeof(GLfloat)),
                 uploadScratch_.empty() ? nullptr : uploadScratch_.data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return out;
}

void SceneRenderer::DrawBatches(const std::vector<Batch>& batches, DrawStats& stats) {
    for (const Batch& b : batches) {
        Mesh& mesh = MeshFor(b.key, b.detail);
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const auto base = static_cast<std::size_t>(b.firstInstance) * kInstanceStride;
        for (GLuint c = 0; c < 5; ++c)
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, kInstanceStride, reinterpret_cast<void*>(base + c * 4 * sizeof(GLfloat)));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats.drawCalls;
        stats.instances += b.count;
        stats.triangles += static_cast<long long>(mesh.indexCount / 3) * b.count;
    }
    glBindVertexArray(0);
}

SceneRenderer::ViewItems SceneRenderer::Visible(const ViewSetup& view, const glm::mat4& viewProj, int viewportHeight,
                                                bool fog, DrawStats& stats) const {
    const ViewVolume volume(viewProj);
    const glm::vec3 eye = ToGlm(view.position);
    const glm::quat q(view.rotation.w, view.rotation.x, view.rotation.y, view.rotation.z);
    const glm::vec3 forward = q * glm::vec3(0, 0, 1);
    const float fogEnd = fog && !view.orthographic ? FogOpaqueDistance(quality_.fogDensity) : std::numeric_limits<float>::infinity();
    auto shows = [&](const Item& item) {
        const float near = glm::length(item.bounds.centre - eye) - item.bounds.radius;
        const bool shown = volume.MayShow(item.bounds) && near < fogEnd && (item.drawDistance <= 0 || near < item.drawDistance);
        if (!shown) ++stats.culled;
        return shown;
    };
    // Pixels per world unit at unit distance (perspective) or anywhere (orthographic).
    const float pixelsPerUnit = view.orthographic
                                    ? static_cast<float>(viewportHeight) / (2 * view.orthographicHalfHeight)
                                    : static_cast<float>(viewportHeight) / (2 * std::tan(glm::radians(view.verticalFovDegrees) / 2));
    auto small = [&](const Item& item) {
        const float distance = view.orthographic ? 1.0f : std::max(glm::length(item.bounds.centre - eye), 1e-3f);
        return item.bounds.radius * pixelsPerUnit / distance < quality_.coarseBelowPixels;
    };
    ViewItems out;
    std::vector<std::pair<float, const Item*>> upright, overlay;
    for (const Item& item : opaqueItems_) {
        if (item.shadowOnly || !shows(item)) continue;
        if (item.overlay)
            overlay.emplace_back(glm::length(item.bounds.centre - eye), &item);
        else if (item.gpu[19] < kWhole)
            out.faded.push_back(&item);
        else if (item.flat)
            out.flat.push_back(&item);
        else
            upright.emplace_back(glm::dot(item.bounds.centre - eye, forward) - item.bounds.radius, &item);
    }
    // Nearest first. The flat slabs, which lie under everything else, keep the order they were
    // collected in, so of two slabs laid on one another the same one shows.
    std::stable_sort(upright.begin(), upright.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : upright) (small(*entry.second) ? out.uprightSmall : out.upright).push_back(entry.second);
    // A detail's middle lies nearer the eye than its surface's and than the details behind it on
    // that surface (a mullion before its glass band): near first, each pixel is mostly shaded once.
    std::stable_sort(overlay.begin(), overlay.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : overlay) out.overlay.push_back(entry.second);
    for (const Item& item : waterItems_)
        if (shows(item)) out.water.push_back(&item);
    return out;
}

void SceneRenderer::DrawCasters(ShadowTarget& target, const Cascade& cascade, const ItemList& casters, const ModelList& models,
                                const ShadowTarget* base, TexelRect copy, DrawStats& stats) {
    const auto batches = Upload({{&casters, MeshDetail::Coarse}});
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glDisable(GL_SCISSOR_TEST);
    if (base && !copy.Empty()) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, base->fbo);
        glBlitFramebuffer(cascade.x0 + copy.x0, copy.y0, cascade.x0 + copy.x1, copy.y1, cascade.x0 + copy.x0, copy.y0,
                          cascade.x0 + copy.x1, copy.y1, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    glViewport(cascade.x0, 0, shadowSize_, shadowSize_);
    glEnable(GL_SCISSOR_TEST);
    if (!base) {
        glScissor(cascade.x0, 0, shadowSize_, shadowSize_);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    // The rim stays clear: the lit shader's lookups outside the square land on it.
    glScissor(cascade.x0 + kShadowRim, kShadowRim, shadowSize_ - 2 * kShadowRim, shadowSize_ - 2 * kShadowRim);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // planes and open shapes cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    depth_.Use();
    glUniformMatrix4fv(depth_.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(cascade.lightViewProj));
    DrawBatches(batches.front(), stats);
    if (!models.empty()) {
        skinnedDepth_.Use();
        glUniformMatrix4fv(skinnedDepth_.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(cascade.lightViewProj));
        const GLint bones = skinnedDepth_.Uniform("uBones"), modelAt = skinnedDepth_.Uniform("uModel");
        for (const PosedModel* p : models) {
            // Every material at once, the glass too: one draw of the whole index list, of the
            // low-detail mesh where there is one (at the map's texels only the outline counts,
            // as for the coarse primitives; it shares the full mesh's bones).
            const model::Model& drawn = p->low ? *p->low : *p->model;
            glBindVertexArray(ModelMeshFor(drawn).vao);
            glUniformMatrix4fv(modelAt, 1, GL_FALSE, glm::value_ptr(p->world));
            glUniformMatrix4fv(bones, static_cast<GLsizei>(std::min<std::size_t>(p->bones.size(), model::kMaxBones)), GL_FALSE,
                               glm::value_ptr(p->bones.front()));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(drawn.indices.size()), GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
            ++stats.instances;
            stats.triangles += static_cast<long long>(drawn.indices.size() / 3);
        }
        glBindVertexArray(0);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
}

void SceneRenderer::PlaceCascade(Cascade& cascade, const ViewSetup& view, const glm::mat4& lightView, float depthMiddle) const {
    // The square follows a point ahead of the camera, in whole texels so the shadows' edges do
    // not crawl, and only once that point has left its middle.
    const glm::quat q(view.rotation.w, view.rotation.x, view.rotation.y, view.rotation.z);
    const glm::vec3 forward = q * glm::vec3(0, 0, 1);
    glm::vec3 focus = ToGlm(view.position) + forward * cascade.lead;
    focus.y = std::clamp(focus.y, boundsMin_.y, std::max(boundsMin_.y, boundsMax_.y));
    if (cascade.onGround) {
        // On the ground ahead, where the near shadows fall: a point up in the air would shift
        // the square along the sun's rays, away from the ground under a high camera.
        const glm::vec2 ahead(forward.x, forward.z);
        const float length = glm::length(ahead);
        const glm::vec2 at = glm::vec2(view.position.x, view.position.z) + (length > 1e-3f ? ahead / length * cascade.lead : glm::vec2(0));
        focus = {at.x, boundsMin_.y, at.y};
    }
    const float texel = 2 * cascade.reach / static_cast<float>(shadowSize_);
    const glm::vec4 f = lightView * glm::vec4(focus, 1);
    if (!cascade.squareSet || std::max(std::fabs(f.x - cascade.square.x), std::fabs(f.y - cascade.square.y)) > cascade.slack) {
        // The depth range moves with the square (not with the camera), so the matrix, and with
        // it the settled casters' map, stays as it is until the square moves.
        cascade.square = {std::floor(f.x / texel) * texel, std::floor(f.y / texel) * texel, f.z};
        cascade.squareSet = true;
    }
    if (std::isnan(depthMiddle)) depthMiddle = cascade.square.z;
    const glm::vec3 c = cascade.square;
    cascade.lightViewProj = glm::orthoLH_NO(c.x - cascade.reach, c.x + cascade.reach, c.y - cascade.reach, c.y + cascade.reach,
                                            depthMiddle - kShadowDepth, depthMiddle + kShadowDepth) *
                            lightView;
}

void SceneRenderer::RenderShadowMap(const ViewSetup& view, DrawStats& stats) {
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    const glm::mat4 lightView = LightView();
    // The near square shares the far one's depth range: a point's depth is the same in both.
    PlaceCascade(cascades_[0], view, lightView, std::numeric_limits<float>::quiet_NaN());
    if (cascadeCount_ > 1) PlaceCascade(cascades_[1], view, lightView, cascades_[0].square.z);
    lightViewProj_ = cascades_[0].lightViewProj;

    auto hashOf = [](const ItemList& items, std::uint64_t hash) {
        for (const Item* item : items) hash = HashBytes(hash, item->gpu.data(), 16 * sizeof(float));
        return hash ^ items.size();
    };
    struct Casting {
        ItemList moving;
        ModelList models;
        std::uint64_t movingHash = 0;
    };
    std::array<Casting, 2> casting;
    const TexelRect whole{0, 0, shadowSize_, shadowSize_};
    bool anyMoving = false;
    for (int i = 0; i < cascadeCount_; ++i) {
        Cascade& cascade = cascades_[static_cast<std::size_t>(i)];
        Casting& in = casting[static_cast<std::size_t>(i)];
        const ViewVolume square(cascade.lightViewProj);
        ItemList settled;
        for (const Item& item : opaqueItems_)
            if (item.caster && square.MayShow(item.bounds)) (item.settled ? settled : in.moving).push_back(&item);
        for (const PosedModel& p : posed_)
            if (!p.bones.empty() && square.MayShow(p.bounds)) in.models.push_back(&p);
        const std::uint64_t settledHash = hashOf(settled, HashBytes(kHashSeed, &cascade.lightViewProj, sizeof cascade.lightViewProj));
        in.movingHash = hashOf(in.moving, settledHash);
        for (const PosedModel* p : in.models) {
            in.movingHash = HashBytes(in.movingHash, &p->model, sizeof p->model);
            in.movingHash = HashBytes(in.movingHash, &p->world, sizeof p->world);
            in.movingHash = HashBytes(in.movingHash, p->bones.data(), p->bones.size() * sizeof(glm::mat4));
        }
        if (settledHash != cascade.settledFrom) {
            DrawCasters(settledShadow_, cascade, settled, {}, nullptr, whole, stats);
            cascade.settledFrom = settledHash;
            cascade.touched = whole;  // the copy below is then of the whole square
        }
        anyMoving = anyMoving || !in.moving.empty() || !in.models.empty();
    }
    shadowShown_ = anyMoving ? shadow_.texture : settledShadow_.texture;
    for (int i = 0; anyMoving && i < cascadeCount_; ++i) {
        Cascade& cascade = cascades_[static_cast<std::size_t>(i)];
        const Casting& in = casting[static_cast<std::size_t>(i)];
        if (in.movingHash == cascade.movingFrom) continue;
        // Only the texels the moving casters covered last time or cover now are copied back
        // from the settled map before they are drawn.
        TexelRect now;
        for (const Item* item : in.moving) now = now.Union(TexelsOf(cascade.lightViewProj, item->bounds));
        for (const PosedModel* p : in.models) now = now.Union(TexelsOf(cascade.lightViewProj, p->bounds));
        DrawCasters(shadow_, cascade, in.moving, in.models, &settledShadow_, now.Union(cascade.touched), stats);
        cascade.movingFrom = in.movingHash;
        cascade.touched = now;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

void SceneRenderer::SetShadowLookup(const ShaderProgram& p) const {
    const float size = static_cast<float>(shadowSize_), count = static_cast<float>(cascadeCount_);
    const Cascade& far = cascades_[0];
    const Cascade& near = cascades_[1];
    // The near square's clip coordinates from the far one's (both orthographic, the same depth):
    // n = s f + t on each axis; in 0..1 coordinates n' = s f' + (t - s + 1) / 2.
    const glm::mat4 farToNear = near.lightViewProj * glm::inverse(far.lightViewProj);
    const glm::vec2 scale(farToNear[0][0], farToNear[1][1]);
    const glm::vec2 offset = (glm::vec2(farToNear[3][0], farToNear[3][1]) - scale + 1.0f) * 0.5f;
    glUniform4f(p.Uniform("uNearMap"), scale.x, scale.y, offset.x, offset.y);
    // Read in the near square where its taps land inside its drawn part (its rim and two texels more).
    glUniform1f(p.Uniform("uNearInside"), cascadeCount_ > 1 ? 0.5f - (kShadowRim + 2) / size : -1.0f);
    const float held = (kShadowRim - 1.5f) / size;
    glUniform2f(p.Uniform("uFarClamp"), held, 1 - held);
    glUniform3f(p.Uniform("uAtlas"), 1 / count, static_cast<float>(near.x0) / (size * count), static_cast<float>(far.x0) / (size * count));
    auto step = [&](const Cascade& c) { return std::clamp(kShadowSoftness * size / (2 * c.reach), 1.0f, 2.0f) / size; };
    glUniform4f(p.Uniform("uTaps"), step(near) / count, step(near), step(far) / count, step(far));
    SetVec3(p, "uShadowTint", kShadowTint);
}

DrawStats SceneRenderer::Draw(const ViewSetup& view, Viewport viewport, const DrawOptions& options) {
    DrawStats stats;
    if (options.shadows) RenderShadowMap(view, stats);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    const float aspect = static_cast<float>(viewport.width) / static_cast<float>(std::max(1, viewport.height));
    const glm::mat4 viewProj = ViewProjection(view, aspect);
    const ViewItems items = Visible(view, viewProj, viewport.height, options.fog, stats);
    const auto batches = Upload(
        {{&items.upright}, {&items.uprightSmall, MeshDetail::Coarse}, {&items.flat}, {&items.water}, {&items.faded}, {&items.overlay}});
    if (options.clear) {
        glClearColor(kSkyHorizon.r, kSkyHorizon.g, kSkyHorizon.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    UseOpaqueState();

    auto bindCommon = [&](const ShaderProgram& p) {
        p.Use();
        glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(p.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
        SetLighting(p, view);
        SetShadowLookup(p);
        glUniform1f(p.Uniform("uFogDensitySquared"), options.fog ? quality_.fogDensity * quality_.fogDensity : 0.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, options.shadows ? shadowShown_ : unshadowed_);
        glUniform1i(p.Uniform("uShadowMap"), 0);
    };
    // The models first: they are near the camera and hide what lies behind them.
    DrawModels(viewProj, view, options.fog, options.shadows, stats);
    bindCommon(lit_);
    DrawBatches(batches[5], stats);  // the details on the surfaces before the surfaces
    for (int list = 0; list < 3; ++list) DrawBatches(batches[list], stats);
    if (!batches[4].empty()) {
        bindCommon(faded_);
        DrawBatches(batches[4], stats);
    }

    // The sky after the opaque meshes, at the far plane: only the pixels nothing covers shade it.
    if (options.sky && !view.orthographic) {
        glDisable(GL_CULL_FACE);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        sky_.Use();
        glUniformMatrix4fv(sky_.Uniform("uInverseViewProj"), 1, GL_FALSE, glm::value_ptr(glm::inverse(viewProj)));
        SetLighting(sky_, view);
        glBindVertexArray(skyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        ++stats.drawCalls;
    }

    if (!batches[3].empty()) {
        bindCommon(water_);
        glUniform1f(water_.Uniform("uTime"), static_cast<float>(std::fmod(seconds_, 1000.0)));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        DrawBatches(batches[3], stats);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    return stats;
}

DrawStats SceneRenderer::DrawPlain(const ViewSetup& view, Viewport viewport) {
    DrawStats stats;
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    const float aspect = static_cast<float>(viewport.width) / static_cast<float>(std::max(1, viewport.height));
    const glm::mat4 viewProj = ViewProjection(view, aspect);
    const ViewItems items = Visible(view, viewProj, viewport.height, true, stats);
    const auto batches = Upload({{&items.overlay}, {&items.upright}, {&items.uprightSmall, MeshDetail::Coarse}, {&items.flat}, {&items.faded}});
    glClearColor(kSkyHorizon.r, kSkyHorizon.g, kSkyHorizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    UseOpaqueState();
    DrawModels(viewProj, view, false, false, stats);
    plain_.Use();
    glUniformMatrix4fv(plain_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    SetVec3(plain_, "uToSun", glm::normalize(kToSun));
    for (int list = 0; list < 5; ++list) DrawBatches(batches[list], stats);  // the faded ones whole
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    return stats;
}

}  // namespace engine::render
