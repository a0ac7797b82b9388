#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/PrimitiveMesh.h"

namespace engine::render {
namespace {

// Per instance on the GPU: the model matrix's columns, then the colour.
struct GpuInstance {
    float model[16];
    float color[4];
};

constexpr glm::vec3 kToSun = glm::vec3(0.45f, 0.78f, -0.35f);
constexpr glm::vec3 kSunColor{1.0f, 0.95f, 0.85f};
constexpr glm::vec3 kSkyZenith{0.24f, 0.46f, 0.80f};
constexpr glm::vec3 kSkyHorizon{0.70f, 0.82f, 0.93f};
constexpr glm::vec3 kGroundAmbient{0.32f, 0.30f, 0.27f};
constexpr float kFogDensity = 0.0019f;
// Half the side of the square around the view's focus that the shadow map covers.
constexpr float kShadowReach = 70.0f;

const char* kInstancedVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vLight;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    // The inverse transpose of a rotation-and-scale matrix, without inverting: divide by the
    // squared scale of each axis, then apply the matrix.
    vec3 s = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
    vNormal = mat3(model) * (aNormal / s);
    vWorld = world.xyz;
    vColor = iColor;
    vLight = uLightViewProj * world;
    gl_Position = uViewProj * world;
}
)";

const char* kFogAndShadow = R"(
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform float uFogDensity;
uniform float uShadows;
uniform sampler2DShadow uShadowMap;
float Shadow(vec4 light, float slope) {
    if (uShadows < 0.5) return 1.0;
    vec3 p = light.xyz / light.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.004 * slope;
    // One comparison with linear filtering: the driver blends the four nearest texels' results.
    return texture(uShadowMap, vec3(p.xy, p.z - bias));
}
vec3 Fog(vec3 colour, vec3 world) {
    float d = length(world - uCameraPosition) * uFogDensity;
    return mix(colour, uSkyHorizon, 1.0 - exp(-d * d));
}
)";

const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vLight;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float facing = dot(n, uToSun);
    float diffuse = max(facing, 0.0);
    float shadow = diffuse > 0.0 ? Shadow(vLight, 1.0 - facing) : 1.0;
    vec3 ambient = mix(uGroundAmbient, uSkyZenith * 0.9 + 0.25, n.y * 0.5 + 0.5);
    vec3 colour = vColor.rgb * (ambient * 0.5 + uSunColor * diffuse * shadow * 0.85);
    fragColor = vec4(Fog(colour, vWorld), vColor.a);
}
)";

const char* kWaterFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vLight;
uniform float uTime;
out vec4 fragColor;
void main() {
    vec2 p = vWorld.xz;
    float t = uTime;
    // Two crossing ripple trains tilt the surface normal.
    vec2 slope = vec2(cos(p.x * 0.35 + t * 1.3) * 0.08 + cos((p.x + p.y) * 0.9 + t * 2.1) * 0.04,
                      cos(p.y * 0.42 - t * 1.1) * 0.08 + cos((p.x - p.y) * 0.7 + t * 1.7) * 0.04);
    vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
    vec3 toEye = normalize(uCameraPosition - vWorld);
    float fresnel = 0.08 + 0.92 * pow(1.0 - max(dot(n, toEye), 0.0), 4.0);
    vec3 reflected = mix(uSkyHorizon, uSkyZenith, clamp(reflect(-toEye, n).y * 2.0, 0.0, 1.0));
    float shadow = Shadow(vLight, 0.2);
    vec3 body = vColor.rgb * (0.45 + 0.55 * shadow * max(dot(n, uToSun), 0.0));
    vec3 halfway = normalize(toEye + uToSun);
    float glint = pow(max(dot(n, halfway), 0.0), 160.0) * shadow;
    vec3 colour = mix(body, reflected, fresnel) + uSunColor * glint;
    fragColor = vec4(Fog(colour, vWorld), clamp(vColor.a + fresnel * 0.3, 0.0, 1.0));
}
)";

const char* kSkyVertex = R"(
out vec2 vClip;
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vClip = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec2 vClip;
uniform mat4 uInverseViewProj;
uniform vec3 uCameraPosition;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
out vec4 fragColor;
void main() {
    vec4 far = uInverseViewProj * vec4(vClip, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uCameraPosition);
    float up = clamp(dir.y, 0.0, 1.0);
    vec3 colour = mix(uSkyHorizon, uSkyZenith, pow(up, 0.6));
    if (dir.y < 0.0) colour = uSkyHorizon * (1.0 + dir.y * 0.25);
    float sun = max(dot(dir, uToSun), 0.0);
    colour += uSunColor * (pow(sun, 600.0) * 2.0 + pow(sun, 12.0) * 0.25);
    fragColor = vec4(colour, 1.0);
}
)";

const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() {
    gl_Position = uLightViewProj * mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPosition, 1.0);
}
)";

const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

const char* kPlainFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vLight;
uniform vec3 uToSun;
out vec4 fragColor;
void main() {
    float diffuse = max(dot(normalize(vNormal), uToSun), 0.0);
    fragColor = vec4(vColor.rgb * (0.35 + 0.65 * diffuse), 1.0);
}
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
    SetVec3(p, "uGroundAmbient", kGroundAmbient);
    SetVec3(p, "uCameraPosition", ToGlm(view.position));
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

SceneRenderer::SceneRenderer() = default;

SceneRenderer::~SceneRenderer() {
    for (auto& [key, mesh] : meshes_) {
        glDeleteVertexArrays(1, &mesh.vao);
        glDeleteBuffers(1, &mesh.vertices);
        glDeleteBuffers(1, &mesh.indices);
    }
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
    if (skyVao_) glDeleteVertexArrays(1, &skyVao_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTexture_) glDeleteTextures(1, &shadowTexture_);
}

bool SceneRenderer::Initialise(std::string& error, int shadowMapSize) {
    const std::string lit = std::string(kFogAndShadow) + kLitFragment;
    const std::string water = std::string(kFogAndShadow) + kWaterFragment;
    if (!lit_.Build("lit", kInstancedVertex, lit, error) || !water_.Build("water", kInstancedVertex, water, error) ||
        !sky_.Build("sky", kSkyVertex, kSkyFragment, error) || !depth_.Build("depth", kDepthVertex, kDepthFragment, error) ||
        !plain_.Build("plain", kInstancedVertex, kPlainFragment, error))
        return false;
    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &skyVao_);

    shadowSize_ = std::clamp(shadowMapSize, 256, 4096);
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowSize_, shadowSize_, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (!complete) {
        error = "the shadow map's framebuffer is incomplete";
        return false;
    }
    return true;
}

SceneRenderer::Mesh& SceneRenderer::MeshFor(const MeshKey& key) {
    if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
    const MeshData data = BuildPrimitive(key.shape, key.capsuleRatio);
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
    return meshes_.emplace(key, mesh).first->second;
}

void SceneRenderer::Prepare(const SceneDrawList& list, double seconds) {
    seconds_ = seconds;
    boundsMin_ = list.boundsMin;
    boundsMax_ = list.boundsMax;
    std::vector<GpuInstance> data;
    data.reserve(static_cast<std::size_t>(list.instanceCount));
    auto fill = [&](const std::map<MeshKey, std::vector<MeshInstance>>& groups, std::vector<Batch>& batches) {
        batches.clear();
        for (const auto& [key, instances] : groups) {
            batches.push_back({key, static_cast<GLintptr>(data.size()), static_cast<GLsizei>(instances.size())});
            for (const MeshInstance& in : instances) {
                GpuInstance g;
                std::copy_n(glm::value_ptr(in.model), 16, g.model);
                g.color[0] = in.color.r;
                g.color[1] = in.color.g;
                g.color[2] = in.color.b;
                g.color[3] = in.color.a;
                data.push_back(g);
            }
        }
    };
    fill(list.opaque, opaque_);
    fill(list.water, waterBatches_);
    std::map<MeshKey, std::vector<MeshInstance>> casters;
    for (const auto& [key, instances] : list.opaque)
        for (const MeshInstance& in : instances)
            if (CastsShadow(key, in.model)) casters[key].push_back(in);
    const std::size_t castersFrom = data.size();
    fill(casters, casters_);
    // FNV-1a over the casters' bytes.
    std::uint64_t hash = 1469598103934665603ull;
    const auto* casterBytes = reinterpret_cast<const unsigned char*>(data.data() + castersFrom);
    for (std::size_t i = 0, n = (data.size() - castersFrom) * sizeof(GpuInstance); i < n; ++i)
        hash = (hash ^ casterBytes[i]) * 1099511628211ull;
    castersHash_ = hash ^ casters_.size();
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto bytes = static_cast<GLsizeiptr>(data.size() * sizeof(GpuInstance));
    if (bytes > instanceCapacity_) {
        instanceCapacity_ = std::max<GLsizeiptr>(bytes, instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, data.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void SceneRenderer::DrawBatches(const std::vector<Batch>& batches, DrawStats& stats) {
    for (const Batch& b : batches) {
        Mesh& mesh = MeshFor(b.key);
        glBindVertexArray(mesh.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
        const auto base = static_cast<std::size_t>(b.firstInstance) * sizeof(GpuInstance);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance),
                                  reinterpret_cast<void*>(base + offsetof(GpuInstance, model) + c * 4 * sizeof(float)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(GpuInstance), reinterpret_cast<void*>(base + offsetof(GpuInstance, color)));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++stats.drawCalls;
        stats.instances += b.count;
        stats.triangles += static_cast<long long>(mesh.indexCount / 3) * b.count;
    }
    glBindVertexArray(0);
}

void SceneRenderer::RenderShadowMap(const ViewSetup& view, DrawStats& stats) {
    // The square the map covers follows a point ahead of the camera, snapped to whole texels
    // so the shadows' edges do not crawl as the camera moves.
    const glm::quat q(view.rotation.w, view.rotation.x, view.rotation.y, view.rotation.z);
    glm::vec3 focus = ToGlm(view.position) + q * glm::vec3(0, 0, 1) * (kShadowReach * 0.5f);
    focus.y = std::clamp(focus.y, boundsMin_.y, std::max(boundsMin_.y, boundsMax_.y));
    const glm::vec3 toSun = glm::normalize(kToSun);
    const float texel = 2 * kShadowReach / static_cast<float>(shadowSize_);
    glm::mat4 lightView = glm::lookAtLH(toSun * 300.0f, glm::vec3(0), glm::vec3(0, 1, 0));
    glm::vec4 f = lightView * glm::vec4(focus, 1);
    f.x = std::floor(f.x / texel) * texel;
    f.y = std::floor(f.y / texel) * texel;
    const glm::mat4 projection = glm::orthoLH_NO(f.x - kShadowReach, f.x + kShadowReach, f.y - kShadowReach,
                                                 f.y + kShadowReach, f.z - 400.0f, f.z + 400.0f);
    lightViewProj_ = projection * lightView;
    if (castersHash_ == shadowDrawnHash_ && lightViewProj_ == shadowDrawnLight_) return;
    shadowDrawnHash_ = castersHash_;
    shadowDrawnLight_ = lightViewProj_;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);  // planes and open shapes cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    depth_.Use();
    glUniformMatrix4fv(depth_.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
    DrawBatches(casters_, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

DrawStats SceneRenderer::Draw(const ViewSetup& view, Viewport viewport, const DrawOptions& options) {
    DrawStats stats;
    if (options.shadows) RenderShadowMap(view, stats);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    const float aspect = static_cast<float>(viewport.width) / static_cast<float>(std::max(1, viewport.height));
    const glm::mat4 viewProj = ViewProjection(view, aspect);
    if (options.clear) {
        glClearColor(kSkyHorizon.r, kSkyHorizon.g, kSkyHorizon.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The meshes wind (b - a) x (c - a) outwards in the engine's left-handed space, which the
    // left-handed view and projection turn clockwise on the screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    auto bindCommon = [&](const ShaderProgram& p) {
        p.Use();
        glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(p.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
        SetLighting(p, view);
        glUniform1f(p.Uniform("uFogDensity"), options.fog ? kFogDensity : 0.0f);
        glUniform1f(p.Uniform("uShadows"), options.shadows ? 1.0f : 0.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowTexture_);
        glUniform1i(p.Uniform("uShadowMap"), 0);
    };
    bindCommon(lit_);
    DrawBatches(opaque_, stats);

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

    if (!waterBatches_.empty()) {
        bindCommon(water_);
        glUniform1f(water_.Uniform("uTime"), static_cast<float>(std::fmod(seconds_, 1000.0)));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        DrawBatches(waterBatches_, stats);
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
    glClearColor(kSkyHorizon.r, kSkyHorizon.g, kSkyHorizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    plain_.Use();
    const float aspect = static_cast<float>(viewport.width) / static_cast<float>(std::max(1, viewport.height));
    glUniformMatrix4fv(plain_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(ViewProjection(view, aspect)));
    SetVec3(plain_, "uToSun", glm::normalize(kToSun));
    DrawBatches(opaque_, stats);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    return stats;
}

}  // namespace engine::render
