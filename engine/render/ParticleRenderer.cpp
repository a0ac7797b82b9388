/*
 * Draws particle billboards as instanced quads: four shared corners plus one record of floats per
 * particle, expanded to world space in the vertex shader and shaped by formula in the fragment
 * shader, without textures. Initialise must succeed before Draw. Draw collects the alpha and
 * additive lists, sets the view uniforms and GL state, and passes each list to DrawList, which
 * refills the one instance buffer and issues a single draw call. The lists and the scratch array
 * are members, so their storage is reused between frames.
 */
#include "engine/render/ParticleRenderer.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

namespace engine::render {
namespace {

// Four groups of four floats, the last one padded with a zero. The packing in DrawList, the
// attribute setup in Initialise and the shader inputs must all agree on this layout.
constexpr int kFloatsPerParticle = 16;

// Places a corner in one of three ways: flat on the XZ plane, stretched along a streak, or facing
// the camera. A streak ignores the angle and grows lengthwise only: size 2 with a stretch of
// length 6 gives h = 1 and reaches 1 + 3 = 4 each way, so 8 long and 2 wide. When it points at the
// eye the cross product vanishes and uRight stands in. With nearFade 4, alpha is zero up to
// distance 2 and full from 4. Fog lowers alpha instead of tinting the colour.
const char* kVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec4 iStretchAngle;
layout(location = 4) in vec3 iKind;
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uFogDensitySquared;
out vec2 vUv;
out vec4 vColor;
flat out float vSprite;
void main() {
    float turn = radians(iStretchAngle.w);
    vec2 c = vec2(cos(turn) * aCorner.x - sin(turn) * aCorner.y, sin(turn) * aCorner.x + cos(turn) * aCorner.y);
    if (iKind.x > 1.5 && iKind.x < 2.5) c *= vec2(0.25 + 0.75 * abs(cos(turn * 1.7)), 1.0);  // confetti tumbles
    float h = iPosSize.w * 0.5;
    vec3 centre = iPosSize.xyz;
    vec3 world;
    vec3 streak = iStretchAngle.xyz;
    if (iKind.y > 0.5) {
        world = centre + (vec3(1.0, 0.0, 0.0) * c.x + vec3(0.0, 0.0, 1.0) * c.y) * h;
    } else if (dot(streak, streak) > 1e-6) {
        vec3 along = normalize(streak);
        vec3 across = cross(along, normalize(uEye - centre));
        across = dot(across, across) > 1e-8 ? normalize(across) : uRight;
        world = centre + across * (aCorner.x * h) + along * (aCorner.y * (h + 0.5 * length(streak)));
    } else {
        world = centre + (uRight * c.x + uUp * c.y) * h;
    }
    vec3 fromEye = world - uEye;
    vUv = aCorner;
    float nearFade = iKind.z > 0.0 ? clamp(length(fromEye) / (0.5 * iKind.z) - 1.0, 0.0, 1.0) : 1.0;
    vColor = vec4(iColor.rgb, iColor.a * nearFade * exp(-dot(fromEye, fromEye) * uFogDensitySquared));
    vSprite = iKind.x;
    gl_Position = uViewProj * vec4(world, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
flat in float vSprite;
out vec4 fragColor;
void main() {
    float r = length(vUv);
    vec3 colour = vColor.rgb;
    float a;
    if (vSprite < 0.5) {
        a = clamp(1.0 - r * r, 0.0, 1.0);
        a *= a;
    } else if (vSprite < 1.5) {
        a = 1.0 - smoothstep(0.0, 0.16, abs(r - 0.8));
    } else if (vSprite < 2.5) {
        a = 1.0 - smoothstep(0.82, 0.92, max(abs(vUv.x), abs(vUv.y)));
    } else {
        a = 1.0 - smoothstep(0.86, 0.98, r);
        float rim = smoothstep(0.6, 0.7, r);
        colour = mix(colour * 1.1, colour * 0.72, rim);
        colour += vec3(0.6) * pow(max(0.0, 1.0 - length(vUv - vec2(-0.3, 0.35)) * 2.4), 2.0);
    }
    a *= vColor.a;
    if (a < 0.004) discard;
    fragColor = vec4(colour, a);
}
)";

}  // namespace

// Deleting GL objects needs the context that made them to be current, so the renderer must go
// before its context does.
ParticleRenderer::~ParticleRenderer() {
    if (instances_) glDeleteBuffers(1, &instances_);
    if (corners_) glDeleteBuffers(1, &corners_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
}

bool ParticleRenderer::Initialise(std::string& error) {
    if (!program_.Build("particles", kVertex, kFragment, error)) return false;
    // Triangle strip order: the two lower corners, then the two upper ones.
    const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &corners_);
    glBindBuffer(GL_ARRAY_BUFFER, corners_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &instances_);
    // glVertexAttribPointer records the buffer bound at the time of the call, so this bind has to
    // come before the loop. DrawList may later resize the buffer, because its name stays the same.
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    const GLsizei stride = kFloatsPerParticle * sizeof(GLfloat);
    const int sizes[] = {4, 4, 4, 3};
    for (int i = 0; i < 4; ++i) {
        const GLuint at = static_cast<GLuint>(i + 1);
        glEnableVertexAttribArray(at);
        glVertexAttribPointer(at, sizes[i], GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(i * 4 * sizeof(GLfloat))));
        // Divisor 1 advances these attributes once per particle, while the corner at location 0
        // still advances per vertex.
        glVertexAttribDivisor(at, 1);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

// Relies on Draw having bound the program, the vertex array and the blend function. An empty list
// adds no draw call to the stats.
void ParticleRenderer::DrawList(const std::vector<particles::Billboard>& list, ParticleDrawStats& stats) {
    if (list.empty()) return;
    scratch_.clear();
    scratch_.reserve(list.size() * kFloatsPerParticle);
    for (const particles::Billboard& b : list) {
        const GLfloat f[kFloatsPerParticle] = {b.position.x, b.position.y, b.position.z, b.size,
                                               b.color.r,    b.color.g,    b.color.b,    b.color.a,
                                               b.stretch.x,  b.stretch.y,  b.stretch.z,  b.angle,
                                               static_cast<GLfloat>(b.sprite), b.facing == particles::Facing::Up ? 1.0f : 0.0f, b.nearFade, 0};
        scratch_.insert(scratch_.end(), f, f + kFloatsPerParticle);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instances_);
    // Respecifying the whole store lets the driver give the second list fresh memory while the
    // first draw may still be reading the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(GLfloat)), scratch_.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(list.size()));
    ++stats.drawCalls;
    stats.particles += static_cast<int>(list.size());
}

ParticleDrawStats ParticleRenderer::Draw(const particles::ParticleSimulator& particles, const ViewSetup& view,
                                         Viewport viewport, float fogDensity, bool overlay) {
    ParticleDrawStats stats;
    alpha_.clear();
    additive_.clear();
    particles.Collect(particles::Blend::Alpha, overlay, alpha_);
    particles.Collect(particles::Blend::Additive, overlay, additive_);
    // Leaves before any GL state is touched when there is nothing to draw.
    if (alpha_.empty() && additive_.empty()) return stats;
    const Vec3 eye = view.position;
    // Far to near, so nearer smoke covers what is behind it.
    std::sort(alpha_.begin(), alpha_.end(), [&](const particles::Billboard& a, const particles::Billboard& b) {
        return (a.position - eye).Dot(a.position - eye) > (b.position - eye).Dot(b.position - eye);
    });
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    // A minimised window can have height 0; the floor of 1 avoids dividing by it.
    const float aspect = static_cast<float>(viewport.width) / static_cast<float>(std::max(1, viewport.height));
    const glm::mat4 viewProj = ViewProjection(view, aspect);
    // The camera's own right and up axes in world space, which turn the plain billboards towards
    // the viewer.
    const Vec3 right = view.rotation * Vec3{1, 0, 0}, up = view.rotation * Vec3{0, 1, 0};
    program_.Use();
    glUniformMatrix4fv(program_.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(program_.Uniform("uEye"), eye.x, eye.y, eye.z);
    glUniform3f(program_.Uniform("uRight"), right.x, right.y, right.z);
    glUniform3f(program_.Uniform("uUp"), up.x, up.y, up.z);
    glUniform1f(program_.Uniform("uFogDensitySquared"), overlay ? 0.0f : fogDensity * fogDensity);
    if (overlay) glDisable(GL_DEPTH_TEST);
    else glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Particles are tested against the scene's depth but do not write their own, so a transparent
    // quad cannot cut out another one drawn after it.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBindVertexArray(vao_);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawList(alpha_, stats);
    // Additive light gives the same sum in any order, so this list needs no sorting. It comes
    // after the alpha list so that smoke does not cover the glow.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    DrawList(additive_, stats);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDisable(GL_BLEND);
    // Depth writes must come back on, as glClear leaves the depth buffer alone while they are
    // masked.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_DEPTH_TEST);
    return stats;
}

}  // namespace engine::render
