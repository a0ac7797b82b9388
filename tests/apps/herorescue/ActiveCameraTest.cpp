/*
 * Checks which view ActiveCamera picks for drawing, and where PickMinimap puts the minimap. The
 * tests build small scenes, tick the world so that the cameras place themselves, then pick and
 * compare the result with the camera objects. ActiveCamera remembers its last view and source, so
 * successive picks in one test depend on each other. The field of view test also projects a point
 * through the active view, to show that drawing and projection agree.
 */
#include <gtest/gtest.h>

#include "apps/herorescue/ActiveCamera.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "platform/active_view/ActiveView.h"
#include "platform/camera_rig/CameraRig.h"
#include "platform/locomotion/OrbitCamera.h"
#include "platform/minimap/Minimap.h"
#include "platform/vehicle/VehicleCamera.h"
#include "tests/support/UiFixtures.h"

namespace {

using app::ActiveCamera;
using engine::GameObject;
using engine::Vec3;

// Compares positions alone. The camera's transform must be up to date, so the world has to be
// ticked after any change that moves it.
void ExpectAt(const engine::render::ViewSetup& view, const GameObject& camera) {
    const Vec3 p = camera.transform().position();
    EXPECT_NEAR(view.position.x, p.x, 1e-4f);
    EXPECT_NEAR(view.position.y, p.y, 1e-4f);
    EXPECT_NEAR(view.position.z, p.z, 1e-4f);
}

// The game scene's arrangement: the hero's orbit camera inside the rig, the vehicle camera
// beside it, both placing themselves in LateUpdate.
class ActiveCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig = &world.CreateObject("playerAndCamera");
        // The hero and the orbit camera are both children of the rig, so hiding the rig takes them
        // out of the scene together.
        hero = &world.CreateObject("players[0]", &rig->transform());
        hero->transform().localPosition = {5, 0, 5};
        orbitObject = &world.CreateObject("orbitCamera", &rig->transform());
        orbit = orbitObject->AddComponent<platform::locomotion::OrbitCamera>();
        orbit->SetTarget(*hero);
        car = &world.CreateObject("vehicles[0]");
        car->transform().localPosition = {-40, 0, 20};
        // Present from the start but without a target, so it must not be picked while the hero is
        // on foot.
        carCameraObject = &world.CreateObject("rccCamera");
        carCamera = carCameraObject->AddComponent<platform::vehicle::VehicleCamera>();
        // The cameras take their places in LateUpdate; before this tick their transforms would
        // still be where they were created.
        world.Tick(1.0 / 60);
    }

    engine::World world;
    GameObject *rig, *hero, *orbitObject, *car, *carCameraObject;
    platform::locomotion::OrbitCamera* orbit;
    platform::vehicle::VehicleCamera* carCamera;
    // One instance serves the whole test, because the held view comes from an earlier Pick.
    ActiveCamera camera;
    engine::render::SceneDrawList none;
};

TEST_F(ActiveCameraTest, FollowsTheGameFromFootToCarToCutScene) {
    // On foot: the orbit camera.
    auto view = camera.Pick(world, none);
    EXPECT_EQ(camera.source(), ActiveCamera::Source::Orbit);
    ExpectAt(view, *orbitObject);

    // Driving: the game hides the rig and points the vehicle camera at the car.
    rig->SetActive(false);
    carCamera->SetTarget(*car);
    // Lets the vehicle camera move to its new target before its position is compared.
    world.Tick(1.0 / 60);
    view = camera.Pick(world, none);
    EXPECT_EQ(camera.source(), ActiveCamera::Source::Vehicle);
    ExpectAt(view, *carCameraObject);
    const Vec3 drivingView = view.position;

    // A cut scene hides the car as well: the last view holds.
    car->SetActive(false);
    world.Tick(1.0 / 60);
    view = camera.Pick(world, none);
    // The vehicle camera's own object is still active and was not given another target; the hidden
    // car is enough to rule it out. With the rig hidden too, what remains is the view of the
    // previous Pick.
    EXPECT_EQ(camera.source(), ActiveCamera::Source::Held);
    EXPECT_EQ(view.position, drivingView);
}

TEST_F(ActiveCameraTest, AVehicleCameraWithoutATargetIsNotUsedAndAnOverviewFramesTheScene) {
    // With the rig hidden, no target on the vehicle camera and no earlier Pick whose view could be
    // held, the scene's bounds are all there is to frame.
    rig->SetActive(false);
    engine::render::SceneDrawList town;
    town.instanceCount = 1;
    town.boundsMin = {-100, 0, -100};
    town.boundsMax = {100, 20, 100};
    const auto view = camera.Pick(world, town);
    EXPECT_EQ(camera.source(), ActiveCamera::Source::Overview);
    // Above the town, looking down towards its centre.
    EXPECT_GT(view.position.y, 20);
    const Vec3 forward = view.rotation * Vec3{0, 0, 1};
    // The centre is the middle of the bounds: x and z from -100 to 100 give 0, y from 0 to 20
    // gives 10.
    const Vec3 toCentre = (Vec3{0, 10, 0} - view.position).Normalized();
    // Both vectors have length 1, so the product is the cosine of the angle between them; 0.99
    // allows about 8 degrees.
    EXPECT_GT(forward.Dot(toCentre), 0.99f);
}

TEST_F(ActiveCameraTest, ABrainWithALiveVirtualCameraComesFirst) {
    GameObject& main = world.CreateObject("camera");
    // Without a blend the brain takes over the virtual camera's pose at once, so a single tick is
    // enough.
    main.AddComponent<platform::camera_rig::CameraBrain>()->defaultBlend = 0;
    GameObject& speaker = world.CreateObject("vc");
    speaker.transform().localPosition = {1, 2, 3};
    speaker.AddComponent<platform::camera_rig::VirtualCamera>();
    world.Tick(1.0 / 60);
    const auto view = camera.Pick(world, none);
    // The rig is still active and its orbit camera usable, so this shows precedence and not a lack
    // of other cameras.
    EXPECT_EQ(camera.source(), ActiveCamera::Source::Brain);
    ExpectAt(view, main);
    EXPECT_NEAR(view.position.z, 3, 1e-4f);
}

// The vertical angle that gives a wanted width is 2 * atan(tan(half the width) / aspect). For 84
// degrees, tan 42 is about 0.9004: at 4:3 that gives 2 * atan(0.6753) = 68.06, at 3:4 2 *
// atan(1.2005) = 100.41. At 16:9 the orbit's own 60 degrees already span about 91.5 across, so 60
// stays.
TEST_F(ActiveCameraTest, ANarrowWindowWidensTheViewToItsMinimumAcrossAndTheProjectionAgrees) {
    orbit->verticalFovDegrees = 60;
    orbit->minHorizontalFovDegrees = 84;
    auto& ui = world.AddSystem<engine::UISystem>(world);
    struct Case {
        int width, height;
        float vertical;  // the field of view drawn with
    };
    // 16:9 already spans more than 84 degrees across; 4:3 and a portrait screen are widened.
    for (const Case& c : {Case{1280, 720, 60}, Case{800, 600, 68.06f}, Case{600, 800, 100.41f}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        ui.SetScreen({c.width, c.height});
        world.Tick(1.0 / 60);
        const auto view = camera.Pick(world, none);
        EXPECT_NEAR(view.verticalFovDegrees, c.vertical, 0.01f);
        // A point 42 degrees (half the minimum) right of the view lands on or inside the
        // right edge, on the edge where the view was widened, as the renderer draws it.
        const auto active = platform::active_view::FindActiveView(world);
        ASSERT_TRUE(active);
        // The distance of 10 has no effect on the result, since a perspective projection depends
        // on the direction alone.
        const Vec3 aside = active->pose.rotation * engine::Quat::Euler(0, 42, 0) * Vec3{0, 0, 10};
        const auto shown = platform::active_view::ProjectToScreen(active->pose, active->pose.position + aside,
                                                                  static_cast<float>(c.width), static_cast<float>(c.height));
        if (c.vertical > 60) {
            EXPECT_NEAR(shown.point.x, static_cast<float>(c.width), 0.5f);
        } else {
            // At 1280 across, the point lands near x = 1201, because the view reaches further than
            // 42 degrees to the side.
            EXPECT_LT(shown.point.x, static_cast<float>(c.width));
        }
    }
}

class MinimapPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.AddSystem<engine::UISystem>(world).SetScreen({1000, 500});
        GameObject& hero = world.CreateObject("hero");
        GameObject& camera = world.CreateObject("miniMapCamera");
        map = camera.AddComponent<platform::minimap::Minimap>();
        map->SetTarget(hero);
        world.Tick(1.0 / 60);
    }
    engine::World world;
    platform::minimap::Minimap* map;
};

TEST_F(MinimapPlaceTest, DrawsIntoTheMiniMapElementWhileItIsShown) {
    GameObject& canvas = world.CreateObject("UI");
    auto* c = canvas.AddComponent<engine::Canvas>();
    // One canvas unit is one pixel in this mode, so the rectangle placed below can be compared
    // with screenRect unscaled.
    c->uiScaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
    GameObject& frame = world.CreateObject("miniMap", &canvas.transform());
    hrtest::Place(frame, 700, 200, 250, 250);
    auto shown = app::PickMinimap(world);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(hrtest::RectNear(shown->screenRect, {700, 200, 250, 250}));
    EXPECT_TRUE(shown->view.orthographic);
    EXPECT_EQ(shown->view.orthographicHalfHeight, map->viewSize);

    frame.SetActive(false);
    // A miniMap element that exists but is hidden means no map at all; the corner is for scenes
    // that have no such element.
    EXPECT_FALSE(app::PickMinimap(world));
}

TEST_F(MinimapPlaceTest, TakesTheTopRightCornerWithoutAMiniMapElementAndNothingWithoutATarget) {
    auto corner = app::PickMinimap(world);
    ASSERT_TRUE(corner);
    // Right and top edges may lie up to 40 pixels from those of the 1000 x 500 screen. The top is
    // at y = 500, as y grows upwards.
    EXPECT_NEAR(corner->screenRect.x + corner->screenRect.width, 1000, 40);
    EXPECT_NEAR(corner->screenRect.y + corner->screenRect.height, 500, 40);

    engine::World empty;
    empty.CreateObject("miniMapCamera").AddComponent<platform::minimap::Minimap>();
    EXPECT_FALSE(app::PickMinimap(empty));
}

}  // namespace
