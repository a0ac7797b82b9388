#include "engine/input/PointerRouter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "tests/support/SdlEvents.h"
#include "tests/support/UiFixtures.h"

namespace engine {
namespace {

using namespace hrtest;

// A 1920 x 1080 canvas matched half by width and half by height, as the game's screens are,
// with three buttons placed by corner anchors (positions and sizes in canvas units).
class PointerRouterTest : public ::testing::Test {
protected:
    struct Placed {
        const char* name;
        Vec2 anchor, position, size;
    };
    // Anchors are fractions of the canvas with y up, so {0, 1} is the top left corner and {1, 0}
    // the bottom right. The position is the offset from that point to the button's centre.
    static constexpr Placed kButtons[] = {
        {"topLeft", {0, 1}, {80, -80}, {120, 120}},
        {"centre", {0.5f, 0.5f}, {0, 80}, {260, 80}},
        {"bottomRight", {1, 0}, {-120, 320}, {140, 140}},
    };

    // The UI system is added before the router is built, following the order of the members below;
    // keep that order when adding any.
    PointerRouterTest() : ui(world.AddSystem<UISystem>(world)), router(world) {
        GameObject& canvasObject = world.CreateObject("UI");
        auto* canvas = canvasObject.AddComponent<Canvas>();
        canvas->referenceResolution = {1920, 1080};
        canvas->matchWidthOrHeight = 0.5f;
        for (const Placed& p : kButtons) {
            GameObject& o = world.CreateObject(p.name, &canvasObject.transform());
            auto* rt = o.AddComponent<RectTransform>();
            // With both anchors at one point the rectangle does not stretch with its parent, and
            // sizeDelta is its full size.
            rt->anchorMin = rt->anchorMax = p.anchor;
            rt->anchoredPosition = p.position;
            rt->sizeDelta = p.size;
            o.AddComponent<Image>();
            // The listener takes its own copy of the name, and reaches clicks through the fixture.
            std::string name = p.name;
            o.AddComponent<Button>()->onClick.AddListener([this, name] { clicks.push_back(name); });
        }
    }

    // Where a button's centre is on a screen, worked out from its anchor: the canvas's scale
    // is the geometric mean of the width and height ratios at a match of 0.5.
    static Vec2 ExpectedScreenCentre(const Placed& p, Screen screen) {
        const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
        // At 800 x 800 the ratios are 0.417 and 0.741, which gives a scale of 0.556. The
        // bottomRight button's centre is then at 800 - 120 x 0.556 = 733.3 across and 320 x 0.556
        // = 177.8 up.
        const float scale = std::sqrt(w / 1920.0f * h / 1080.0f);
        return {p.anchor.x * w + p.position.x * scale, p.anchor.y * h + p.position.y * scale};
    }
    static float ExpectedScale(Screen screen) {
        return std::sqrt(static_cast<float>(screen.width) / 1920.0f * static_cast<float>(screen.height) / 1080.0f);
    }

    // Takes window coordinates, as mouse events do, not screen ones.
    void Click(int x, int y) {
        router.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, x, y));
        router.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, false, x, y));
    }

    World world;
    UISystem& ui;
    PointerRouter router;
    std::vector<std::string> clicks;
};

TEST_F(PointerRouterTest, AClickReachesTheButtonDrawnUnderItInAScaledWindow) {
    struct Case {
        Screen screen;      // the UI's screen, the window's drawable pixels
        int windowW, windowH;  // the window in the coordinates of its mouse events
    };
    const Case cases[] = {
        {{1280, 720}, 1280, 720},
        {{800, 800}, 800, 800},
        {{1920, 1080}, 1920, 1080},
        {{1280, 720}, 640, 360},  // a HiDPI display: two drawable pixels a window unit
        {{2560, 1440}, 1280, 720},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width << "x" << c.screen.height << " in a window of " << c.windowW << "x" << c.windowH);
        ui.SetScreen(c.screen);
        // The router needs the window's size besides the UI's screen, because mouse events are in
        // window units and the two differ on a HiDPI display.
        router.HandleEvent(WindowSizeEvent(c.windowW, c.windowH));
        const float toWindowX = static_cast<float>(c.windowW) / static_cast<float>(c.screen.width);
        const float toWindowY = static_cast<float>(c.windowH) / static_cast<float>(c.screen.height);
        // Scales a screen point to the window and flips y. For topLeft on 1280 x 720 in a 640 x
        // 360 window, the centre (53.3, 666.7) becomes (27, 27).
        auto windowPoint = [&](Vec2 screenPoint) {
            return std::pair<int, int>{static_cast<int>(std::lround(screenPoint.x * toWindowX)),
                                       static_cast<int>(std::lround((static_cast<float>(c.screen.height) - screenPoint.y) * toWindowY))};
        };
        for (const Placed& p : kButtons) {
            SCOPED_TRACE(p.name);
            const Vec2 centre = ExpectedScreenCentre(p, c.screen);
            clicks.clear();
            auto [x, y] = windowPoint(centre);
            Click(x, y);
            // Comparing the whole list also catches a click that is reported twice or reaches a
            // second button.
            EXPECT_EQ(clicks, std::vector<std::string>{p.name});

            // Just past its right edge (3 canvas units) nothing is clicked.
            clicks.clear();
            const float scale = ExpectedScale(c.screen);
            // In the 640 x 360 window the 3 canvas units are 2 screen pixels, or one window unit,
            // which is still past the edge after rounding.
            auto [ox, oy] = windowPoint({centre.x + (p.size.x / 2 + 3) * scale, centre.y});
            Click(ox, oy);
            // The message is evaluated only when the check fails, and then clicks has a first
            // element to show.
            EXPECT_TRUE(clicks.empty()) << clicks.front();
        }
    }
}

TEST_F(PointerRouterTest, ATouchTapsWhereItLandsWhateverTheWindowSize) {
    ui.SetScreen({800, 800});
    router.SetWindowSize(400, 400);
    const Vec2 centre = ExpectedScreenCentre(kButtons[2], {800, 800});
    // SDL gives finger positions as fractions of the window from its top left corner, here about
    // 0.917 and 0.778, so the window's 400 x 400 must not affect the result.
    const float x = centre.x / 800, y = 1 - centre.y / 800;
    router.HandleEvent(FingerEvent(SDL_FINGERDOWN, 7, x, y));
    EXPECT_TRUE(clicks.empty());  // a tap is made on release
    EXPECT_EQ(router.pointersDown(), 1);
    router.HandleEvent(FingerEvent(SDL_FINGERUP, 7, x, y));
    EXPECT_EQ(clicks, std::vector<std::string>{"bottomRight"});
    EXPECT_EQ(router.pointersDown(), 0);
    EXPECT_TRUE(router.lastTap().clicked);
}

TEST_F(PointerRouterTest, ReleasingOverAnotherButtonOrNoneTapsNothing) {
    ui.SetScreen({1920, 1080});
    const Vec2 a = ExpectedScreenCentre(kButtons[0], {1920, 1080});
    const Vec2 b = ExpectedScreenCentre(kButtons[1], {1920, 1080});
    // PressAt and ReleaseAt take screen points directly, so no flip of y is needed here as it is
    // for the mouse events below.
    router.PressAt(PointerRouter::kMousePointer, a);
    router.ReleaseAt(PointerRouter::kMousePointer, b);
    router.PressAt(PointerRouter::kMousePointer, a);
    // The point is near the bottom left corner, where no button lies.
    router.ReleaseAt(PointerRouter::kMousePointer, {5, 5});
    EXPECT_TRUE(clicks.empty());
    // A right click and mouse events SDL made from a touch are not the left-button pointer.
    router.HandleEvent(MouseButtonEvent(SDL_BUTTON_RIGHT, true, static_cast<int>(a.x), static_cast<int>(1080 - a.y)));
    router.HandleEvent(MouseButtonEvent(SDL_BUTTON_RIGHT, false, static_cast<int>(a.x), static_cast<int>(1080 - a.y)));
    router.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, static_cast<int>(a.x), static_cast<int>(1080 - a.y), SDL_TOUCH_MOUSEID));
    router.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, false, static_cast<int>(a.x), static_cast<int>(1080 - a.y), SDL_TOUCH_MOUSEID));
    EXPECT_TRUE(clicks.empty());
}

TEST_F(PointerRouterTest, AGrabbedPointerGetsItsDragsAndReleaseAndMakesNoTap) {
    ui.SetScreen({1280, 720});
    std::vector<std::string> seen;
    // An empty Grab leaves the press to the normal tap, and press.button is null when no button
    // was hit. The callbacks hold references to the local list seen, so the router must get no
    // events for this grab after the test body ends.
    router.AddPressHandler([&](const PointerRouter::Press& press) -> PointerRouter::Grab {
        if (!press.button || press.button->gameObject().name() != "centre") return {};
        seen.push_back("press");
        return {[&](Vec2 p) { seen.push_back("drag " + std::to_string(std::lround(p.x)) + " " + std::to_string(std::lround(p.y))); },
                [&] { seen.push_back("release"); }};
    });
    const Vec2 c = ExpectedScreenCentre(kButtons[1], {1280, 720});
    // No window size is set in this test, so the figures rely on window and screen units being the
    // same. The centre (640, 413.3) becomes the window point (640, 307).
    const int x = static_cast<int>(std::lround(c.x)), y = static_cast<int>(std::lround(720 - c.y));
    router.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, true, x, y));
    router.HandleEvent(MouseMotionEvent(x + 10, y + 20, 10, 20));
    // The release is still inside the button, whose half height is about 27 pixels, so it is the
    // grab that prevents the click and not the 20 pixel move. The drag reaches the callback as the
    // screen point 650, 393.
    router.HandleEvent(MouseButtonEvent(SDL_BUTTON_LEFT, false, x + 10, y + 20));
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "drag " + std::to_string(x + 10) + " " + std::to_string(720 - y - 20), "release"}));
    EXPECT_TRUE(clicks.empty());

    // Another button is not grabbed and still taps; focus lost lets go of a grab.
    const Vec2 t = ExpectedScreenCentre(kButtons[0], {1280, 720});
    router.PressAt(PointerRouter::kMousePointer, t);
    router.ReleaseAt(PointerRouter::kMousePointer, t);
    EXPECT_EQ(clicks, std::vector<std::string>{"topLeft"});
    seen.clear();
    // A pointer id other than the mouse's is grabbed in the same way.
    router.PressAt(3, c);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    router.HandleEvent(focus);
    // Losing focus ends the grab through its release callback, with no up event, so whatever the
    // press started gets finished.
    EXPECT_EQ(seen, (std::vector<std::string>{"press", "release"}));
    EXPECT_EQ(router.pointersDown(), 0);
}

// A held button is drawn pressed (shrunk about its centre, darker, with what it holds) from
// the press to the release, while hit tests and the click stay those of the button as laid out.
TEST_F(PointerRouterTest, AHeldButtonLooksPressedUntilReleasedAndClicksAsBefore) {
    const Screen screen{1920, 1080};  // canvas scale 1
    ui.SetScreen(screen);
    Button* button = nullptr;
    for (Button* b : world.FindObjectsOfType<Button>())
        if (b->gameObject().name() == "centre") button = b;
    ASSERT_NE(button, nullptr);
    GameObject& icon = world.CreateObject("icon", &button->gameObject().transform());
    auto* rt = icon.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0.5f};
    rt->anchoredPosition = {40, 0};
    rt->sizeDelta = {40, 40};
    icon.AddComponent<Icon>()->glyph = IconGlyph::Home;
    auto drawn = [&](const GameObject& o) {
        for (const UIDrawItem& item : ui.CollectDrawList())
            if (&item.graphic->gameObject() == &o) return item;
        ADD_FAILURE() << o.name() << " is not drawn";
        return UIDrawItem{};
    };
    const UIDrawItem buttonUp = drawn(button->gameObject()), iconUp = drawn(icon);
    const Vec2 c = buttonUp.rect.center();
    auto shrunk = [&](Rect r) {
        const float s = Button::kPressedScale;
        return Rect{c.x + (r.x - c.x) * s, c.y + (r.y - c.y) * s, r.width * s, r.height * s};
    };
    // Just inside the laid-out right edge, outside the pressed look.
    const Vec2 nearEdge{buttonUp.rect.x + buttonUp.rect.width - 2, c.y};
    ASSERT_FALSE(shrunk(buttonUp.rect).Contains(nearEdge));

    struct Case {
        const char* name;
        bool interactable;
        Vec2 releaseAt;
        std::vector<std::string> clicked;
    };
    const Case cases[] = {
        {"released on it", true, nearEdge, {"centre"}},
        {"dragged off", true, {c.x + 400, c.y}, {}},
        {"not interactable", false, c, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        button->interactable = k.interactable;
        clicks.clear();
        router.PressAt(PointerRouter::kMousePointer, nearEdge);
        EXPECT_TRUE(button->held);
        const UIDrawItem buttonDown = drawn(button->gameObject()), iconDown = drawn(icon);
        if (k.interactable) {
            EXPECT_TRUE(hrtest::RectNear(buttonDown.rect, shrunk(buttonUp.rect)));
            EXPECT_TRUE(hrtest::RectNear(iconDown.rect, shrunk(iconUp.rect)));
            EXPECT_NEAR(buttonDown.scale.x, buttonUp.scale.x * Button::kPressedScale, 1e-5);
            EXPECT_EQ(buttonDown.shade, Button::kPressedShade);
            EXPECT_EQ(iconDown.shade, Button::kPressedShade);
        } else {
            EXPECT_TRUE(hrtest::RectNear(buttonDown.rect, buttonUp.rect));
            EXPECT_EQ(buttonDown.shade, 1.0f);
        }
        // The laid-out rectangle still takes hits while the look is shrunk.
        EXPECT_EQ(ui.Raycast(nearEdge), &button->gameObject());
        EXPECT_TRUE(hrtest::RectNear(GetScreenRect(button->gameObject()), buttonUp.rect));
        router.ReleaseAt(PointerRouter::kMousePointer, k.releaseAt);
        EXPECT_FALSE(button->held);
        EXPECT_EQ(clicks, k.clicked);
        const UIDrawItem buttonAfter = drawn(button->gameObject()), iconAfter = drawn(icon);
        EXPECT_TRUE(hrtest::RectNear(buttonAfter.rect, buttonUp.rect));
        EXPECT_TRUE(hrtest::RectNear(iconAfter.rect, iconUp.rect));
        EXPECT_EQ(buttonAfter.shade, 1.0f);
    }

    // Two pointers on it: the look stays until the last lets go; losing focus lets go of all.
    button->interactable = true;
    router.PressAt(1, c);
    router.PressAt(2, c);
    router.ReleaseAt(1, c);
    EXPECT_TRUE(button->held);
    router.ReleaseAll();
    EXPECT_FALSE(button->held);
}

}  // namespace
}  // namespace engine
