#include <gtest/gtest.h>

#include "apps/herorescue/PointerInput.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"
#include "platform/locomotion/VirtualJoystick.h"
#include "platform/virtual_input/VirtualInput.h"
#include "tests/support/UiFixtures.h"

namespace {

using engine::GameObject;

// A 640 x 360 window showing a canvas made for 1280 x 720: everything at half size. The
// button covers canvas units (100, 100)-(300, 200), so window pixels x 50..149 and, counted
// from the top, y 260..309.
class ScaledWindowTest : public ::testing::Test {
protected:
    static constexpr int kWindowHeight = 360;

    void SetUp() override {
        world.AddSystem<platform::virtual_input::VirtualInput>();
        ui = &world.AddSystem<engine::UISystem>(world);
        ui->SetScreen({640, kWindowHeight});
        GameObject& root = world.CreateObject("Canvas");
        root.AddComponent<engine::Canvas>()->referenceResolution = {1280, 720};
        GameObject& b = world.CreateObject("okBtn", &root.transform());
        hrtest::Place(b, 100, 100, 200, 100);
        b.AddComponent<engine::Image>();
        button = b.AddComponent<engine::Button>();
        button->onClick.AddListener([this] { ++clicks; });
        GameObject& cover = world.CreateObject("cover", &root.transform());
        hrtest::Place(cover, 250, 100, 100, 100);  // over the button's right quarter
        cover.AddComponent<engine::Image>();
        GameObject& pad = world.CreateObject("joystick", &root.transform());
        hrtest::Place(pad, 800, 100, 200, 200);
        pad.AddComponent<engine::Image>();
        stick = pad.AddComponent<platform::locomotion::VirtualJoystick>();
        world.Tick(1.0 / 60);
    }

    engine::Vec2 At(float x, float y) const { return app::WindowToScreen(x, y, kWindowHeight); }

    engine::World world;
    engine::UISystem* ui = nullptr;
    engine::Button* button = nullptr;
    platform::locomotion::VirtualJoystick* stick = nullptr;
    app::PointerInput pointer;
    int clicks = 0;
};

TEST_F(ScaledWindowTest, AClickReachesWhatTheUiHitTestFindsUnderTheWindowPixel) {
    struct Case {
        const char* what;
        float downX, downY, upX, upY;
        bool clicks;
    };
    const Case cases[] = {
        {"press and release on the button", 60, 280, 70, 290, true},
        {"its first pixel column and top row", 50, 260, 50, 260, true},
        {"its bottom row", 60, 309, 60, 309, true},
        {"one pixel left of it", 49, 280, 49, 280, false},
        {"one pixel below it", 60, 310, 60, 310, false},
        {"where the image above it covers it", 130, 280, 130, 280, false},
        {"released off the button", 60, 280, 60, 200, false},
        {"pressed off it, released on it", 60, 200, 60, 280, false},
    };
    for (const Case& c : cases) {
        clicks = 0;
        pointer.Press(world, At(c.downX, c.downY));
        const engine::TapResult r = pointer.Release(world, At(c.upX, c.upY));
        EXPECT_EQ(clicks, c.clicks ? 1 : 0) << c.what;
        EXPECT_EQ(r.clicked, c.clicks) << c.what;
    }
}

TEST_F(ScaledWindowTest, TheWindowPixelAndTheUiRectangleAgreeOnTheScale) {
    // The button's screen rectangle is half its canvas size, and the window pixel row counted
    // from the top maps to the same rows counted from the bottom.
    EXPECT_TRUE(hrtest::RectNear(engine::GetScreenRect(button->gameObject()), {50, 50, 100, 50}));
    const engine::Vec2 p = At(50, 309);
    EXPECT_FLOAT_EQ(p.x, 50.5f);
    EXPECT_FLOAT_EQ(p.y, 50.5f);
}

TEST_F(ScaledWindowTest, APressOnTheJoystickWorksItUntilTheReleaseAndClicksNothing) {
    // The pad's centre is canvas (900, 200): window (450, 260).
    pointer.Press(world, At(450, 260));
    EXPECT_TRUE(stick->pressed());
    pointer.Drag(At(500, 260));  // 50 pixels right of the centre; the radius is 50
    EXPECT_NEAR(stick->value().x, 1, 0.03f);
    EXPECT_NEAR(stick->value().y, 0, 0.03f);
    const auto r = pointer.Release(world, At(500, 260));
    EXPECT_FALSE(stick->pressed());
    EXPECT_EQ(stick->value().x, 0);
    EXPECT_FALSE(r.clicked);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
