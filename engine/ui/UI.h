// The UI model: canvases, rect transforms, labels, images and buttons, their layout on the
// screen, the order they are drawn in, and hit testing of taps. It knows nothing of windows or
// GPUs: the windowed renderer reads CollectDrawList() and draws it; the headless scenario
// runner taps through Tap() and reads labels.
//
// Coordinates:
//   screen space   pixels, origin at the bottom-left corner of the screen, x right, y up.
//                  Rectangles of elements, draw items and the points given to Raycast/Tap
//                  are in screen space.
//   canvas units   what anchoredPosition and sizeDelta are measured in: pixels of the
//                  canvas's reference resolution; the canvas scale factor turns them into
//                  screen pixels.
//   GUI space      immediate-mode labels only (DrawLabel): pixels, origin at the top-left
//                  corner of the screen, y down, as immediate-mode GUIs measure.
//
// Layout follows the Transform hierarchy. An element's scale is its Transform's localScale
// (x and y; z is ignored); its localPosition and localRotation play no part in UI layout. An
// object without a RectTransform under a canvas takes its parent's rectangle unchanged, so
// plain objects can group elements. The outermost object carrying a Canvas defines the
// screen; a Canvas nested inside another is laid out as part of the outer one, its own scale
// settings ignored, and drawn in place unless it overrides the sorting (Canvas below).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace engine {

// ---------------------------------------------------------------- values

// An axis-aligned rectangle: (x, y) is its minimum corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    static constexpr Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // True for points on the minimum edges and inside; the maximum edges belong to the
    // neighbour, so two rectangles that touch never both contain a point.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    constexpr bool operator==(const Rect&) const = default;
};

// Red, green, blue and alpha, each 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const Color&) const = default;
};

// The size of the screen (window or virtual display) in pixels, as the front end reports it.
struct Screen {
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    constexpr bool operator==(const Screen&) const = default;
};

// A strip along the top or bottom edge of the screen that something drawn over the game keeps
// for itself (a banner ad): elements that keep clear of it (RectTransform) are laid out beside
// it. Its height is in screen pixels, across the whole width.
struct ReservedStrip {
    enum class Edge { None, Top, Bottom };
    Edge edge = Edge::None;
    float height = 0;

    // The strip on `screen` in screen space; empty (zero height) for None or a height of 0 or less.
    Rect On(Screen screen) const;
    constexpr bool operator==(const ReservedStrip&) const = default;
};

// ---------------------------------------------------------------- layout

// The root of a UI tree: its object's rectangle is the whole screen, and everything below it
// is laid out in canvas units and scaled to the screen.
class Canvas : public Component {
public:
    enum class ScaleMode {
        ConstantPixelSize,    // one canvas unit is `scaleFactor` pixels
        ScaleWithScreenSize,  // canvas units follow the screen's size against referenceResolution
    };
    // How ScaleWithScreenSize weighs the screen's width against its height.
    enum class ScreenMatchMode {
        MatchWidthOrHeight,  // by matchWidthOrHeight (below)
        Expand,              // the smaller of the two scales: the whole reference area is on the
                             // screen whatever its shape, the canvas growing along the longer side
    };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    // The screen size the layout was designed for.
    Vec2 referenceResolution{static_cast<float>(Screen::kDefaultWidth), static_cast<float>(Screen::kDefaultHeight)};
    // 0 scales with the screen's width, 1 with its height, between blends the two
    // (logarithmically, so a screen twice as wide and half as high at 0.5 keeps scale 1).
    float matchWidthOrHeight = 0;
    // Pixels per canvas unit in ConstantPixelSize mode.
    float scaleFactor = 1;
    // Canvases draw in ascending order: a higher order is drawn later, on top, and hit first.
    // Equal orders keep creation order, a nested canvas right after the one it is in.
    int sortingOrder = 0;
    // For a canvas nested inside another: when set (and the canvas enabled), its subtree is
    // taken out of the outer canvas's drawing and drawn, and hit, at this canvas's own
    // sortingOrder among all canvases, still laid out in the outer one. A popup inside a
    // screen's canvas uses it to cover another canvas drawn over that screen.
    bool overrideSorting = false;

    // Pixels per canvas unit on `screen`. A screen or reference side below 1 counts as 1.
    float ComputeScaleFactor(Screen screen) const;
};

// Where an element sits inside its parent's rectangle. Anchors and pivot are fractions of the
// parent's and of its own rectangle, (0, 0) the bottom-left corner.
class RectTransform : public Component {
public:
    // Corners of the parent's rectangle the element's corners follow; equal anchors keep a
    // fixed size, spread anchors stretch with the parent.
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    // The point the element is placed by and scaled about.
    Vec2 pivot{0.5f, 0.5f};
    // Offset of the pivot from the anchors' reference point, in canvas units.
    Vec2 anchoredPosition{};
    // Size beyond the span of the anchors, in canvas units (the size itself when the anchors
    // meet; negative to inset a stretched element).
    Vec2 sizeDelta{100, 100};
    // Laid out in its parent's rectangle less the rows the reserved strip (UISystem) covers, so
    // it and everything under it keep off the strip; the parent itself is unchanged. A screen's
    // content panel sets it and its backdrop, drawn by the parent, still covers the screen.
    bool keepClearOfReservedStrip = false;

    // The rectangle in its own space, relative to the pivot, in canvas units, before scale.
    Rect rect() const;
    // The rectangle on the screen in pixels (see the top of this header). An element outside
    // any canvas is laid out against the screen at scale 1.
    Rect GetScreenRect() const;
};

// The screen rectangle of any object: its RectTransform's, its canvas's (the whole screen), or
// for an object without a RectTransform its parent's.
Rect GetScreenRect(const GameObject& object);
// The centre of the element's screen rectangle, where a player's finger taps it.
Vec2 ScreenCenter(const RectTransform& element);
Vec2 ScreenCenter(const GameObject& object);

// ---------------------------------------------------------------- graphics

// Something drawn in an element's rectangle. Active and enabled graphics are drawn; those that
// are also raycast targets catch taps, whatever their colour's alpha.
class Graphic : public Component {
public:
    Color color{};
    bool raycastTarget = true;
};

enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// A label.
class Text : public Graphic {
public:
    Text() { color = {50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1}; }

    std::string text;
    // In canvas units; the draw item's `scale` turns it into pixels.
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Light text is drawn with a dark outline and drop shadow so it reads over any picture;
    // false draws it plain. Dark text is always plain.
    bool outline = true;
};

// A picture for an Image, kept free of the media layer: `source` holds the picture the
// renderer draws, by convention a `const engine::Sprite` from engine/media (the renderer casts
// it back with std::static_pointer_cast), or nothing; width and height are its size in pixels.
// An Image with no source is drawn as a rectangle of its colour.
struct UISprite {
    std::shared_ptr<const void> source;
    int width = 0;
    int height = 0;
    explicit operator bool() const { return source != nullptr; }
};

// What an Image without a sprite is drawn as, inside its rectangle.
enum class ImageShape {
    Rectangle,  // the whole rectangle
    Triangle,   // pointing up: apex at the top edge's middle, base along the bottom edge
    Disc,       // the ellipse inscribed in the rectangle
};

// A picture (or a plain shape) tinted by its colour.
class Image : public Graphic {
public:
    UISprite sprite;
    // Fraction of the picture shown, 0..1, filled from the left; the draw item carries it
    // clamped.
    float fillAmount = 1;
    // The shape drawn when there is no sprite.
    ImageShape shape = ImageShape::Rectangle;
    // Turn of the drawing about the rectangle's centre, degrees counter-clockwise on the screen.
    // Layout and hit testing keep to the unturned rectangle.
    float rotationDegrees = 0;
    // Corner radius in canvas units. Unset: the house style, kPanelCornerPixels on a
    // 1280 x 720 screen (in proportion on others), except for an image running across the
    // whole width or height of the screen (a backdrop or a strip), which stays square. Either
    // way at most half the shorter side.
    std::optional<float> cornerRadius;
    // A soft drop shadow under the image. Unset: shadowed when it has no sprite, is nearly
    // opaque (alpha at least 0.85) and neither covers the whole screen nor fills its parent's
    // rectangle. A shape other than an unturned rectangle (without a sprite) is neither rounded
    // nor shadowed.
    std::optional<bool> shadow;
};

// The rounding of panels and buttons in the house style, in pixels at 1280 x 720.
inline constexpr float kPanelCornerPixels = 16;

// A symbol of the game's icon set, drawn to fit its element's rectangle in its colour.
enum class IconGlyph {
    None,  // nothing was named (or a bad name): drawn as a small dot so the gap shows
    Star, StarOutline, Lock, Coin, Cog, Volume, VolumeOff, Music, Pause, Play, Home, Retry, Arrow,
    Check, Gift,
};

// The glyph content names: "star", "star-outline", "lock", "coin", "cog", "volume",
// "volume-off", "music", "pause", "play", "home", "retry", "arrow", "check", "gift". Nothing
// for another name.
std::optional<IconGlyph> IconGlyphNamed(std::string_view name);
// The content name of a glyph ("" for None).
std::string_view IconGlyphName(IconGlyph glyph);
// Every glyph content may name, in declaration order.
const std::vector<IconGlyph>& AllIconGlyphs();

// An icon in an element's rectangle; not a raycast target unless content makes it one.
class Icon : public Graphic {
public:
    Icon() { raycastTarget = false; }
    IconGlyph glyph = IconGlyph::None;
};

// ---------------------------------------------------------------- buttons

// A list of listeners called in the order added.
class UIEvent {
public:
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    int listenerCount() const { return static_cast<int>(listeners_.size()); }
    // Calls every listener present when the call began; listeners may add or remove others.
    void Invoke();

private:
    std::vector<std::function<void()>> listeners_;
};

// Clickable: a tap on its graphic, or on any graphic below it in the hierarchy, clicks it.
class Button : public Component {
public:
    UIEvent onClick;
    bool interactable = true;

    // A pointer is down on the button (PointerRouter sets it from press to release). While
    // held and interactable the button and everything below it are drawn at kPressedScale
    // about its centre and darkened by kPressedShade; layout, hit tests and clicks ignore it.
    bool held = false;
    static constexpr float kPressedScale = 0.95f;
    static constexpr float kPressedShade = 0.8f;

    // Interactable, enabled and active in the hierarchy.
    bool IsInteractable() const { return interactable && isActiveAndEnabled(); }
    // Clicks as a player's tap does: runs the listeners at once when IsInteractable(). Returns
    // whether they ran.
    bool Click();
};

// The object's label, or that of its nearest descendant (fewest levels down, then sibling
// order). Inactive objects are searched only when `includeInactive`.
Text* FindNearestText(GameObject& object, bool includeInactive = false);

// ---------------------------------------------------------------- the system

// One graphic to draw. Pointers are valid until the world next frees objects.
struct UIDrawItem {
    const Graphic* graphic = nullptr;
    const Text* text = nullptr;    // set when the graphic is a Text
    const Image* image = nullptr;  // set when the graphic is an Image
    const Icon* icon = nullptr;    // set when the graphic is an Icon
    const Canvas* canvas = nullptr;  // drawn at its order: the outermost or an overriding one
    Rect rect;                     // screen pixels
    Vec2 scale{1, 1};              // pixels per canvas unit along x and y, scales included
    float fillAmount = 1;          // an Image's, clamped to 0..1; 1 for others
    float cornerRadius = 0;        // an Image's corner radius in pixels, resolved (see Image)
    bool shadow = false;           // an Image's drop shadow, resolved (see Image)
    bool outline = false;          // a Text drawn with a dark outline (light text that asks)
    float shade = 1;               // multiplies the colour's r, g, b: below 1 under a held button
};

// What a tap met. Handles, since a listener may destroy what it tapped.
struct TapResult {
    Handle<GameObject> hit;   // the topmost raycast target under the point, if any
    Handle<Button> button;    // the nearest active and enabled Button at or above `hit`, if any
    bool clicked = false;     // that button was interactable and its listeners ran
};

// How an immediate-mode label is drawn: where its text sits in the rectangle, the font size in
// pixels (0: the front end's default size) and the text colour.
struct GUIStyle {
    TextAnchor alignment = TextAnchor::UpperLeft;
    int fontSize = 0;
    Color textColor{};
    constexpr bool operator==(const GUIStyle&) const = default;
};

// An immediate-mode label drawn this frame; its rect is in GUI space (top-left origin).
struct GUILabel {
    Rect rect;
    std::string text;
    GUIStyle style;
};

// The UI of a world: the screen size, drawing order, hit testing and the immediate-mode
// labels of the current frame.
class UISystem : public WorldSystem {
public:
    explicit UISystem(World& world) : world_(&world) {}

    // The world's UI system, which the host adds with World::AddSystem<UISystem>(world)
    // before the first frame (asserts that it did: nothing is added behind its back).
    static UISystem& Of(World& world);

    Screen screen() const { return screen_; }
    // Set by the front end when the window opens or is resized.
    void SetScreen(Screen screen) { screen_ = screen; }
    // The strip kept for what is drawn over the game (the ad layer reports its banner's);
    // elements that keep clear of it follow it as soon as it changes.
    ReservedStrip reservedStrip() const { return reservedStrip_; }
    void SetReservedStrip(ReservedStrip strip) { reservedStrip_ = strip; }

    // Every graphic to draw, back to front (rectangles as drawn: pressed buttons shrunk): canvases by sortingOrder (nested canvases that
    // override the sorting among them), then depth first through each canvas's hierarchy (a
    // parent before its children, later siblings on top), an object's graphics in the order
    // they were added. Inactive objects, disabled graphics and canvases, and objects queued for
    // destruction are left out.
    std::vector<UIDrawItem> CollectDrawList() const;
    // The object of the topmost drawn raycast target whose screen rectangle contains
    // `screenPoint`, or null.
    GameObject* Raycast(Vec2 screenPoint) const;
    // Taps as a player does: finds the topmost raycast target, walks up from it to the nearest
    // active and enabled Button and clicks it (see Button::Click). A non-interactable button
    // still takes the tap: nothing behind or above it is clicked.
    TapResult Tap(Vec2 screenPoint);

    // Adds a label to this frame's immediate-mode list; called from OnGUI.
    void DrawLabel(Rect guiRect, std::string text, GUIStyle style = {});
    // The labels drawn this frame; emptied when the next frame begins.
    const std::vector<GUILabel>& labels() const { return labels_; }

    void OnFrameBegin(World&) override { labels_.clear(); }

    // Told of every click that runs a button's listeners (a tap, a key bound to the button, a
    // call of Button::Click): `before` with the button before its listeners run, `after` once
    // they have. Either may be empty.
    struct ClickObserver {
        std::function<void(Button&)> before;
        std::function<void()> after;
    };
    void SetClickObserver(ClickObserver observer) { clickObserver_ = std::move(observer); }
    const ClickObserver& clickObserver() const { return clickObserver_; }

private:
    // `asDrawn`: every graphic with its rectangle as drawn (held buttons shrunk); otherwise the
    // raycast targets alone, their rectangles as laid out, for hits (the looks left unresolved).
    std::vector<UIDrawItem> Collect(bool asDrawn) const;

    World* world_;
    Screen screen_;
    ReservedStrip reservedStrip_;
    std::vector<GUILabel> labels_;
    ClickObserver clickObserver_;
};

// The screen of the world's UI system, or the default screen when it has none.
Screen ScreenOf(const World& world);
// The reserved strip of the world's UI system, or none when it has none.
ReservedStrip ReservedStripOf(const World& world);

}  // namespace engine
