// The particle renderer drawn for real under SDL's offscreen driver (the test sets it): a
// particle in front of a wall shows, one behind it is hidden by the scene's depth, and the
// overlay's shows through the wall.
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderWindow.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screenshot.h"

namespace {

using engine::particles::Blend;
using engine::particles::EmitterDesc;
using engine::particles::ParticleSimulator;
using engine::render::Pixels;

constexpr int kWidth = 320, kHeight = 200;

// A wall 6 m ahead of the camera, across the whole view.
engine::render::SceneDrawList Wall() {
    engine::render::SceneDrawList list;
    engine::render::MeshInstance wall;
    wall.model = glm::scale(glm::translate(glm::mat4(1.0f), {0, 3, 6}), {40, 20, 1});
    wall.color = {0.3f, 0.35f, 0.4f, 1};
    wall.identity = 1;
    list.opaque[engine::render::MeshKey{engine::PrimitiveShape::Box, 0}].push_back(wall);
    list.boundsMin = {-20, -7, 5};
    list.boundsMax = {20, 13, 7};
    list.instanceCount = 1;
    return list;
}

engine::render::ViewSetup Camera() {
    engine::render::ViewSetup v;
    v.position = {0, 3, -4};
    v.rotation = engine::Quat::Identity();  // looking along +Z at the wall
    return v;
}

// One still, white, additive glow of 1.5 m, drawn over the scene or on the overlay.
EmitterDesc Glow(bool overlay) {
    EmitterDesc d = engine::particles::BuiltInEmitter("glow");
    d.blend = Blend::Additive;
    d.speed = {0, 0};
    d.radius = 0;
    d.lifetime = {5, 5};
    d.sizes = {1.5f};
    d.colors = {{1, 1, 1, 1}};
    d.overlay = overlay;
    return d;
}

int Differing(const Pixels& a, const Pixels& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > 2) {
                ++n;
                break;
            }
    return n;
}

TEST(ParticleRenderer, TheScenesDepthHidesParticlesBehindItButNotTheOverlays) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::render::RenderWindow window;
    std::string error;
    ASSERT_TRUE(window.Open("test", kWidth, kHeight, error)) << error;
    engine::render::SceneRenderer scene;
    ASSERT_TRUE(scene.Initialise(error, 256)) << error;
    engine::render::ParticleRenderer particles;
    ASSERT_TRUE(particles.Initialise(error)) << error;
    scene.Prepare(Wall(), 0);
    const engine::render::Viewport viewport{0, 0, kWidth, kHeight};
    scene.Draw(Camera(), viewport);
    const Pixels bare = engine::render::ReadFramebuffer(kWidth, kHeight);

    struct Case {
        const char* name;
        engine::Vec3 at;
        bool overlay;
        bool shows;
    };
    const Case cases[] = {
        {"in front of the wall", {0, 3, 2}, false, true},
        {"behind the wall", {0, 3, 10}, false, false},
        {"behind the wall on the overlay", {0, 3, 10}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSimulator sim({Glow(c.overlay)});
        sim.Burst(0, c.at, engine::Quat::Identity(), 1);
        scene.Draw(Camera(), viewport);
        const auto stats = particles.Draw(sim, Camera(), viewport, 0.002f, c.overlay);
        EXPECT_EQ(stats.particles, 1);
        const int changed = Differing(bare, engine::render::ReadFramebuffer(kWidth, kHeight));
        if (c.shows) EXPECT_GT(changed, 50);
        else EXPECT_EQ(changed, 0);
        // Drawn in the other pass, it is not drawn at all.
        scene.Draw(Camera(), viewport);
        EXPECT_EQ(particles.Draw(sim, Camera(), viewport, 0.002f, !c.overlay).particles, 0);
    }
}

}  // namespace
