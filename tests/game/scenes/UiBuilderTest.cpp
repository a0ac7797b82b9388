/*
 * Feeds JSON descriptions of UI elements to a UiBuilder and checks what comes out: the objects and
 * their components, and the error lines in the log. The shared fixture holds the log capture, the
 * world and the builder, so a test builds from JSON, looks elements up by name with Find, then
 * compares component fields. Bad input follows one rule throughout: a fault is logged once with
 * the path to where it sits and is counted, and the engine's default stands in for the bad value.
 * The faults in single members run from a table, one test per row. LoadContent, which reads the
 * JSON from disk, is tested on its own at the end.
 */
#include "game/scenes/UiBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>


#include "engine/core/Log.h"
#include "engine/ui/UI.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Gives null for a null object as well as for one without a parent, so a failed lookup shows up as
// a failed comparison instead of a crash.
engine::Transform* Parent(engine::GameObject* object) {
    return object ? object->transform().parent() : nullptr;
}

// The member order matters: the capture comes first so that it is already listening when the world
// and the builder are made, and the builder comes last because its initialiser takes the world.
// Destruction runs the other way round. Each test gets a fresh set, so log lines and error counts
// start from nothing.
class UiBuilderTest : public ::testing::Test {
protected:
    engine::ScopedLogCapture log;
    engine::World world;
    // The file name given here turns up in the expected error text as "Content Test.json: ".
    UiBuilder ui{world, "Test.json"};
};

// One nested description gives a value to many members at once and leaves a few out on purpose, so
// both the reading of values and the defaults beside them are checked. It must build without a
// single log line.
TEST_F(UiBuilderTest, BuildsTheHierarchyWithEveryValueGiven) {
    const json description = json::parse(R"({
      "name": "PauseCanvas",
      "canvas": {"referenceResolution": [1920, 1080], "screenMatchMode": "Expand", "matchWidthOrHeight": 0.5, "sortingOrder": 3},
      "children": [
        {"name": "pausePanel",
         "rect": {"anchorMin": [0.1, 0.2], "anchorMax": [0.9, 0.8], "pivot": [0, 1],
                  "anchoredPosition": [5, -6], "sizeDelta": [-10, -20], "keepClearOfReservedStrip": true},
         "canvas": {"overrideSorting": true, "sortingOrder": 7},
         "image": {"color": [0.2, 0.4, 0.6], "raycastTarget": false, "shape": "Disc"},
         "children": [
           {"name": "Resume", "rect": "fill", "button": {"interactable": false},
            "image": {"color": [1, 1, 1, 0.5]},
            "children": [
              {"name": "resumeTxt", "text": {"text": "RESUME\nnow", "fontSize": 40,
                                             "alignment": "LowerRight", "color": [0, 0, 0, 1],
                                             "raycastTarget": false}}]},
           {"name": "hiddenTxt", "active": false, "text": {}}]}]})");
    engine::GameObject* root = ui.Build(description);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ui.errorCount(), 0);
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;

    auto* canvas = root->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->referenceResolution.x, 1920);
    EXPECT_EQ(canvas->referenceResolution.y, 1080);
    EXPECT_EQ(canvas->matchWidthOrHeight, 0.5f);
    EXPECT_EQ(canvas->screenMatchMode, engine::Canvas::ScreenMatchMode::Expand);
    EXPECT_EQ(canvas->sortingOrder, 3);
    // The root's canvas says nothing of overrideSorting, so this is the default; the panel's
    // canvas below sets it to true.
    EXPECT_FALSE(canvas->overrideSorting);
    EXPECT_EQ(root->GetComponent<engine::RectTransform>(), nullptr) << "no rect was described";

    engine::GameObject* panel = ui.Find("pausePanel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Parent(panel), &root->transform());
    auto* rt = panel->GetComponent<engine::RectTransform>();
    ASSERT_NE(rt, nullptr);
    // The f suffix is needed: these are float fields compared exactly, and 0.1f widened to double
    // does not equal 0.1.
    EXPECT_EQ(rt->anchorMin.x, 0.1f);
    EXPECT_EQ(rt->anchorMin.y, 0.2f);
    EXPECT_EQ(rt->anchorMax.x, 0.9f);
    EXPECT_EQ(rt->anchorMax.y, 0.8f);
    EXPECT_EQ(rt->pivot.x, 0);
    EXPECT_EQ(rt->pivot.y, 1);
    EXPECT_EQ(rt->anchoredPosition.x, 5);
    EXPECT_EQ(rt->anchoredPosition.y, -6);
    EXPECT_TRUE(rt->keepClearOfReservedStrip);
    EXPECT_EQ(rt->sizeDelta.x, -10);
    EXPECT_EQ(rt->sizeDelta.y, -20);
    auto* panelCanvas = panel->GetComponent<engine::Canvas>();
    ASSERT_NE(panelCanvas, nullptr);
    EXPECT_TRUE(panelCanvas->overrideSorting);
    EXPECT_EQ(panelCanvas->sortingOrder, 7);
    auto* panelImage = panel->GetComponent<engine::Image>();
    ASSERT_NE(panelImage, nullptr);
    // The description gives three numbers, 0.2, 0.4 and 0.6; the alpha left out becomes 1. The
    // Resume image further down gives four and gets its alpha of 0.5.
    EXPECT_EQ(panelImage->color, (engine::Color{0.2f, 0.4f, 0.6f, 1}));
    EXPECT_FALSE(panelImage->raycastTarget);

    engine::GameObject* resume = ui.Find("Resume");
    ASSERT_NE(resume, nullptr);
    EXPECT_EQ(Parent(resume), &panel->transform());
    // The word "fill" stands for a whole rect: anchors from 0 to 1 and no extra size. One field of
    // each kind is sampled here.
    auto* fill = resume->GetComponent<engine::RectTransform>();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->anchorMin.x, 0);
    EXPECT_EQ(fill->anchorMax.y, 1);
    EXPECT_EQ(fill->sizeDelta.x, 0);
    ASSERT_NE(resume->GetComponent<engine::Button>(), nullptr);
    EXPECT_FALSE(resume->GetComponent<engine::Button>()->interactable);
    EXPECT_EQ(resume->GetComponent<engine::Image>()->color.a, 0.5f);
    // Resume names no shape and gets the rectangle, while its parent panel asked for a disc: a
    // child does not take over its parent's shape.
    EXPECT_EQ(resume->GetComponent<engine::Image>()->shape, engine::ImageShape::Rectangle);
    EXPECT_EQ(ui.Find("pausePanel")->GetComponent<engine::Image>()->shape, engine::ImageShape::Disc);

    engine::GameObject* label = ui.Find("resumeTxt");
    ASSERT_NE(label, nullptr);
    auto* text = label->GetComponent<engine::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "RESUME\nnow");
    EXPECT_EQ(text->fontSize, 40);
    EXPECT_EQ(text->alignment, engine::TextAnchor::LowerRight);
    EXPECT_EQ(text->color, (engine::Color{0, 0, 0, 1}));
    EXPECT_FALSE(text->raycastTarget);

    engine::GameObject* hidden = ui.Find("hiddenTxt");
    ASSERT_NE(hidden, nullptr);
    // The inactive flag belongs to hiddenTxt alone. The label, which sits in another branch under
    // the same panel, must stay active all the way up its chain of parents.
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_TRUE(label->activeInHierarchy());
    // The text member was an empty object, so the built component is compared with a
    // default-constructed one. That way the test keeps holding when the engine's defaults change.
    const engine::Text defaults;
    EXPECT_EQ(hidden->GetComponent<engine::Text>()->fontSize, defaults.fontSize);
    EXPECT_EQ(hidden->GetComponent<engine::Text>()->color, defaults.color);
}

// Takes a built button through layout and input together: the rect worked out from the anchors
// must be the place where a tap reaches the button's listener.
TEST_F(UiBuilderTest, ABuiltButtonIsTappedWhereTheLayoutPutsIt) {
    // The system has to be in the world before the taps below, which fetch it with UISystem::Of.
    world.AddSystem<engine::UISystem>(world);
    ui.Build(json::parse(R"({
      "name": "MenuCanvas", "canvas": {"referenceResolution": [1280, 720]},
      "children": [
        {"name": "background", "rect": "fill", "image": {"color": [0, 0, 0]}},
        {"name": "NextLevel", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                       "anchoredPosition": [-20, 20], "sizeDelta": [200, 80]},
         "image": {}, "button": {}}]})"));
    engine::GameObject* next = ui.Find("NextLevel");
    ASSERT_NE(next, nullptr);
    int clicks = 0;
    // The listener holds a reference to a local, so nothing may click this button once the test
    // body has returned.
    next->GetComponent<engine::Button>()->onClick.AddListener([&] { ++clicks; });

    const engine::Rect rect = engine::GetScreenRect(*next);
    // Anchor and pivot are both the corner (1, 0), so the button's right edge lies 20 in from 1280
    // and its left edge a further 200 in, at 1060. This counts on one layout unit being one screen
    // unit, at the 1280 by 720 of the reference resolution.
    EXPECT_FLOAT_EQ(rect.x, 1280 - 20 - 200);
    EXPECT_FLOAT_EQ(rect.y, 20);
    // The button spans 1060 to 1260 across and 20 to 100 up the y axis, so its centre is (1160,
    // 60). The second tap, at (10, 700), lies far outside and meets only the background image.
    EXPECT_TRUE(engine::UISystem::Of(world).Tap(engine::ScreenCenter(*next)).clicked);
    EXPECT_FALSE(engine::UISystem::Of(world).Tap({10, 700}).clicked) << "the background is no button";
    // Exactly one: the first tap ran the listener once, and the second did not run it at all.
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(ui.errorCount(), 0);
}

// Each bad value: one error line naming where it sits, and the engine's default kept.
struct BadValue {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores only, as GoogleTest requires.
    const char* name;
    const char* element;  // the element's JSON
    // The path without its closing colon, which the test adds. Members are joined with a dot and
    // children with a slash, as in e.image.color and e/element.
    const char* where;    // expected in the error line
    // Gets the built root object and tells whether the bad value left it as it should be.
    std::function<bool(engine::GameObject&)> keptDefault;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadValue. Without it a failing row would be printed as raw bytes.
void PrintTo(const BadValue& c, std::ostream* os) { *os << c.name; }

template <class T>
T& Get(engine::GameObject& o) {
    auto* c = o.GetComponent<T>();
    EXPECT_NE(c, nullptr);
    // One object per component type, shared by every call that finds nothing, so callers must only
    // read from the result.
    static T fallback;
    return c ? *c : fallback;
}

// Default-constructed components to compare with, so that the rows below follow the engine's
// defaults instead of repeating their values.
const engine::Text kText;
const engine::Image kImage;
const engine::RectTransform kRect;
const engine::Canvas kCanvas;

// Every element is named "e", so the expected paths start with it. A row may hold only one fault,
// because the test insists on exactly one log line. A bad value is reported at the member itself,
// but an unknown member at its owner: "colour" inside an image is reported at e.image, and "label"
// on the element at e.
const BadValue kBadValues[] = {
    {"ColourName", R"({"name": "e", "image": {"color": "red"}})", "e.image.color",
     [](engine::GameObject& o) { return Get<engine::Image>(o).color == kImage.color; }},
    {"ColourAboveOne", R"({"name": "e", "image": {"color": [0, 1.5, 0]}})", "e.image.color",
     [](engine::GameObject& o) { return Get<engine::Image>(o).color == kImage.color; }},
    {"ColourOfTwo", R"({"name": "e", "text": {"color": [0, 1]}})", "e.text.color",
     [](engine::GameObject& o) { return Get<engine::Text>(o).color == kText.color; }},
    {"FontSizeAsText", R"({"name": "e", "text": {"fontSize": "96"}})", "e.text.fontSize",
     [](engine::GameObject& o) { return Get<engine::Text>(o).fontSize == kText.fontSize; }},
    {"FontSizeZero", R"({"name": "e", "text": {"fontSize": 0}})", "e.text.fontSize",
     [](engine::GameObject& o) { return Get<engine::Text>(o).fontSize == kText.fontSize; }},
    {"FontSizeFraction", R"({"name": "e", "text": {"fontSize": 12.5}})", "e.text.fontSize",
     [](engine::GameObject& o) { return Get<engine::Text>(o).fontSize == kText.fontSize; }},
    {"TextNumber", R"({"name": "e", "text": {"text": 5}})", "e.text.text",
     [](engine::GameObject& o) { return Get<engine::Text>(o).text.empty(); }},
    {"AlignmentMisspelt", R"({"name": "e", "text": {"alignment": "MiddleCentre"}})",
     "e.text.alignment",
     [](engine::GameObject& o) { return Get<engine::Text>(o).alignment == kText.alignment; }},
    {"ShapeUnknown", R"({"name": "e", "image": {"shape": "Star"}})", "e.image.shape",
     [](engine::GameObject& o) { return Get<engine::Image>(o).shape == engine::ImageShape::Rectangle; }},
    {"ShapeNumber", R"({"name": "e", "image": {"shape": 2}})", "e.image.shape",
     [](engine::GameObject& o) { return Get<engine::Image>(o).shape == engine::ImageShape::Rectangle; }},
    {"AnchorOfOne", R"({"name": "e", "rect": {"anchorMin": [0]}})", "e.rect.anchorMin",
     [](engine::GameObject& o) {
         // A pair needs both numbers; with one alone the whole anchor is refused.
         return Get<engine::RectTransform>(o).anchorMin.x == kRect.anchorMin.x;
     }},
    {"SizeOfStrings", R"({"name": "e", "rect": {"sizeDelta": ["1", "2"]}})", "e.rect.sizeDelta",
     [](engine::GameObject& o) {
         // Digits inside strings are not converted: "1" does not become a width of 1.
         return Get<engine::RectTransform>(o).sizeDelta.x == kRect.sizeDelta.x;
     }},
    {"RectWord", R"({"name": "e", "rect": "stretch"})", "e.rect",
     [](engine::GameObject& o) {
         // A word other than a known one is reported at the rect as a whole. The RectTransform
         // must still be there, since Get fails the test when the component is missing.
         return Get<engine::RectTransform>(o).anchorMax.x == kRect.anchorMax.x;
     }},
    {"RectNumber", R"({"name": "e", "rect": 3})", "e.rect",
     [](engine::GameObject& o) {
         // A rect that is neither word nor object still leaves a RectTransform with its default
         // size.
         return Get<engine::RectTransform>(o).sizeDelta.y == kRect.sizeDelta.y;
     }},
    {"MatchAboveOne", R"({"name": "e", "canvas": {"matchWidthOrHeight": 2}})",
     "e.canvas.matchWidthOrHeight",
     [](engine::GameObject& o) {
         // A match of 2 is out of range and gives way to the default.
         return Get<engine::Canvas>(o).matchWidthOrHeight == kCanvas.matchWidthOrHeight;
     }},
    {"MatchModeUnknown", R"({"name": "e", "canvas": {"screenMatchMode": "Shrink"}})",
     "e.canvas.screenMatchMode",
     [](engine::GameObject& o) { return Get<engine::Canvas>(o).screenMatchMode == kCanvas.screenMatchMode; }},
    {"KeepClearNumber", R"({"name": "e", "rect": {"keepClearOfReservedStrip": 1}})",
     "e.rect.keepClearOfReservedStrip",
     [](engine::GameObject& o) { return !Get<engine::RectTransform>(o).keepClearOfReservedStrip; }},
    {"OverrideSortingNumber", R"({"name": "e", "canvas": {"overrideSorting": 1}})",
     "e.canvas.overrideSorting",
     [](engine::GameObject& o) { return Get<engine::Canvas>(o).overrideSorting == kCanvas.overrideSorting; }},
    {"InteractableWord", R"({"name": "e", "button": {"interactable": "no"}})",
     "e.button.interactable",
     [](engine::GameObject& o) { return Get<engine::Button>(o).interactable; }},
    {"ActiveNumber", R"({"name": "e", "active": 0})", "e.active",
     [](engine::GameObject& o) { return o.activeSelf(); }},
    {"UnknownMember", R"({"name": "e", "image": {"colour": [1, 0, 0]}})", "e.image",
     [](engine::GameObject& o) { return Get<engine::Image>(o).color == kImage.color; }},
    {"UnknownElementMember", R"({"name": "e", "label": {"text": "x"}})", "e",
     [](engine::GameObject& o) { return o.GetComponent<engine::Text>() == nullptr; }},
    {"ChildrenObject", R"({"name": "e", "children": {"name": "c"}})", "e.children",
     [](engine::GameObject& o) { return o.transform().childCount() == 0; }},
    {"ChildWithoutName", R"({"name": "e", "children": [{"text": {}}, {"name": "kept"}]})",
     "e/element",
     [](engine::GameObject& o) { return o.transform().childCount() == 1; }},
    {"ImageNotObject", R"({"name": "e", "image": [1, 1, 1]})", "e.image",
     [](engine::GameObject& o) { return Get<engine::Image>(o).color == kImage.color; }},
    {"CornerRadiusNegative", R"({"name": "e", "image": {"cornerRadius": -4}})", "e.image.cornerRadius",
     [](engine::GameObject& o) { return !Get<engine::Image>(o).cornerRadius; }},
    {"RotationBeyondATurn", R"({"name": "e", "image": {"rotationDegrees": 400}})", "e.image.rotationDegrees",
     [](engine::GameObject& o) { return Get<engine::Image>(o).rotationDegrees == 0; }},
    {"ShadowWord", R"({"name": "e", "image": {"shadow": "yes"}})", "e.image.shadow",
     [](engine::GameObject& o) { return !Get<engine::Image>(o).shadow; }},
    {"OutlineNumber", R"({"name": "e", "text": {"outline": 0}})", "e.text.outline",
     [](engine::GameObject& o) { return Get<engine::Text>(o).outline; }},
    // An unknown icon still makes an icon, drawn as the fallback dot, in the colour given.
    {"IconUnknownName", R"({"name": "e", "icon": {"name": "heart", "color": [1, 0, 0]}})", "e.icon.name",
     [](engine::GameObject& o) {
         // Both halves matter: the bad name gives no glyph, yet the colour beside it is still
         // read, its three numbers completed with an alpha of 1.
         const auto& icon = Get<engine::Icon>(o);
         return icon.glyph == engine::IconGlyph::None && icon.color == engine::Color{1, 0, 0, 1};
     }},
    {"IconUnknownShortName", R"({"name": "e", "icon": "Star"})", "e.icon.name",
     [](engine::GameObject& o) { return Get<engine::Icon>(o).glyph == engine::IconGlyph::None; }},
    {"IconNameless", R"({"name": "e", "icon": {"color": [1, 1, 1]}})", "e.icon.name",
     [](engine::GameObject& o) { return Get<engine::Icon>(o).glyph == engine::IconGlyph::None; }},
    {"IconNotObject", R"({"name": "e", "icon": 5})", "e.icon",
     [](engine::GameObject& o) { return Get<engine::Icon>(o).glyph == engine::IconGlyph::None; }},
};

// Adds the table row to the common fixture, so each row runs with its own world, log and builder.
class UiBuilderBadValue : public UiBuilderTest, public ::testing::WithParamInterface<BadValue> {};

// Runs one row. Whatever the fault, the element itself must still be built, with one error logged,
// one counted, and the rest left as the row's own check demands.
TEST_P(UiBuilderBadValue, IsReportedOnceAndTheDefaultKept) {
    engine::GameObject* object = ui.Build(json::parse(GetParam().element));
    ASSERT_NE(object, nullptr);
    // An ASSERT, because the lines below index the first log line and must not run on an empty
    // log.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, engine::LogLevel::Error);
    // The closing colon pins the end of the path. Where "e" is expected, "Content Test.json: e:"
    // matches, but a report at e.image would not.
    EXPECT_THAT(log.lines()[0].text, HasSubstr("Content Test.json: " + std::string(GetParam().where) + ":"));
    EXPECT_EQ(ui.errorCount(), 1);
    EXPECT_TRUE(GetParam().keptDefault(*object));
}

// Names each test after its row instead of its index, so a failure points to the row and adding
// rows does not rename the others.
INSTANTIATE_TEST_SUITE_P(Cases, UiBuilderBadValue, ::testing::ValuesIn(kBadValues),
                         [](const auto& info) { return std::string(info.param.name); });

// Covers the valid counterparts of the faulty rows above: both ways to write an icon, and look
// members whose given values are zero, false or negative and must be accepted as they are.
TEST_F(UiBuilderTest, IconsAreNamedInFullOrShortAndImagesTakeTheirLook) {
    engine::GameObject* root = ui.Build(json::parse(R"({"name": "panel",
        "image": {"cornerRadius": 0, "shadow": false, "rotationDegrees": -15},
        "children": [
          {"name": "lock", "icon": "lock"},
          {"name": "tick", "icon": "check"},
          {"name": "star", "icon": {"name": "star-outline", "color": [1, 0.8, 0.2, 0.5], "raycastTarget": true}},
          {"name": "label", "text": {"text": "x", "outline": false}}]})"));
    ASSERT_NE(root, nullptr);
    // The log may be empty even here, so the message checks that before it indexes the first line.
    EXPECT_EQ(ui.errorCount(), 0) << (log.lines().empty() ? "" : log.lines()[0].text);
    const auto& image = Get<engine::Image>(*root);
    EXPECT_EQ(image.cornerRadius, 0.0f);
    EXPECT_EQ(image.shadow, false);
    // Negative turns are allowed: -15 is kept as given, while the 400 in the table is refused.
    EXPECT_EQ(image.rotationDegrees, -15.0f);
    EXPECT_EQ(Get<engine::Icon>(*ui.Find("lock")).glyph, engine::IconGlyph::Lock);
    EXPECT_EQ(Get<engine::Icon>(*ui.Find("tick")).glyph, engine::IconGlyph::Check);
    EXPECT_FALSE(Get<engine::Icon>(*ui.Find("lock")).raycastTarget);  // icons let taps through
    const auto& star = Get<engine::Icon>(*ui.Find("star"));
    EXPECT_EQ(star.glyph, engine::IconGlyph::StarOutline);
    EXPECT_EQ(star.color, (engine::Color{1, 0.8f, 0.2f, 0.5f}));
    EXPECT_TRUE(star.raycastTarget);
    EXPECT_FALSE(Get<engine::Text>(*ui.Find("label")).outline);
    // Left out, the look is the house style's.
    engine::GameObject* plain = ui.Build(json::parse(R"({"name": "plain", "image": {}})"));
    // An empty image object is enough to create the component.
    EXPECT_FALSE(Get<engine::Image>(*plain).cornerRadius);
    EXPECT_FALSE(Get<engine::Image>(*plain).shadow);
    // Every glyph is reachable by its name.
    for (engine::IconGlyph glyph : engine::AllIconGlyphs())
        EXPECT_EQ(engine::IconGlyphNamed(engine::IconGlyphName(glyph)), glyph) << engine::IconGlyphName(glyph);
}

// A nameless element builds nothing at all and is reported once. Its children are skipped
// silently, so "orphan" adds no second line.
TEST_F(UiBuilderTest, AnElementWithoutANameIsLeftOutWithItsChildren) {
    // The ways to lack a name: no such member, an empty one, one that is not a string, and two
    // elements that are not objects at all.
    for (const char* element : {R"({"children": [{"name": "orphan"}]})", R"({"name": ""})",
                                R"({"name": 7})", R"("splashImage")", "null"}) {
        SCOPED_TRACE(element);
        // Each round expects exactly one line, so the previous round's must go first.
        log.Clear();
        EXPECT_EQ(ui.Build(json::parse(element)), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_THAT(log.lines()[0].text, HasSubstr("Content Test.json: element:"));
    }
    log.Clear();
    // Proves that the child of the first element was never registered. Find reports an unknown
    // name itself, which is the single line expected next.
    EXPECT_EQ(ui.Find("orphan"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_THAT(log.lines()[0].text, HasSubstr("orphan"));
}

// A repeated name is an error but not a reason to drop the element: both children are built, and
// only the lookup by name ignores the second.
TEST_F(UiBuilderTest, ASecondElementOfTheSameNameIsReportedAndFindKeepsTheFirst) {
    engine::GameObject* root = ui.Build(json::parse(
        R"({"name": "Canvas", "children": [{"name": "okBtn", "text": {"text": "first"}},
                                           {"name": "okBtn", "text": {"text": "second"}}]})"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform().childCount(), 2);
    ASSERT_EQ(log.lines().size(), 1u);
    // The report gives the path from the root, so it tells which element repeated the name.
    EXPECT_THAT(log.lines()[0].text, HasSubstr("Canvas/okBtn"));
    ASSERT_NE(ui.Find("okBtn"), nullptr);
    EXPECT_EQ(ui.Find("okBtn")->GetComponent<engine::Text>()->text, "first");
}

// Find must not hand out a pointer to an object that no longer exists; afterwards the name counts
// as unknown.
TEST_F(UiBuilderTest, FindForgetsAnObjectOnceItIsDestroyed) {
    engine::GameObject* panel = ui.Build(json::parse(R"({"name": "panel"})"));
    ASSERT_EQ(ui.Find("panel"), panel);
    world.Destroy(*panel);
    // A tick of no time lets the destruction take effect before the lookup.
    world.Tick(0);
    EXPECT_EQ(ui.Find("panel"), nullptr);
    // The one error is the failed Find: building the panel and finding it the first time added
    // none, so a failed lookup counts like a bad value.
    EXPECT_EQ(ui.errorCount(), 1);
}

// Every read passes a fallback of 5 and a range of 0 to 60. Only "delay", with 2.5, is a number
// inside it; the others return the fallback and log one line.
TEST_F(UiBuilderTest, ReadNumberChecksPresenceTypeAndRange) {
    const json doc = json::parse(R"({"delay": 2.5, "word": "five", "big": 1e9, "none": null})");
    struct Case {
        const char* key;
        // A 5 is always the fallback here. Even for "word" it does not come from reading "five".
        double expected;
        bool reported;
    };
    for (auto [key, expected, reported] :
         {Case{"delay", 2.5, false}, Case{"word", 5, true}, Case{"big", 5, true},
          Case{"none", 5, true}, Case{"missing", 5, true}}) {
        log.Clear();
        // "big" holds 1e9, which is above 60: it gives the fallback 5 and is not clamped to 60.
        EXPECT_EQ(ui.ReadNumber(doc, "timing", key, 5, 0, 60), expected) << key;
        ASSERT_EQ(log.lines().size(), reported ? 1u : 0u) << key;
        if (reported) {
            EXPECT_THAT(log.lines()[0].text, HasSubstr(std::string("timing.") + key));
        }
    }
    log.Clear();
    // An array has no member "delay" to look up, so the fallback of 3 comes back with one report
    // and nothing is thrown.
    EXPECT_EQ(ui.ReadNumber(json::array(), "", "delay", 3, 0, 60), 3);
    EXPECT_EQ(log.lines().size(), 1u);
}

// Needs neither world nor builder, so it stands outside the fixture and brings its own log
// capture.
TEST(LoadContent, ReadsJsonAndReportsAFileThatIsMissingOrNotJson) {
    const hrtest::TempDir dir("hr-content");
    const std::filesystem::path good = dir / "good.json";
    const std::filesystem::path bad = dir / "bad.json";
    hrtest::WriteFile(good, R"({"a": [1, 2]})");
    // Cut short: the closing bracket and brace are missing.
    hrtest::WriteFile(bad, R"({"a": [1, 2)");

    engine::ScopedLogCapture log;
    const auto loaded = LoadContent(good);
    // Must stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)["a"][1], 2);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(LoadContent(bad));
    EXPECT_FALSE(LoadContent(dir / "absent.json"));
    // The good file logged nothing, so the two lines come from the two failures in the order of
    // the calls: the broken file first, then the absent one.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_THAT(log.lines()[0].text, HasSubstr("bad.json: not valid JSON"));
    EXPECT_THAT(log.lines()[1].text, HasSubstr("absent.json: cannot be read"));
}

}  // namespace
}  // namespace game
