/*
 * Checks where UI elements land on the screen: the bounds of a rectangle, the scale a canvas takes
 * from the screen, and the rectangle an element gets from its anchors, pivot, offset, size and
 * scale. The tests run tables of cases; the layout tables build a fresh world for each row, while
 * the scale tables reuse one canvas. Sizes go in as canvas units and come out of the screen
 * queries as pixels with y pointing up, so an expected rectangle is the canvas-unit result times
 * the canvas scale. Where no screen is set, the numbers rely on the default of 1280 x 720.
 */
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/UiFixtures.h"

namespace engine {
namespace {

// The rectangle spans x from 10 to 10 + 30 = 40 and y from 20 to 20 + 40 = 60, with 40 and 60
// themselves outside. Two elements that share an edge therefore never both contain a point on it.
TEST(Rect, ContainsItsMinimumEdgesButNotItsMaximumOnes) {
    const Rect r{10, 20, 30, 40};
    struct Case {
        Vec2 point;
        bool inside;
    };
    const std::vector<Case> cases = {
        {{10, 20}, true}, {{25, 40}, true}, {{39.9f, 59.9f}, true},
        {{40, 30}, false}, {{20, 60}, false}, {{9.9f, 30}, false}, {{20, 19.9f}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.x << ", " << c.point.y;
}

// The two ratios are screen width / 1280 and screen height / 720, and the match value moves from
// the first (0) to the second (1). At 0.5 the blend is a geometric mean: 2560 x 360 gives ratios 2
// and 0.5, so sqrt(2 * 0.5) = 1, where a plain average would give 1.25.
TEST(Canvas, ScaleFactorFollowsTheScreenAgainstTheReferenceResolution) {
    struct Case {
        const char* what;
        Screen screen;
        float match;
        Canvas::ScaleMode mode;
        float expected;
    };
    using M = Canvas::ScaleMode;
    const std::vector<Case> cases = {
        {"reference size", {1280, 720}, 0, M::ScaleWithScreenSize, 1},
        {"twice the width, match width", {2560, 1440}, 0, M::ScaleWithScreenSize, 2},
        {"full HD", {1920, 1080}, 0, M::ScaleWithScreenSize, 1.5f},
        {"taller screen, match width", {1280, 1440}, 0, M::ScaleWithScreenSize, 1},
        {"taller screen, match height", {1280, 1440}, 1, M::ScaleWithScreenSize, 2},
        {"match beyond 1 counts as 1", {1280, 1440}, 3, M::ScaleWithScreenSize, 2},
        {"half blends logarithmically", {2560, 360}, 0.5f, M::ScaleWithScreenSize, 1},
        {"half on a wide screen", {2560, 720}, 0.5f, M::ScaleWithScreenSize, std::sqrt(2.0f)},
        {"constant pixel size ignores the screen", {2560, 1440}, 0, M::ConstantPixelSize, 1.25f},
    };
    World world;
    auto* canvas = world.CreateObject("Canvas").AddComponent<Canvas>();
    // Set once for the whole table, since the constant pixel size row is the one that expects it
    // back. The other rows would drift from their expected values if this number leaked into the
    // screen-based mode.
    canvas->scaleFactor = 1.25f;
    for (const auto& c : cases) {
        // Both settings are written for every row because the canvas is shared; a row that skipped
        // one would inherit it from the row before.
        canvas->matchWidthOrHeight = c.match;
        canvas->uiScaleMode = c.mode;
        EXPECT_NEAR(canvas->ComputeScaleFactor(c.screen), c.expected, 1e-4f) << c.what;
    }
}

// Expand takes the smaller of the two ratios. For 800 x 600 these are 0.625 and 0.833, so the
// scale is 0.625 and the canvas measures 1280 x 960 units: the reference area fits whole and the
// spare room is added on one axis.
TEST(Canvas, ExpandKeepsTheWholeReferenceAreaOnEveryScreenShape) {
    struct Case {
        Screen screen;
        float expected;
    };
    const std::vector<Case> cases = {
        {{1280, 720}, 1},     {{1920, 1080}, 1.5f},  // 16:9 as the reference
        {{800, 600}, 0.625f},                       // 4:3: the width decides, the canvas grows taller
        {{2560, 1080}, 1.5f},                       // 21:9: the height decides, the canvas grows wider
        {{720, 1280}, 0.5625f},                     // portrait
    };
    World world;
    auto* canvas = world.CreateObject("Canvas").AddComponent<Canvas>();
    canvas->screenMatchMode = Canvas::ScreenMatchMode::Expand;
    // If this were honoured, 800 x 600 would give about 0.72 instead of 0.625.
    canvas->matchWidthOrHeight = 0.5f;  // ignored
    for (const auto& c : cases) {
        const float s = canvas->ComputeScaleFactor(c.screen);
        EXPECT_NEAR(s, c.expected, 1e-4f) << c.screen.width << "x" << c.screen.height;
        // Dividing the screen by the scale gives the canvas size in its own units, which must not
        // fall below the reference on either axis. The small slack absorbs float rounding on the
        // axis that fits exactly.
        EXPECT_GE(c.screen.width / s, 1280 - 1e-2f);
        EXPECT_GE(c.screen.height / s, 720 - 1e-2f);
    }
}

// The layout of one element, for the table below.
struct Layout {
    // The tables fill this struct by position, so the order of the members is part of every row:
    // anchors, pivot, offset, size, scale. A row that stops early keeps the defaults, a 100 x 100
    // box centred in its parent.
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{100, 100};
    Vec3 scale{1, 1, 1};

    // The scale goes to the object's transform and everything else to the RectTransform, so a
    // layout is complete only when both have been written.
    void ApplyTo(GameObject& object) const {
        auto* rt = object.AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->pivot = pivot;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        object.transform().localScale = scale;
    }
};

// A strip that is kept clear of shrinks the panel, and the boxes follow because they are anchored
// to the panel's edges. With 60 reserved at the top the panel is 660 high and the top box starts
// at 660 - 100 = 560; with 90 at the bottom the panel starts at y = 90 and takes the bottom box up
// with it.
TEST(RectTransform, AnElementThatKeepsClearOfTheReservedStripIsLaidOutBesideIt) {
    // A 1280 x 720 screen at scale 1; a full-screen panel, and in it a box pinned to the top
    // edge and one pinned to the bottom edge.
    struct Case {
        const char* what;
        ReservedStrip strip;
        bool keepClear;
        Rect panel, top, bottom;
    };
    using E = ReservedStrip::Edge;
    const Rect whole{0, 0, 1280, 720};
    const std::vector<Case> cases = {
        {"no strip", {}, true, whole, {590, 620, 100, 100}, {590, 0, 100, 100}},
        {"a top strip, kept clear of", {E::Top, 60}, true, {0, 0, 1280, 660}, {590, 560, 100, 100}, {590, 0, 100, 100}},
        {"a bottom strip, kept clear of", {E::Bottom, 90}, true, {0, 90, 1280, 630}, {590, 620, 100, 100}, {590, 90, 100, 100}},
        {"a strip that is not kept clear of", {E::Top, 60}, false, whole, {590, 620, 100, 100}, {590, 0, 100, 100}},
        {"a strip of no height", {E::Top, 0}, true, whole, {590, 620, 100, 100}, {590, 0, 100, 100}},
    };
    for (const auto& c : cases) {
        World world;
        UISystem& ui = world.AddSystem<UISystem>(world);
        ui.SetReservedStrip(c.strip);
        GameObject& canvas = world.CreateObject("Canvas");
        canvas.AddComponent<Canvas>();
        GameObject& panel = world.CreateObject("panel", &canvas.transform());
        auto* rt = panel.AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        // With anchors at opposite corners the size is added to the parent's, so zero makes the
        // panel exactly as large as the canvas.
        rt->sizeDelta = {0, 0};
        // Only the panel is given the flag. The boxes leave theirs alone, so any shift they show
        // comes through their parent.
        rt->keepClearOfReservedStrip = c.keepClear;
        GameObject& top = world.CreateObject("top", &panel.transform());
        Layout{{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, 0}, {100, 100}}.ApplyTo(top);
        GameObject& bottom = world.CreateObject("bottom", &panel.transform());
        Layout{{0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 0}, {100, 100}}.ApplyTo(bottom);
        EXPECT_TRUE(hrtest::RectNear(GetScreenRect(panel), c.panel)) << c.what;
        EXPECT_TRUE(hrtest::RectNear(GetScreenRect(top), c.top)) << c.what;
        EXPECT_TRUE(hrtest::RectNear(GetScreenRect(bottom), c.bottom)) << c.what;
        // The draw list lays out the same way as the rectangle queries.
        panel.AddComponent<Image>();
        // The draw list carries graphics, so the panel and the top box get an image here to appear
        // in it.
        top.AddComponent<Image>();
        for (const UIDrawItem& item : ui.CollectDrawList())
            EXPECT_TRUE(hrtest::RectNear(item.rect, GetScreenRect(item.graphic->gameObject()))) << c.what;
    }
}

// Each row places a child within a parent. For the top-right box the pivot sits at (1280 - 10, 720
// - 20) = (1270, 700), and taking off 200 x 50 gives (1070, 650). For the scaled parent, its pivot
// is at (740, 410) and its 400 x 200 halves to 200 x 100, so its corner is (640, 360); the child's
// offset of 10 halves to 5, giving (645, 365) and a size of 50 x 50.
TEST(RectTransform, ScreenRectFollowsAnchorsPivotSizeScaleParentAndCanvasScale) {
    const Layout fullStretch{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
    const Layout cornerBox{{0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}};
    struct Case {
        const char* what;
        Screen screen;
        float match;
        std::optional<Layout> parent;  // none: a plain object without a RectTransform
        Layout child;
        Rect expected;
    };
    const std::vector<Case> cases = {
        {"defaults sit centred", {1280, 720}, 0, fullStretch, {}, {590, 310, 100, 100}},
        {"bottom-left anchor and pivot", {1280, 720}, 0, fullStretch, cornerBox, {10, 20, 200, 50}},
        {"top-right anchor and pivot, inward offset", {1280, 720}, 0, fullStretch,
         {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {200, 50}}, {1070, 650, 200, 50}},
        {"stretched with insets", {1280, 720}, 0, fullStretch,
         {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}}, {20, 10, 1240, 700}},
        {"stretched along the top only", {1280, 720}, 0, fullStretch,
         {{0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-100, 80}}, {50, 630, 1180, 80}},
        {"pivot at the top-left corner", {1280, 720}, 0, fullStretch,
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}, {0, 0}, {100, 100}}, {640, 260, 100, 100}},
        {"own scale grows from the pivot", {1280, 720}, 0, fullStretch,
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, {2, 3, 1}}, {640, 360, 200, 150}},
        {"negative scale mirrors about the pivot", {1280, 720}, 0, fullStretch,
         {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, {-1, 1, 1}}, {540, 360, 100, 50}},
        {"parent's position and scale carry down", {1280, 720}, 0,
         Layout{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {400, 200}, {0.5f, 0.5f, 1}},
         {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {100, 100}}, {645, 365, 50, 50}},
        {"stretch inside a fixed-size parent", {1280, 720}, 0,
         Layout{{0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200}},
         {{0.25f, 0}, {0.75f, 1}, {0.5f, 0.5f}, {0, 0}, {0, -20}}, {200, 110, 200, 180}},
        {"plain parent object passes its rectangle through", {1280, 720}, 0, std::nullopt, cornerBox, {10, 20, 200, 50}},
        {"canvas scale doubles everything", {2560, 1440}, 0, fullStretch, cornerBox, {20, 40, 400, 100}},
        {"match height on a wide screen keeps corners on the edges", {2560, 720}, 1, fullStretch,
         {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {200, 50}}, {2350, 650, 200, 50}},
        {"half-size screen halves a centred box", {640, 360}, 0, fullStretch, {}, {295, 155, 50, 50}},
    };
    for (const auto& c : cases) {
        World world;
        world.AddSystem<UISystem>(world).SetScreen(c.screen);
        GameObject& canvasObject = world.CreateObject("Canvas");
        canvasObject.AddComponent<Canvas>()->matchWidthOrHeight = c.match;
        GameObject& parent = world.CreateObject("parent", &canvasObject.transform());
        // Without a layout the parent keeps a bare transform, and the child must land where it
        // would under a fully stretched parent.
        if (c.parent) c.parent->ApplyTo(parent);
        GameObject& child = world.CreateObject("child", &parent.transform());
        c.child.ApplyTo(child);
        EXPECT_TRUE(hrtest::RectNear(child.GetComponent<RectTransform>()->GetScreenRect(), c.expected)) << c.what;
        // The canvas's own rectangle is the screen in pixels, whatever its scale or match value.
        EXPECT_TRUE(hrtest::RectNear(GetScreenRect(canvasObject), {0, 0, float(c.screen.width), float(c.screen.height)}))
            << c.what;
    }
}

// The screen is twice the reference, so the scale is 2 and the bar is 1280 x 40 units. With the
// pivot at a quarter of the width and half the height, the local rectangle starts at -0.25 * 1280
// = -320 and -0.5 * 40 = -20. On screen the bar straddles the bottom edge, from -40 to 40 pixels.
TEST(RectTransform, LocalRectIsRelativeToThePivotInCanvasUnits) {
    World world;
    world.AddSystem<UISystem>(world).SetScreen({2560, 1440});
    GameObject& canvas = world.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& bar = world.CreateObject("bar", &canvas.transform());
    auto& rt = hrtest::Place(bar, 0, 0, 0, 40);
    rt.anchorMax = {1, 0};
    rt.pivot = {0.25f, 0.5f};
    EXPECT_TRUE(hrtest::RectNear(rt.rect(), {-320, -20, 1280, 40}));
    EXPECT_TRUE(hrtest::RectNear(rt.GetScreenRect(), {0, -40, 2560, 80}));
    EXPECT_EQ(ScreenCenter(rt), (Vec2{1280, 0}));
}

TEST(RectTransform, WithoutUISystemOrCanvasTheDefaultScreenAtScaleOneIsUsed) {
    World world;  // no UISystem: the default screen
    GameObject& canvas = world.CreateObject("Canvas");
    // Half the default reference makes the canvas scale 2, which tells the two paths apart: the
    // same box doubles under the canvas and keeps its numbers without one.
    canvas.AddComponent<Canvas>()->referenceResolution = {640, 360};
    GameObject& inCanvas = world.CreateObject("in", &canvas.transform());
    hrtest::Place(inCanvas, 10, 10, 20, 20);
    GameObject& loose = world.CreateObject("loose");  // no canvas above it
    hrtest::Place(loose, 10, 10, 20, 20);

    EXPECT_EQ(ScreenOf(world), (Screen{1280, 720}));
    EXPECT_TRUE(hrtest::RectNear(GetScreenRect(inCanvas), {20, 20, 40, 40}));
    EXPECT_TRUE(hrtest::RectNear(GetScreenRect(loose), {10, 10, 20, 20}));
}

}  // namespace
}  // namespace engine
