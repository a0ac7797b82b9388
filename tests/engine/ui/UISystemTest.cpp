/*
 * Checks what the UI system hands to a renderer and how it answers taps. Worlds are built from
 * canvases, images, labels and buttons, then read back through the draw list, raycasts, taps and
 * the list of immediate labels. Drawing and tapping are two views of one order: what is drawn
 * later lies on top and is hit first, so several tests check both against the same scene. Creation
 * order of siblings therefore matters throughout, as do sorting orders and nested canvases.
 * Rectangles are given in canvas units relative to the parent and come back in screen pixels.
 */
#include "engine/ui/UI.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/UiFixtures.h"

namespace engine {
namespace {

using hrtest::Place;

// Makes a canvas at the root of the hierarchy; a nested one is made by adding the component to a
// child object instead.
GameObject& MakeCanvas(World& world, const std::string& name, int sortingOrder) {
    GameObject& o = world.CreateObject(name);
    o.AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return o;
}

// The rectangle is measured from the parent's bottom-left corner. The object is returned so that a
// caller can go on to disable it, add a button or nest more under it.
GameObject& MakeImage(World& world, const std::string& name, GameObject& parent, Rect r) {
    GameObject& o = world.CreateObject(name, &parent.transform());
    Place(o, r.x, r.y, r.width, r.height);
    o.AddComponent<Image>();
    return o;
}

// Names come in drawing order, the bottom one first. The list is collected anew on each call, so
// it reflects changes made to the scene just before.
std::vector<std::string> DrawnNames(const UISystem& ui) {
    std::vector<std::string> names;
    for (const auto& item : ui.CollectDrawList()) names.push_back(item.graphic->gameObject().name());
    return names;
}

// Covers what places a graphic in the list and what keeps it out. Root canvases go by sorting
// order, and within one canvas a parent comes before its children and a whole subtree before the
// next sibling. An object without a graphic adds no entry, yet its children are still visited.
TEST(UISystem, DrawListOrdersCanvasesBySortingOrderThenTheHierarchyDepthFirst) {
    World world;
    UISystem& ui = world.AddSystem<UISystem>(world);
    GameObject& popup = MakeCanvas(world, "popup", 5);  // created first, drawn last
    MakeImage(world, "dialog", popup, {0, 0, 10, 10});
    GameObject& main = MakeCanvas(world, "main", 0);
    main.AddComponent<Image>();  // the canvas's own background comes before its children
    GameObject& a = MakeImage(world, "a", main, {0, 0, 10, 10});
    MakeImage(world, "a1", a, {0, 0, 10, 10});
    GameObject& b = world.CreateObject("b", &main.transform());
    b.AddComponent<Text>();
    GameObject& group = world.CreateObject("group", &main.transform());  // no graphic: nothing drawn
    GameObject& nested = world.CreateObject("nested", &group.transform());
    nested.AddComponent<Canvas>()->sortingOrder = 100;  // drawn in place, as part of "main"
    MakeImage(world, "inNested", nested, {0, 0, 10, 10});
    // One image is left out through its inactive object and the next through its disabled
    // component, as either alone must be enough.
    MakeImage(world, "hidden", main, {0, 0, 10, 10}).SetActive(false);
    MakeImage(world, "off", main, {0, 0, 10, 10}).GetComponent<Image>()->SetEnabled(false);
    MakeImage(world, "d", main, {0, 0, 10, 10});
    // Its order of 1 would put it between the other two canvases; with the canvas component
    // disabled, the image beneath it must vanish as well.
    GameObject& hiddenCanvas = MakeCanvas(world, "hiddenCanvas", 1);
    MakeImage(world, "underHiddenCanvas", hiddenCanvas, {0, 0, 10, 10});
    hiddenCanvas.GetComponent<Canvas>()->SetEnabled(false);

    EXPECT_EQ(DrawnNames(ui), (std::vector<std::string>{"main", "a", "a1", "b", "inNested", "d", "dialog"}));

    // Moving a takes a1 along, since the child is reached through its parent. The popup's new
    // order of -1 is below main's 0, so its dialog changes from last to first.
    a.transform().SetAsLastSibling();
    popup.GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(DrawnNames(ui), (std::vector<std::string>{"dialog", "main", "b", "inNested", "d", "a", "a1"}));
}

TEST(UISystem, DrawItemsCarryTheirGraphicRectScaleAndClampedFill) {
    World world;
    UISystem& ui = world.AddSystem<UISystem>(world);
    ui.SetScreen({2560, 1440});  // canvas scale 2
    GameObject& canvas = MakeCanvas(world, "Canvas", 0);
    GameObject& bar = MakeImage(world, "bar", canvas, {10, 20, 300, 40});
    bar.transform().localScale = {0.5f, 1, 1};
    // The fill is out of range on purpose, above 1 here and below 0 on the last image; the draw
    // item must carry 1 and 0.
    bar.GetComponent<Image>()->fillAmount = 1.5f;
    GameObject& label = world.CreateObject("label", &bar.transform());
    Place(label, 0, 0, 100, 20);
    label.AddComponent<Text>()->text = "Level 3";
    GameObject& empty = MakeImage(world, "empty", canvas, {0, 0, 10, 10});
    empty.GetComponent<Image>()->fillAmount = -2;

    auto items = ui.CollectDrawList();
    // Stops the test on a wrong count, because the checks below index the items. Depth-first order
    // makes them the bar, its label, then the empty image.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].image, bar.GetComponent<Image>());
    EXPECT_EQ(items[0].text, nullptr);
    EXPECT_EQ(items[0].canvas, canvas.GetComponent<Canvas>());
    EXPECT_TRUE(hrtest::RectNear(items[0].rect, {20, 40, 300, 80}));
    EXPECT_EQ(items[0].scale, (Vec2{1, 2}));
    EXPECT_EQ(items[0].fillAmount, 1.0f);

    ASSERT_NE(items[1].text, nullptr);
    EXPECT_EQ(items[1].text->text, "Level 3");
    EXPECT_EQ(items[1].image, nullptr);
    EXPECT_TRUE(hrtest::RectNear(items[1].rect, {20, 40, 100, 40}));
    EXPECT_TRUE(hrtest::RectNear(items[1].rect, GetScreenRect(label)));
    EXPECT_EQ(items[2].fillAmount, 0.0f);
}

// Images are rounded and shadowed in the house style unless the content says otherwise; the
// radius follows the screen (16 px at 1280 x 720), and light labels are outlined.
TEST(UISystem, DrawItemsResolveTheHouseLookOfImagesAndLabels) {
    // An unset radius or shadow asks for the house rule, while a set value overrides it. Zero and
    // false are thus real choices, distinct from leaving the member empty.
    struct Case {
        const char* name;
        Rect rect;  // canvas units, in a 1280 x 720 canvas
        float alpha;
        std::optional<float> cornerRadius;
        std::optional<bool> shadow;
        float radiusAt720;  // pixels, as resolved
        bool shadowed;
        bool picture = false;  // has a sprite
        ImageShape shape = ImageShape::Rectangle;
        float turn = 0;
    };
    // The rows pin down the limits of the house rule. The pill asks for 100 but gets half its
    // shorter side, 40 / 2 = 20. The chip is just as high and keeps 16, which is below that limit.
    // The veil has the panel's rectangle and differs in alpha alone, so its missing shadow comes
    // from being translucent.
    const Case cases[] = {
        {"backdrop", {0, 0, 1280, 720}, 0.6f, {}, {}, 0, false},
        {"panel", {100, 100, 400, 300}, 1, {}, {}, 16, true},
        {"strip", {0, 0, 1280, 120}, 1, {}, {}, 0, true},  // edge to edge: square, still shadowed
        {"veil", {100, 100, 400, 300}, 0.5f, {}, {}, 16, false},
        {"rule", {10, 10, 200, 12}, 1, {}, {}, 0, false},  // thin marks keep square ends, no shadow
        {"chip", {10, 40, 40, 40}, 1, {}, {}, 16, true},
        {"pill", {100, 600, 200, 40}, 1, 100.0f, {}, 20, true},  // at most half the shorter side
        {"square", {600, 100, 100, 100}, 1, 0.0f, false, 0, false},
        {"softer", {600, 300, 100, 100}, 1, 4.0f, {}, 4, true},
        {"shadowedBackdrop", {0, 0, 1280, 720}, 0.3f, {}, true, 0, true},
        {"picture", {800, 100, 200, 200}, 1, {}, {}, 16, false, true},  // may have clear parts
        {"shadowedPicture", {800, 400, 200, 200}, 1, {}, true, 16, true, true},
        {"triangle", {1000, 100, 100, 100}, 1, {}, {}, 0, false, false, ImageShape::Triangle},
        {"turned", {1000, 300, 100, 100}, 1, {}, {}, 0, false, false, ImageShape::Rectangle, 30},
    };
    for (const int height : {720, 1440}) {
        SCOPED_TRACE(height);
        World world;
        UISystem& ui = world.AddSystem<UISystem>(world);
        // The multiplication comes first, so integer division loses nothing: 720 * 16 / 9 = 1280
        // and 1440 * 16 / 9 = 2560. Both screens are 16:9, so one table of canvas rectangles
        // serves for both.
        ui.SetScreen({height * 16 / 9, height});
        // Radii in the table are for a height of 720, and explicit ones grow with the screen too:
        // at 1440 the softer image's 4 becomes 8 pixels.
        const float k = static_cast<float>(height) / 720;
        GameObject& canvas = MakeCanvas(world, "Canvas", 0);
        GameObject* panel = nullptr;
        for (const Case& c : cases) {
            GameObject& o = MakeImage(world, c.name, canvas, c.rect);
            // The name is a C string, so one side is made a std::string to compare characters and
            // not pointers. The glow is attached to this object further down, so the table must
            // keep a row called panel.
            if (c.name == std::string("panel")) panel = &o;
            Image& image = *o.GetComponent<Image>();
            image.color.a = c.alpha;
            image.cornerRadius = c.cornerRadius;
            image.shadow = c.shadow;
            // A shared int is enough to give the image a sprite, since the test collects the draw
            // list and renders nothing.
            if (c.picture) image.sprite = {std::make_shared<int>(0), 8, 8};
            image.shape = c.shape;
            image.rotationDegrees = c.turn;
        }
        // A fill of the panel's rectangle takes its rounding but casts no shadow of its own.
        GameObject& glow = world.CreateObject("glow", &panel->transform());
        // Stretched anchors with no added size make the glow cover exactly its parent's rectangle,
        // which is the condition for taking over the parent's rounding.
        glow.AddComponent<RectTransform>()->anchorMin = {0, 0};
        glow.GetComponent<RectTransform>()->anchorMax = {1, 1};
        glow.GetComponent<RectTransform>()->sizeDelta = {0, 0};
        glow.AddComponent<Image>();
        struct Label {
            const char* name;
            Color color;
            bool outline;
            bool outlined;
        };
        // An outline needs both a light colour and the label's consent. The dark label asks for
        // one and gets none, and the plain white one is light enough but declines.
        const Label labels[] = {{"white", {1, 1, 1, 1}, true, true}, {"dark", Text().color, true, false},
                                {"plainWhite", {1, 1, 1, 1}, false, false}};
        for (const Label& l : labels) {
            Text* text = world.CreateObject(l.name, &canvas.transform()).AddComponent<Text>();
            text->color = l.color;
            text->outline = l.outline;
        }

        for (const UIDrawItem& item : ui.CollectDrawList()) {
            const std::string name = item.graphic->gameObject().name();
            SCOPED_TRACE(name);
            if (item.text) {
                // Items are matched to their rows by object name, here and for the images, so
                // names must stay unique across both tables and the glow.
                for (const Label& l : labels) {
                    if (name == l.name) {
                        EXPECT_EQ(item.outline, l.outlined);
                    }
                }
                continue;
            }
            // The glow has no row of its own and is checked apart: 16 pixels at a height of 720,
            // 32 at 1440, and no shadow although it is opaque like its panel.
            if (name == "glow") {
                EXPECT_NEAR(item.cornerRadius, 16 * k, 1e-3);
                EXPECT_FALSE(item.shadow);
                continue;
            }
            for (const Case& c : cases) {
                if (name != c.name) continue;
                EXPECT_NEAR(item.cornerRadius, c.radiusAt720 * k, 1e-3);
                EXPECT_EQ(item.shadow, c.shadowed);
                EXPECT_EQ(item.shade, 1.0f);
            }
        }
    }
}

// One screen holding every situation a tap can meet; canvas units equal pixels.
class TapTest : public ::testing::Test {
protected:
    // Lays out the scene that the tap table refers to by coordinates. No screen is set, so the
    // default applies at scale 1. Within a canvas a later sibling lies on top, so the order of
    // these calls is part of the setup, and moving a rectangle means checking the points in the
    // table again.
    void SetUp() override {
        ui = &world.AddSystem<UISystem>(world);
        GameObject& popup = MakeCanvas(world, "popup", 10);
        MakeImage(world, "dialog", popup, {100, 400, 300, 200});

        GameObject& canvas = MakeCanvas(world, "Canvas", 0);
        // It fills the screen, so as a raycast target it would be hit at each point that is meant
        // to find nothing.
        MakeImage(world, "background", canvas, {0, 0, 1280, 720}).GetComponent<Image>()->raycastTarget = false;
        // The button spans x 100 to 300 and y 100 to 200. Its label covers 110 to 160 by 110 to
        // 140, so the point (150, 150) passes above the label and lands on the button's own image.
        GameObject& ok = AddButton(MakeImage(world, "okBtn", canvas, {100, 100, 200, 100}));
        GameObject& label = world.CreateObject("okLabel", &ok.transform());
        Place(label, 10, 10, 50, 30);
        label.AddComponent<Text>()->text = "OK";
        MakeImage(world, "decor", canvas, {180, 130, 40, 40}).GetComponent<Image>()->raycastTarget = false;
        // Overlaps the button's right end from x = 250 and comes after it, so a tap at x = 275 is
        // inside both and goes to this one.
        MakeImage(world, "cover", canvas, {250, 100, 100, 100});

        // The button object carries no graphic, so only its child image, from 425 to 475 across,
        // can be hit. A tap at (405, 105) is within the button's rectangle but beside that image.
        GameObject& icon = AddButton(world.CreateObject("iconBtn", &canvas.transform()));
        Place(icon, 400, 100, 100, 100);
        MakeImage(world, "icon", icon, {25, 25, 50, 50});

        AddButton(MakeImage(world, "lockedBtn", canvas, {600, 100, 100, 100})).GetComponent<Button>()->interactable = false;

        // Shares its rectangle with the inactive button made after it. If inactive objects could
        // be hit, the button would take the tap.
        MakeImage(world, "under", canvas, {800, 100, 100, 100});
        AddButton(MakeImage(world, "hiddenBtn", canvas, {800, 100, 100, 100})).SetActive(false);

        GameObject& row = AddButton(MakeImage(world, "row", canvas, {1000, 100, 200, 100}));
        // Only the Button component is disabled here. The image still takes the hit, and the
        // search for a button goes on up to the row.
        AddButton(MakeImage(world, "offBtn", row, {0, 0, 100, 100})).GetComponent<Button>()->SetEnabled(false);

        // Has the same rectangle as the dialog and is created later, so only the popup canvas's
        // higher order can decide who gets the tap.
        AddButton(MakeImage(world, "behindBtn", canvas, {100, 400, 300, 200}));
    }

    // Each click appends the object's name to the shared list, which shows which button fired and
    // how often. The name is copied into the listener, and the object is returned so that calls
    // can be nested.
    GameObject& AddButton(GameObject& object) {
        object.AddComponent<Button>()->onClick.AddListener([this, name = object.name()] { clicks.push_back(name); });
        return object;
    }

    World world;
    UISystem* ui = nullptr;
    std::vector<std::string> clicks;
};

// A handle to nothing gives an empty name, which lets the tables write a miss as an empty string.
std::string NameOf(const Handle<GameObject>& o) { return o ? o->name() : ""; }
std::string NameOf(const Handle<Button>& b) { return b ? b->gameObject().name() : ""; }

// Separates three results: the graphic hit, the button found from it upwards, and whether that
// button clicked. The locked button shows why they differ, being reported as the button although
// nothing fires.
TEST_F(TapTest, TheTopmostRaycastTargetTakesTheTapAndItsNearestButtonClicks) {
    struct Case {
        const char* what;
        Vec2 point;
        const char* hit;
        const char* button;
        bool clicked;
    };
    const std::vector<Case> cases = {
        {"a button's own image", {150, 150}, "okBtn", "okBtn", true},
        {"a label on a button routes to it", {115, 115}, "okLabel", "okBtn", true},
        {"a graphic that is no raycast target lets the tap through", {200, 150}, "okBtn", "okBtn", true},
        {"a later sibling covers the button", {275, 150}, "cover", "", false},
        {"a child image of a button routes to it", {450, 150}, "icon", "iconBtn", true},
        {"a button with no graphic of its own catches nothing", {405, 105}, "", "", false},
        {"a non-interactable button takes the tap without clicking", {650, 150}, "lockedBtn", "lockedBtn", false},
        {"an inactive button is not there", {850, 150}, "under", "", false},
        {"a disabled button passes the tap to its parent's", {1050, 150}, "offBtn", "row", true},
        {"a higher canvas covers one created after it", {250, 500}, "dialog", "", false},
        {"nothing but a non-target background", {640, 650}, "", "", false},
        {"off the screen", {-5, 150}, "", "", false},
    };
    for (const auto& c : cases) {
        // The fixture is shared by all rows, so clicks from the row before must go first. The last
        // check then demands exactly one click or none.
        clicks.clear();
        EXPECT_EQ(NameOf(Handle<GameObject>(ui->Raycast(c.point))), c.hit) << c.what;
        TapResult r = ui->Tap(c.point);
        EXPECT_EQ(NameOf(r.hit), c.hit) << c.what;
        EXPECT_EQ(NameOf(r.button), c.button) << c.what;
        EXPECT_EQ(r.clicked, c.clicked) << c.what;
        EXPECT_EQ(clicks, c.clicked ? std::vector<std::string>{c.button} : std::vector<std::string>{}) << c.what;
    }
}

// At scale 2 the button's centre moves from (200, 150) to (400, 300). The old point (150, 150) is
// now (75, 75) in canvas units, short of the button's corner at (100, 100), and finds only the
// background, which is no target.
TEST_F(TapTest, TappingAnElementsScreenCentreFollowsItWhenTheScreenChanges) {
    GameObject& ok = *world.FindAllByName("okBtn").at(0);
    ui->SetScreen({2560, 1440});
    EXPECT_EQ(ScreenCenter(ok), (Vec2{400, 300}));
    TapResult r = ui->Tap(ScreenCenter(*ok.GetComponent<RectTransform>()));
    EXPECT_TRUE(r.clicked);
    EXPECT_EQ(clicks, std::vector<std::string>{"okBtn"});
    EXPECT_FALSE(ui->Tap({150, 150}).clicked) << "the old position is empty background now";
}

// A screen canvas under an icon's canvas, with popups nested in the screen that override the
// sorting to cover the icon.
TEST(UISystem, NestedCanvasesThatOverrideTheSortingDrawAndTakeTapsAtTheirOwnOrder) {
    World world;
    UISystem& ui = world.AddSystem<UISystem>(world);
    ui.SetScreen({2560, 1440});  // canvas scale 2: the popups are laid out in the screen's canvas
    GameObject& screen = MakeCanvas(world, "screen", 0);
    MakeImage(world, "background", screen, {0, 0, 1280, 720});
    GameObject& group = MakeImage(world, "group", screen, {100, 100, 800, 500});
    GameObject& popup = MakeImage(world, "popup", group, {0, 0, 800, 500});  // the dimming
    Canvas& popupCanvas = *popup.AddComponent<Canvas>();
    popupCanvas.overrideSorting = true;
    popupCanvas.sortingOrder = 10;
    // If this were used, the popup's scale would be far from 2 and the rectangle and scale checks
    // below would fail.
    popupCanvas.referenceResolution = {100, 100};  // a nested canvas's scale settings play no part
    MakeImage(world, "dialog", popup, {100, 100, 200, 200});
    GameObject& inner = MakeImage(world, "inner", popup, {400, 100, 100, 100});
    Canvas& innerCanvas = *inner.AddComponent<Canvas>();
    innerCanvas.overrideSorting = true;
    innerCanvas.sortingOrder = 10;  // an equal order: right after the canvas it is in
    GameObject& flat = MakeImage(world, "flat", group, {0, 0, 50, 50});
    flat.AddComponent<Canvas>()->sortingOrder = 50;  // no override: drawn in place
    MakeImage(world, "after", screen, {0, 0, 50, 50});
    GameObject& icon = MakeCanvas(world, "iconCanvas", 5);
    GameObject& iconBtn = MakeImage(world, "icon", icon, {150, 150, 60, 60});
    iconBtn.AddComponent<Button>();

    for (const auto& item : ui.CollectDrawList()) {
        EXPECT_TRUE(hrtest::RectNear(item.rect, GetScreenRect(item.graphic->gameObject()))) << item.graphic->gameObject().name();
        EXPECT_EQ(item.scale, (Vec2{2, 2})) << item.graphic->gameObject().name();
    }
    EXPECT_TRUE(hrtest::RectNear(GetScreenRect(popup), {200, 200, 1600, 1000}));
    const auto items = ui.CollectDrawList();
    // The items run background, group, flat, after, icon, popup, dialog, inner. An item names the
    // canvas that sorts it: the flat image at index 2 belongs to the screen's canvas, as its own
    // does not override.
    EXPECT_EQ(items[5].canvas, &popupCanvas);
    EXPECT_EQ(items[7].canvas, &innerCanvas);
    EXPECT_EQ(items[2].canvas, screen.GetComponent<Canvas>());

    struct Case {
        const char* what;
        // Changes add up from row to row on the same scene, so the rows depend on their order. The
        // last one, for example, sets only the sorting order and relies on the override switched
        // on just before it.
        std::function<void()> change;
        const char* hit;  // at the icon's centre
        std::vector<std::string> drawn;
    };
    const std::vector<Case> cases = {
        {"the popup covers the icon drawn over its screen", [] {}, "popup",
         {"background", "group", "flat", "after", "icon", "popup", "dialog", "inner"}},
        {"a popup hidden uncovers it", [&] { popup.SetActive(false); }, "icon",
         {"background", "group", "flat", "after", "icon"}},
        {"a popup's canvas disabled draws it in place, under the icon", [&] {
             // Undoes the hiding of the previous row before disabling the canvas. The inner canvas
             // keeps its own override at 10, so it still draws after the icon while the popup
             // falls back into the screen's order.
             popup.SetActive(true);
             popupCanvas.SetEnabled(false);
         }, "icon", {"background", "group", "popup", "dialog", "flat", "after", "icon", "inner"}},
        {"without the override too", [&] {
             popupCanvas.SetEnabled(true);
             popupCanvas.overrideSorting = false;
         }, "icon", {"background", "group", "popup", "dialog", "flat", "after", "icon", "inner"}},
        {"an order below the icon's puts it under the icon", [&] {
             popupCanvas.overrideSorting = true;
             popupCanvas.sortingOrder = 3;
         }, "icon", {"background", "group", "flat", "after", "popup", "dialog", "icon", "inner"}},
        {"and below the screen's, under the screen", [&] { popupCanvas.sortingOrder = -1; }, "icon",
         {"popup", "dialog", "background", "group", "flat", "after", "icon", "inner"}},
    };
    // The centre is (180, 180) in canvas units. That is inside the popup but clear of the dialog,
    // inner, flat and after images, so the hit depends only on whether the popup or the icon is on
    // top.
    const Vec2 iconCentre = ScreenCenter(iconBtn);
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(DrawnNames(ui), c.drawn) << c.what;
        EXPECT_EQ(NameOf(Handle<GameObject>(ui.Raycast(iconCentre))), c.hit) << c.what;
        // The icon alone has a button, so a click is reported exactly when the icon is what the
        // tap hits. No listener is needed for that.
        EXPECT_EQ(ui.Tap(iconCentre).clicked, std::string(c.hit) == "icon") << c.what;
    }
}

// Draws one label from the per-frame GUI callback, with the frame count in its text so that the
// test can tell which frame a label came from.
class LabelOnGUI : public Component {
public:
    bool show = true;
    void OnGUI() override {
        if (show) UISystem::Of(world()).DrawLabel({10, 10, 200, 20}, "FPS " + std::to_string(world().time().frameCount));
    }
};

// Two ticks draw one label each, yet only the second's may remain, reading FPS 2. The last tick
// draws nothing and must still empty the list, so clearing cannot depend on a new label arriving.
TEST(UISystem, ImmediateLabelsHoldOnlyTheLatestFramesCalls) {
    World world;
    UISystem& ui = world.AddSystem<UISystem>(world);
    auto* gui = world.CreateObject("fps").AddComponent<LabelOnGUI>();
    world.Tick(1.0 / 60);
    world.Tick(1.0 / 60);
    ASSERT_EQ(ui.labels().size(), 1u);
    EXPECT_EQ(ui.labels()[0].text, "FPS 2");
    EXPECT_EQ(ui.labels()[0].rect, (Rect{10, 10, 200, 20}));
    EXPECT_EQ(ui.labels()[0].style, GUIStyle{}) << "a label drawn without a style keeps the default one";
    gui->show = false;
    world.Tick(1.0 / 60);
    EXPECT_TRUE(ui.labels().empty());
}

// Calls the system directly, outside a tick: the label can be read as soon as the call returns,
// and its style must equal the one passed in as a whole.
TEST(UISystem, ImmediateLabelsKeepTheirStyle) {
    World world;
    UISystem& ui = world.AddSystem<UISystem>(world);
    const GUIStyle style{TextAnchor::MiddleLeft, 43, Color{0, 1, 0, 1}};
    ui.DrawLabel({400, 0, 1920, 21}, "16.7 ms (60 fps)", style);
    ASSERT_EQ(ui.labels().size(), 1u);
    EXPECT_EQ(ui.labels()[0].style, style);
}

}  // namespace
}  // namespace engine
