// The loading screen: its timeline, the thrown ball, the cracked glass and its healing, the
// manager's sound and canvas, and what happens when parts of it are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/boot/LoadingScreenCharacter.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/boot/MagicBall.h"
#include "game/gameplay/brokenGlassVR.h"
#include "game/gameplay/hitDetect.h"
#include "tests/game/menus/FrameClock.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Vec3;
using engine::World;

// One fixed step a frame.
constexpr double kFrame = engine::Time::kFixedDeltaTime;

// What the loading scene is built with.
struct Layout {
    // The defaults build the complete scene, so a test names only what it takes away or adds.
    bool manager = true;
    bool paneInPath = true;   // else the pane stands aside and the ball misses it
    bool obstacle = false;    // a plain box between the ball and the pane
};

// The loading scene of the tests: camera at z = 10, glass pane at z = 8, the ball at the
// origin below the character, thrown at 10 units a second (impact about 0.8 s after the throw).
struct LoadingScene {
    // The world owns these objects. Once the game scene replaces this one the pointers must not be
    // followed, so the tests read them before the load. The manager stays null when the layout
    // leaves it out.
    GameObject* camera = nullptr;
    GameObject* pane = nullptr;
    brokenGlassVR* glass = nullptr;
    GameObject* ball = nullptr;
    GameObject* dummy = nullptr;
    GameObject* particles = nullptr;
    GameObject* canvas = nullptr;
    GameObject* hero = nullptr;
    LoadingScreenManager* manager = nullptr;
    LoadingScreenCharacter* character = nullptr;

    void Build(World& world, const Layout& layout) {
        camera = &world.CreateObject("Main Camera");
        camera->transform().localPosition = {0, 0, 10};

        pane = &world.CreateObject("GlassPane");
        // The ball flies along x = 0. Set aside at x = 20 and 4 wide, the pane covers 18 to 22 and
        // is out of its way.
        pane->transform().localPosition = layout.paneInPath ? Vec3{0, 0, 8} : Vec3{20, 0, 8};
        pane->AddComponent<engine::BoxCollider>()->size = {4, 4, 0.1f};
        pane->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({std::make_shared<engine::Material>("Refraction")});
        glass = pane->AddComponent<brokenGlassVR>();
        // A hit sets the distortion to 128, so at 64 a second a crack is gone after two seconds.
        glass->_repairSpeed = 64;

        if (layout.obstacle) {
            GameObject& wall = world.CreateObject("Wall");
            // The wall's near face is at z = 3.75, so a ball of radius 0.25 touches it at 3.5,
            // well before the pane.
            wall.transform().localPosition = {0, 0, 4};
            wall.AddComponent<engine::BoxCollider>()->size = {4, 4, 0.5f};
        }

        // The starting states are the opposite of what the timeline and the hit should bring
        // about: the particles begin visible, the canvas and the hero hidden. A step that does not
        // happen therefore shows in activeSelf.
        particles = &world.CreateObject("particlesObject");
        canvas = &world.CreateObject("canvasObj");
        canvas->SetActive(false);
        hero = &world.CreateObject("superHeroCharacter");
        hero->SetActive(false);
        if (layout.manager) {
            GameObject& object = world.CreateObject("LoadingScreenManager");
            // The manager plays through an audio source; without one it logs a message and stays
            // silent, as SoundWithoutASourceIsLoggedOnce checks.
            object.AddComponent<engine::AudioSource>();
            manager = object.AddComponent<LoadingScreenManager>();
            manager->superHeroCharacter = engine::HandleOf(hero);
            manager->canvasObj = engine::HandleOf(canvas);
            manager->particlesObject = engine::HandleOf(particles);
            // The clip is generated, so no sound file is needed. Its name is what the tests look
            // for in the audio record.
            manager->brokenGlassAudioClip = engine::AudioClip::Sweep("brokenGlass", engine::AudioClip::Wave::Noise, 800, 200, 0.4f);
        }

        GameObject& figure = world.CreateObject("Character");
        figure.transform().localPosition = {2, 0, 0};
        dummy = &world.CreateObject("magicBallDummy", &figure.transform());
        dummy->SetActive(false);
        ball = &world.CreateObject("magicBallOriginal", &figure.transform());
        // The offset of -2 cancels the character's x of 2 and puts the ball at the world's origin,
        // in line with the pane and the camera.
        ball->transform().localPosition = {-2, 0, 0};
        // Under a gravity of 9.81 the ball would fall about 2.9 units in its 0.77 s of flight and
        // pass below the pane, whose lower edge is at y = -2.
        ball->AddComponent<engine::Rigidbody>()->useGravity = false;
        ball->AddComponent<engine::SphereCollider>()->radius = 0.25f;
        auto* magic = ball->AddComponent<MagicBall>();
        magic->mainCam = engine::HandleOf(camera);
        magic->throwSpeed = 10;
        // MagicBall throws when it starts, so the ball stays inactive until the character's
        // timeline switches it on.
        ball->SetActive(false);
        character = figure.AddComponent<LoadingScreenCharacter>();
        character->magicBallOriginal = engine::HandleOf(ball);
        character->magicBallDummy = engine::HandleOf(dummy);
    }
};

class LoadingScreenTest : public ::testing::Test {
protected:
    LoadingScreenTest() : audio(world.AddSystem<engine::AudioSystem>()), clock(world, kFrame) {
        world.AddSystem<engine::PhysicsSystem>(world);
        // The tests look only at the name and index of the active scene, so a single object is
        // enough for a level.
        world.RegisterScene(2, "GamePlay", [](World& w) { w.CreateObject("Level"); });
    }
    // The layout is captured by value because the world keeps the loader after this parameter is
    // gone. A failed ASSERT in here ends this helper, not the test that called it.
    void Launch(const Layout& layout = {}) {
        world.RegisterScene("Loading", [this, layout](World& w) { scene.Build(w, layout); });
        ASSERT_TRUE(world.LoadSceneNow("Loading"));
        clock.Launch();
    }
    bool GameSceneLoaded() const { return world.activeSceneName() == "GamePlay"; }
    bool BrokenGlassPlayed() const { return audio.Played("brokenGlass"); }

    // The order matters: members are initialised as declared, and both audio and clock are made
    // from the world.
    World world;
    engine::AudioSystem& audio;
    hrtest::FrameClock clock;
    LoadingScene scene;
};

TEST_F(LoadingScreenTest, TimelineShowsTheDummyAtTwoThrowsAtFiveAndAHalfLoadsAtTen) {
    Launch();
    const Vec3 ballStart = scene.ball->transform().position();
    // Checking just before a moment and again at it pins the event to that one frame; the second
    // check alone would also accept an event that came too early.
    clock.RunUntilJustBefore(2);
    EXPECT_FALSE(scene.dummy->activeSelf());
    clock.RunUntil(2);
    EXPECT_TRUE(scene.dummy->activeSelf());

    clock.RunUntilJustBefore(5.5);
    EXPECT_TRUE(scene.dummy->activeSelf());
    EXPECT_TRUE(scene.particles->activeSelf());
    EXPECT_FALSE(scene.ball->activeSelf());
    clock.RunUntil(5.5);
    EXPECT_FALSE(scene.dummy->activeSelf());
    EXPECT_FALSE(scene.particles->activeSelf());
    EXPECT_TRUE(scene.ball->activeSelf());

    clock.Step();  // the ball starts: thrown from where it was, free of the character
    auto* magic = scene.ball->GetComponent<MagicBall>();
    EXPECT_EQ(magic->startingPosition, ballStart);
    EXPECT_EQ(scene.ball->transform().parent(), nullptr);
    const Vec3 v = scene.ball->GetComponent<engine::Rigidbody>()->velocity;
    EXPECT_NEAR(v.x, 0, 1e-4f);
    EXPECT_NEAR(v.y, 0, 1e-4f);
    EXPECT_NEAR(v.z, 10, 1e-4f);

    // Impact: about 7.7 units to go at 10 a second.
    std::optional<double> impact;
    // The limit of 9 s ends the loop when the ball misses, and it lies before the load at 10 s,
    // after which the scene's pointers are no longer good.
    while (!impact && clock.now() < 9) {
        clock.Step();
        if (scene.glass->_cracked) impact = clock.now();
    }
    ASSERT_TRUE(impact) << "the ball reaches the pane";
    // 5.52 is the switch-on at 5.5 plus the one step in which the ball starts. The pane's near
    // face is at 7.95, so a ball of radius 0.25 touches it with its centre at 7.70, which takes
    // 0.77 s at 10 units a second. The tolerance is two and a half steps.
    EXPECT_NEAR(*impact, 5.52 + 0.77, 0.05);
    EXPECT_EQ(scene.pane->transform().localScale, (Vec3{5, 5, 5}));
    EXPECT_FLOAT_EQ(scene.glass->_distortion, 128 - 64 * kFrame) << "struck at 128, healed one frame";
    EXPECT_FALSE(scene.ball->activeSelf());
    EXPECT_TRUE(scene.canvas->activeSelf());
    ASSERT_EQ(audio.record().size(), 1u);
    EXPECT_EQ(audio.record()[0].clip, "brokenGlass");
    EXPECT_TRUE(audio.record()[0].oneShot);
    EXPECT_FLOAT_EQ(audio.record()[0].volume, 1);
    EXPECT_EQ(audio.record()[0].source, "LoadingScreenManager");

    clock.RunUntilJustBefore(10);
    EXPECT_FALSE(GameSceneLoaded());
    // The one load so far is the loading scene's own, so the 2 below means that the game scene was
    // loaded once.
    EXPECT_EQ(world.sceneLoadCount(), 1);
    clock.RunUntil(10);
    EXPECT_TRUE(GameSceneLoaded());
    EXPECT_EQ(world.activeSceneIndex(), 2);
    EXPECT_EQ(world.sceneLoadCount(), 2) << "one load";
}

TEST_F(LoadingScreenTest, WhatEachMissingPartLeavesOut) {
    struct Case {
        const char* what;
        Layout layout;
        bool cracked, sound, canvas, particlesHidden, ballGone;
    };
    // The rows show who does what. Without the manager the pane still cracks and the ball still
    // goes, but sound, canvas and particles stay as they were. When the ball never reaches the
    // pane the particles are hidden all the same, because that belongs to the throw and not to the
    // hit, and the ball stays active.
    const Case cases[] = {
        {"everything there", {}, true, true, true, true, true},
        {"no manager", {.manager = false}, true, false, false, false, true},
        {"the ball misses the pane", {.paneInPath = false}, false, false, false, true, false},
        {"the ball meets a wall first", {.obstacle = true}, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs a fresh world, since the last one ends in the game scene. The fixture's
        // own world stays unused in this test.
        World w;
        auto& a = w.AddSystem<engine::AudioSystem>();
        w.AddSystem<engine::PhysicsSystem>(w);
        w.RegisterScene(2, "GamePlay", [](World& ww) { ww.CreateObject("Level"); });
        LoadingScene s;
        // Capturing by reference is enough here: the loader runs in LoadSceneNow just below, while
        // the scene and the row are alive.
        w.RegisterScene("Loading", [&](World& ww) { s.Build(ww, c.layout); });
        ASSERT_TRUE(w.LoadSceneNow("Loading"));
        hrtest::FrameClock frames(w, kFrame);
        frames.Launch();
        frames.RunUntilJustBefore(10);
        // The hit comes at about 6.3 s and heals by about 8.3 s, so just before 10 s the crack
        // flag and the distortion are back to nothing. The scale of 5 is the sign that remains,
        // which is why it is among the conditions.
        EXPECT_EQ(s.glass->_cracked || s.glass->_distortion > 0 || s.pane->transform().localScale.x == 5, c.cracked);
        EXPECT_EQ(a.Played("brokenGlass"), c.sound);
        EXPECT_EQ(s.canvas->activeSelf(), c.canvas);
        EXPECT_EQ(!s.particles->activeSelf(), c.particlesHidden);
        EXPECT_EQ(!s.ball->activeSelf(), c.ballGone);
        EXPECT_NE(w.activeSceneName(), "GamePlay");
        frames.RunUntil(10);
        EXPECT_EQ(w.activeSceneName(), "GamePlay") << "the game scene loads at 10 s whatever happened";
    }
}

TEST_F(LoadingScreenTest, TheTimelineCountsGameTime) {
    Launch();
    clock.RunUntil(1);
    // The clock goes on while game time stands still. The 99 s from 1 to 100 do not count, so the
    // dummy due at 2 appears at 101 and the load due at 10 comes at 109.
    world.time().timeScale = 0;
    clock.RunUntil(100);
    EXPECT_FALSE(scene.dummy->activeSelf());
    EXPECT_FALSE(GameSceneLoaded());
    world.time().timeScale = 1;
    clock.RunUntilJustBefore(101);
    EXPECT_FALSE(scene.dummy->activeSelf());
    clock.RunUntil(101);
    EXPECT_TRUE(scene.dummy->activeSelf());
    clock.RunUntilJustBefore(109);
    EXPECT_FALSE(GameSceneLoaded());
    clock.RunUntil(109);
    EXPECT_TRUE(GameSceneLoaded());
}

TEST_F(LoadingScreenTest, ManagerShowsTheHeroAndRegistersTheFirstToStart) {
    Launch();
    EXPECT_EQ(LoadingScreenManager::instance(world), scene.manager);
    EXPECT_FALSE(scene.hero->activeSelf());
    LoadingScreenManager::Instance(world)->ActivateSuperHero();
    EXPECT_TRUE(scene.hero->activeSelf());

    // The second manager starts while the first is alive and must not take over the registration.
    auto* second = world.CreateObject("SecondManager").AddComponent<LoadingScreenManager>();
    clock.Step();
    EXPECT_EQ(LoadingScreenManager::instance(world), scene.manager) << "the live one stays registered";
    world.Destroy(scene.manager->gameObject());
    clock.Step();
    // The two calls differ only in the case of their first letter. instance gives just the
    // registered manager and is empty now, although the second one is alive; Instance goes on to
    // search the scene and finds it.
    EXPECT_FALSE(LoadingScreenManager::instance(world));
    EXPECT_EQ(LoadingScreenManager::Instance(world), second) << "found in the scene once the first is gone";
}

TEST_F(LoadingScreenTest, ManagerLoadSceneWaitsTenSecondsOfGameTime) {
    Launch({.manager = true});
    world.Destroy(scene.character->gameObject());  // only the manager's routine loads now
    clock.Step();
    scene.manager->StartCoroutine(scene.manager->LoadScene());
    // The ten seconds run from the coroutine's start, not from the launch.
    const double started = clock.now();
    clock.RunUntilJustBefore(started + 10);
    EXPECT_FALSE(GameSceneLoaded());
    clock.RunUntil(started + 10);
    EXPECT_TRUE(GameSceneLoaded());
}

TEST_F(LoadingScreenTest, SoundWithoutASourceIsLoggedOnce) {
    engine::ScopedLogCapture log;
    World w;
    auto& a = w.AddSystem<engine::AudioSystem>();
    auto* manager = w.CreateObject("LoadingScreenManager").AddComponent<LoadingScreenManager>();
    manager->brokenGlassAudioClip = engine::AudioClip::Sweep("brokenGlass", engine::AudioClip::Wave::Noise, 800, 200, 0.4f);
    w.Tick(0);
    // Two requests, one message: the second call must add nothing to the log.
    manager->PlayBrokenGlassSound();
    manager->PlayBrokenGlassSound();
    manager->ActivateCanvas();  // no canvas: nothing to show
    manager->ActivateSuperHero();
    EXPECT_TRUE(a.record().empty());
    EXPECT_EQ(log.Count("no audio source; the glass breaks silently"), 1);
}

// ---------------------------------------------------------------- MagicBall

TEST_F(LoadingScreenTest, BallAtTheCamerasPositionGetsNoVelocity) {
    GameObject& cam = world.CreateObject("Main Camera");
    cam.transform().localPosition = {1, 2, 3};
    GameObject& ball = world.CreateObject("ball");
    // Five millionths from the camera is still a different float, as the spacing near 3 is about
    // 2.4e-7. The ball is thus not exactly at the camera, but too near for a usable direction.
    ball.transform().localPosition = {1, 2, 3.000005f};
    auto* body = ball.AddComponent<engine::Rigidbody>();
    body->useGravity = false;
    ball.AddComponent<engine::SphereCollider>();
    auto* magic = ball.AddComponent<MagicBall>();
    magic->mainCam = engine::HandleOf(&cam);
    // A real speed is set, so the zero velocity below can come only from the missing direction.
    magic->throwSpeed = 10;
    clock.Launch();
    for (int i = 0; i < 50; ++i) clock.Step();
    // An exact zero also rules out NaN, which a division by a vanishing length could bring in,
    // since NaN equals nothing.
    EXPECT_EQ(body->velocity, (Vec3{}));
    EXPECT_EQ(ball.transform().position(), (Vec3{1, 2, 3.000005f}));
}

TEST_F(LoadingScreenTest, BallLeavesAMovedTurnedParentWhereItIs) {
    GameObject& cam = world.CreateObject("Main Camera");
    cam.transform().localPosition = {0, 0, 50};
    GameObject& parent = world.CreateObject("Character");
    parent.transform().localPosition = {3, 1, 0};
    // Turned by 90 degrees and scaled by 2, the parent puts the ball's local (1, 0, 0) two units
    // away along z instead of one along x. A detach that kept the local values would therefore
    // move the ball visibly.
    parent.transform().localRotation = engine::Quat::Euler(0, 90, 0);
    parent.transform().localScale = {2, 2, 2};
    GameObject& ball = world.CreateObject("ball", &parent.transform());
    ball.transform().localPosition = {1, 0, 0};
    ball.transform().localScale = {0.5f, 0.5f, 0.5f};
    ball.AddComponent<engine::Rigidbody>()->useGravity = false;
    auto* magic = ball.AddComponent<MagicBall>();
    magic->mainCam = engine::HandleOf(&cam);
    magic->throwSpeed = 4;
    // Read while the parent still applies, because Launch starts the ball and detaches it.
    const Vec3 before = ball.transform().position();
    clock.Launch();  // Start: before the first physics step moves it
    EXPECT_EQ(ball.transform().parent(), nullptr);
    const Vec3 after = ball.transform().position();
    EXPECT_NEAR(after.x, before.x, 1e-5f);
    EXPECT_NEAR(after.y, before.y, 1e-5f);
    EXPECT_NEAR(after.z, before.z, 1e-5f);
    // The local 0.5 times the parent's 2 makes a world scale of 1, which the ball has to carry
    // itself once it has no parent.
    EXPECT_EQ(ball.transform().localScale, (Vec3{1, 1, 1}));
    const Vec3 v = ball.GetComponent<engine::Rigidbody>()->velocity;
    // The parent's scale must not leak into the throw: the speed is exactly throwSpeed.
    EXPECT_NEAR(v.Length(), 4, 1e-4f);
    const Vec3 toCamera = (cam.transform().position() - before).Normalized();
    // The dot product of two unit vectors is 1 only when they point the same way.
    EXPECT_NEAR(v.Normalized().Dot(toCamera), 1, 1e-5f);
}

TEST_F(LoadingScreenTest, BallWithoutABodyOrCameraIsLoggedAndStays) {
    engine::ScopedLogCapture log;
    GameObject& ball = world.CreateObject("ball");
    // This ball lacks the camera as well as the body, and the missing body is what gets logged.
    // The other one has a body, so its message is about the camera.
    ball.AddComponent<MagicBall>()->throwSpeed = 10;
    GameObject& other = world.CreateObject("otherBall");
    auto* body = other.AddComponent<engine::Rigidbody>();
    other.AddComponent<MagicBall>()->throwSpeed = 10;
    clock.Launch();
    EXPECT_EQ(log.Count("MagicBall on ball: no Rigidbody; the ball is not thrown"), 1);
    EXPECT_EQ(log.Count("MagicBall on otherBall: no mainCam; the ball is not thrown"), 1);
    EXPECT_EQ(body->velocity, (Vec3{}));
}

TEST_F(LoadingScreenTest, ASecondBallCracksThePaneAfreshFrom128) {
    Launch();
    while (!scene.glass->_cracked && clock.now() < 9) clock.Step();
    ASSERT_TRUE(scene.glass->_cracked);
    clock.RunUntil(clock.now() + 1);
    // The frame of the hit already heals, so 51 steps of 0.02 s have passed and not 50: 1.02 s at
    // 64 a second leaves 62.72.
    EXPECT_NEAR(scene.glass->_distortion, 128 - 64 * 1.02, 1e-3);

    // A second ball: straight at the pane from just in front of it.
    GameObject& ball = world.CreateObject("secondBall");
    // Less than two units from the pane at 10 a second, the ball needs under 0.2 s, so the 2 s
    // limit below is ample.
    ball.transform().localPosition = {0, 0, 6};
    ball.AddComponent<engine::Rigidbody>()->useGravity = false;
    ball.AddComponent<engine::SphereCollider>()->radius = 0.25f;
    auto* magic = ball.AddComponent<MagicBall>();
    magic->mainCam = engine::HandleOf(scene.camera);
    magic->throwSpeed = 10;
    std::optional<double> second;
    const double thrown = clock.now();
    float before = scene.glass->_distortion;
    while (!second && clock.now() < thrown + 2) {
        clock.Step();
        // _cracked is still true from the first hit and cannot show the second. Healing only
        // lowers the distortion, so a rise between two frames must be a new hit.
        if (scene.glass->_distortion > before) second = clock.now();
        before = scene.glass->_distortion;
    }
    ASSERT_TRUE(second) << "the second ball cracks the pane again";
    // The new hit sets 128 afresh and does not add to the 60 or so that was left; one step of
    // healing then gives 126.72.
    EXPECT_FLOAT_EQ(scene.glass->_distortion, 128 - 64 * kFrame);
    EXPECT_FALSE(ball.activeSelf());
    EXPECT_EQ(audio.record().size(), 2u);
}

// ---------------------------------------------------------------- brokenGlassVR

struct Pane {
    // A pane without collider, ball or manager: the tests cause the hits by direct calls, so only
    // the healing and the material are at work.
    explicit Pane(World& world, float repairSpeed = 64) {
        GameObject& object = world.CreateObject("GlassPane");
        // The shared material is kept so that a test can check that the glass leaves it alone.
        shared = std::make_shared<engine::Material>("Refraction");
        renderer = object.AddComponent<engine::MeshRenderer>();
        renderer->SetSharedMaterials({shared});
        glass = object.AddComponent<brokenGlassVR>();
        glass->_repairSpeed = repairSpeed;
    }
    // The fallback of -1 tells a property that was never written from one written as 0. _glassMat
    // is followed unchecked, so call this only after a tick has set it.
    float Bump() const { return glass->_glassMat->GetFloat("_BumpAmt", -1); }
    std::shared_ptr<engine::Material> shared;
    engine::MeshRenderer* renderer;
    brokenGlassVR* glass;
};

TEST(BrokenGlassVR, At64ACrackHealsInTwoRealSecondsAtAnyFrameRateAndTimeScale) {
    struct Case {
        double frame;
        float timeScale;
    };
    // The last three rows stop, slow and speed up game time. The expected times are the same,
    // because healing counts real seconds.
    const Case cases[] = {{1.0 / 60, 1}, {1.0 / 50, 1}, {1.0 / 30, 1}, {1.0 / 64, 1}, {1.0 / 144, 1},
                          {1.0 / 60, 0}, {1.0 / 30, 0.01f}, {1.0 / 60, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame << " s, time scale " << c.timeScale);
        World world;
        Pane pane(world);
        world.Tick(0);
        world.time().timeScale = c.timeScale;
        pane.glass->GlassShatter();
        EXPECT_TRUE(pane.glass->_cracked);
        EXPECT_EQ(pane.glass->_distortion, 128);
        // 2 divided by an inexact 1/60 may fall just short of 120, and a plain cast would then
        // lose a frame.
        const int frames = static_cast<int>(std::lround(2 / c.frame));
        // The loop stops one frame early, while the glass must still be cracked; the tick after it
        // has to finish the healing.
        for (int i = 1; i < frames; ++i) {
            world.Tick(c.frame);
            ASSERT_TRUE(pane.glass->_cracked) << "frame " << i;
            ASSERT_NEAR(pane.glass->_distortion, 128 - 64 * c.frame * i, 1e-3) << "frame " << i;
        }
        const float last = pane.glass->_distortion;
        world.Tick(c.frame);
        EXPECT_FALSE(pane.glass->_cracked) << "2 s after the hit";
        // Exactly 0 is required, although steps such as 64/60 are not exact in binary and their
        // sum need not end on 0 by itself.
        EXPECT_EQ(pane.glass->_distortion, 0);
        // Each frame writes the material first and heals afterwards, so the material lags by one
        // frame and needs one more tick to reach 0.
        EXPECT_EQ(pane.Bump(), last) << "the material shows the value from before the frame's healing";
        world.Tick(c.frame);
        EXPECT_EQ(pane.Bump(), 0);
        EXPECT_FALSE(pane.glass->_cracked);
    }
}

TEST(BrokenGlassVR, EveryHitRestartsTheHealingFrom128) {
    struct Case {
        const char* what;
        void (*hit)(brokenGlassVR&);
    };
    // Writing the two fields directly has to work just like the method, so the glass must keep no
    // other state about a hit.
    const Case cases[] = {
        {"GlassShatter", [](brokenGlassVR& g) { g.GlassShatter(); }},
        {"a writer of the fields (hitDetect)", [](brokenGlassVR& g) {
             g._distortion = brokenGlassVR::kShatteredDistortion;
             g._cracked = true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        Pane pane(world);
        world.Tick(0);
        pane.glass->GlassShatter();
        for (int i = 0; i < 60; ++i) world.Tick(1.0 / 60);
        // One second at 64 a second has taken half of the 128. Without a restart the crack would
        // be gone one second from here.
        EXPECT_NEAR(pane.glass->_distortion, 64, 1e-3);
        c.hit(*pane.glass);
        for (int i = 1; i < 120; ++i) world.Tick(1.0 / 60);
        EXPECT_TRUE(pane.glass->_cracked);
        // 119 of the 120 frames are done, and the sixtieth of a second left is worth 64/60, about
        // 1.07.
        EXPECT_NEAR(pane.glass->_distortion, 64.0 / 60, 1e-3);
        world.Tick(1.0 / 60);
        EXPECT_FALSE(pane.glass->_cracked) << "2 s after the second hit";
        EXPECT_EQ(pane.glass->_distortion, 0);
    }
}

TEST(BrokenGlassVR, HitDetectOnThePaneCracksItAndItHeals) {
    World world;
    Pane pane(world);
    auto* detector = pane.glass->gameObject().AddComponent<hitDetect>();
    GameObject& stone = world.CreateObject("stone");
    world.Tick(0);
    // The callback is called by hand, as this world has no physics system. The stone is a bare
    // object, so the detector does not ask for a MagicBall.
    detector->OnCollisionEnter(stone);
    EXPECT_TRUE(pane.glass->_cracked);
    for (int i = 0; i < 120; ++i) world.Tick(1.0 / 60);
    EXPECT_FALSE(pane.glass->_cracked);
}

TEST(BrokenGlassVR, WritesItsOwnMaterialEveryFrameAndLeavesTheSharedOne) {
    World world;
    Pane pane(world);
    world.Tick(0);
    ASSERT_TRUE(pane.glass->_glassMat);
    // Writing into the shared material would distort whatever else is drawn with it.
    EXPECT_NE(pane.glass->_glassMat, pane.shared) << "its own instance";
    EXPECT_EQ(pane.glass->_glassMat.get(), pane.renderer->material());
    EXPECT_EQ(pane.Bump(), 0) << "a whole pane";
    pane.glass->GlassShatter();
    world.Tick(1.0 / 60);
    // The full 128 and not 126.9, because the material is written before the frame's healing.
    EXPECT_EQ(pane.Bump(), 128);
    EXPECT_FALSE(pane.shared->HasProperty("_BumpAmt"));
}

TEST(BrokenGlassVR, BadPanesAreLoggedOnceAndNothingBreaks) {
    {
        SCOPED_TRACE("no renderer");
        engine::ScopedLogCapture log;
        World world;
        auto* glass = world.CreateObject("BarePane").AddComponent<brokenGlassVR>();
        glass->_repairSpeed = 64;
        world.Tick(0);
        glass->GlassShatter();
        // 120 frames are the two seconds a crack takes at 64, so the healing must not depend on
        // the material.
        for (int i = 0; i < 120; ++i) world.Tick(1.0 / 60);
        EXPECT_FALSE(glass->_cracked) << "heals without a material";
        EXPECT_EQ(log.Count("brokenGlassVR on BarePane: no mesh renderer with a material"), 1);
    }
    // A negative speed would make the crack grow, and NaN makes every ordering comparison false,
    // so a plain check for zero or less would let it through.
    for (float speed : {-5.0f, 0.0f, NAN}) {
        SCOPED_TRACE(speed);
        engine::ScopedLogCapture log;
        World world;
        Pane pane(world, speed);
        world.Tick(0);
        pane.glass->GlassShatter();
        // Five seconds, well over the two that a usable speed needs, and the message must still
        // come just once.
        for (int i = 0; i < 300; ++i) world.Tick(1.0 / 60);
        EXPECT_TRUE(pane.glass->_cracked);
        EXPECT_EQ(pane.glass->_distortion, 128) << "an unusable speed heals nothing";
        EXPECT_EQ(log.Count("is not a speed; the crack does not heal"), 1);
    }
    {
        SCOPED_TRACE("no speed, no crack");
        engine::ScopedLogCapture log;
        World world;
        // The same unusable speed as above, but no hit follows, so the log has to stay quiet.
        Pane pane(world, 0);
        for (int i = 0; i < 60; ++i) world.Tick(1.0 / 60);
        EXPECT_EQ(log.Count("is not a speed"), 0) << "said only when a crack would heal";
    }
}

}  // namespace
}  // namespace game
