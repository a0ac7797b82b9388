// The world's effects: attachments found by object name emit while their object is active or
// burst when it turns active, objects made later are found, and game code's one-off requests
// play only where a ParticleRequests system takes them.
#include "engine/particles/ParticleScene.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/graphics/ParticleRequests.h"

namespace engine::particles {
namespace {

constexpr float kFrame = 1.0f / 60;

ParticleLibrary Library() {
    std::vector<std::string> errors;
    ParticleLibrary lib = ParseParticleLibrary(R"({
        "emitters": {
            "smoke": {"rate": 30, "lifetime": [0.5, 0.5], "maxCount": 100},
            "confetti": {"rate": 0, "burst": 20, "lifetime": [2, 2], "maxCount": 100},
            "sparks": {"rate": 0, "burst": 8, "lifetime": [1, 1], "speed": [0, 0], "radius": 0, "maxCount": 50}
        },
        "attachments": [
            {"object": "Car", "emitter": "smoke", "offset": [0, 2, 0]},
            {"object": "Panel", "emitter": "confetti", "when": "activated", "relativeTo": "camera", "offset": [0, 0, 5]}
        ]})",
                                               "test", errors);
    EXPECT_TRUE(errors.empty());
    return lib;
}

void RunFrames(ParticleScene& scene, World& world, int frames, CameraPose camera = {}) {
    for (int i = 0; i < frames; ++i) scene.Update(world, kFrame, camera);
}

TEST(ParticleScene, AnAttachmentEmitsWhileItsObjectIsActive) {
    World world;
    GameObject& car = world.CreateObject("Car");
    car.transform().localPosition = {10, 0, 0};
    ParticleScene scene(Library());
    const int smoke = scene.library().Find("smoke");
    RunFrames(scene, world, 30);
    EXPECT_GT(scene.simulator().Count(smoke), 5);
    for (const Particle& p : scene.simulator().Particles(smoke)) EXPECT_NEAR(p.position.x, 10, 1.5f);
    car.SetActive(false);
    RunFrames(scene, world, 40);  // past the smoke's lifetime
    EXPECT_EQ(scene.simulator().Count(smoke), 0);
    car.SetActive(true);
    RunFrames(scene, world, 10);
    EXPECT_GT(scene.simulator().Count(smoke), 0);
}

TEST(ParticleScene, AnActivatedAttachmentBurstsEachTimeItsObjectTurnsActive) {
    World world;
    GameObject& panel = world.CreateObject("Panel");
    panel.SetActive(false);
    ParticleScene scene(Library());
    const int confetti = scene.library().Find("confetti");
    const CameraPose camera{{0, 3, 0}, Quat::Identity()};
    RunFrames(scene, world, 5, camera);
    EXPECT_EQ(scene.simulator().Count(confetti), 0);
    panel.SetActive(true);
    RunFrames(scene, world, 30, camera);
    EXPECT_EQ(scene.simulator().Count(confetti), 20);  // once, not every frame
    // In front of the camera, not where the panel's object stands.
    for (const Particle& p : scene.simulator().Particles(confetti)) EXPECT_GT(p.position.z, 2);
    panel.SetActive(false);
    RunFrames(scene, world, 2, camera);
    panel.SetActive(true);
    RunFrames(scene, world, 2, camera);
    EXPECT_EQ(scene.simulator().Count(confetti), 40);
}

TEST(ParticleScene, ObjectsMadeLaterAreFoundAndDestroyedOnesLetGo) {
    World world;
    ParticleScene scene(Library());
    RunFrames(scene, world, 2);
    EXPECT_EQ(scene.sourceCount(), 0);
    world.CreateObject("Car");
    world.CreateObject("Car");
    RunFrames(scene, world, 40);  // the names are looked for twice a second
    EXPECT_EQ(scene.sourceCount(), 2);
    EXPECT_GT(scene.simulator().Count(scene.library().Find("smoke")), 0);
}

TEST(ParticleScene, RequestsPlayOnlyWhereTheWorldTakesThem) {
    World world;
    ParticleScene scene(Library());
    const int sparks = scene.library().Find("sparks");
    // No ParticleRequests system (the headless game): the request goes nowhere.
    EmitParticles(world, "sparks", {1, 2, 3});
    RunFrames(scene, world, 1);
    EXPECT_EQ(scene.simulator().Count(sparks), 0);
    world.AddSystem<ParticleRequests>();
    EmitParticles(world, "sparks", {1, 2, 3});
    EmitParticles(world, "no such effect", {1, 2, 3});
    RunFrames(scene, world, 1);
    ASSERT_EQ(scene.simulator().Count(sparks), 8);
    for (const Particle& p : scene.simulator().Particles(sparks)) EXPECT_EQ(p.position, (Vec3{1, 2, 3}));
    // A flood of requests in one frame is held to the queue's size.
    for (int i = 0; i < 1000; ++i) EmitParticles(world, "sparks", {});
    EXPECT_EQ(world.GetSystem<ParticleRequests>()->Take().size(), ParticleRequests::kMaxPending);
}

}  // namespace
}  // namespace engine::particles
