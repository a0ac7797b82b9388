#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/ui/UI.h"
#include "engine/ui/detail/Layout.h"

namespace engine {
namespace {

// A canvas drawn at its own order: a root canvas, or a nested one that overrides the sorting
// (laid out from `frame`, the frame of its object inside the outer canvas).
struct Layer {
    const Canvas* canvas;
    detail::LayoutFrame frame;
};

// A disabled canvas does not count as overriding, so its subtree is drawn in place with the outer
// canvas.
bool OverridesSorting(const GameObject& object) {
    const Canvas* c = object.GetComponent<Canvas>();
    return c && c->enabled() && c->overrideSorting;
}

// What one collection of the draw list shares.
struct CollectContext {
    Screen screen;
    // The draw list: every graphic, with its looks resolved and the pressed look of held
    // buttons; otherwise only the raycast targets where they are laid out, for hits.
    bool asDrawn;
};

// The look of a held button's subtree: rectangles shrunk about `centre`, colours shaded.
struct PressedLook {
    bool on = false;
    Vec2 centre{};
};

Rect Shrunk(Rect r, Vec2 centre, float s) {
    return {centre.x + (r.x - centre.x) * s, centre.y + (r.y - centre.y) * s, r.width * s, r.height * s};
}

bool HeldLook(const GameObject& object) {
    for (const Button* b : object.GetComponents<Button>())
        if (b->held && b->IsInteractable()) return true;
    return false;
}

float Luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }

// Resolves an image's corner radius (pixels) and shadow: the content's, or the house style's.
void ResolveImageStyle(UIDrawItem& item, Rect parentRect, Screen screen) {
    const Image& image = *item.image;
    const Rect r = item.rect;
    // A backdrop covers the screen; a strip runs from edge to edge across it. Neither is rounded.
    const bool wide = r.x <= 0.5f && r.x + r.width >= static_cast<float>(screen.width) - 0.5f;
    const bool tall = r.y <= 0.5f && r.y + r.height >= static_cast<float>(screen.height) - 0.5f;
    const bool backdrop = wide && tall;
    const float half = std::max(0.0f, std::min(r.width, r.height) * 0.5f);
    float radius = 0;
    if (image.cornerRadius) radius = *image.cornerRadius * std::min(std::fabs(item.scale.x), std::fabs(item.scale.y));
    const float housePixels = kPanelCornerPixels * static_cast<float>(screen.height) / static_cast<float>(Screen::kDefaultHeight);
    // Thin marks (a road on the map, a rule) keep their square ends and cast no shadow.
    const bool thin = std::min(r.width, r.height) < 2 * housePixels;
    if (!image.cornerRadius && !wide && !tall && !thin) radius = housePixels;
    item.cornerRadius = std::clamp(radius, 0.0f, half);
    const bool fillsParent = std::fabs(r.x - parentRect.x) < 0.5f && std::fabs(r.y - parentRect.y) < 0.5f &&
                             std::fabs(r.width - parentRect.width) < 0.5f && std::fabs(r.height - parentRect.height) < 0.5f;
    // A picture may have clear parts a box-shaped shadow would show through: none unless asked.
    item.shadow = image.shadow.value_or(!image.sprite && image.color.a >= 0.85f && !backdrop && !fillsParent && !thin);
    // Triangles, discs and turned rectangles keep their own outline: no rounding, no shadow box.
    if (!image.sprite && (image.shape != ImageShape::Rectangle || image.rotationDegrees != 0)) {
        item.cornerRadius = 0;
        item.shadow = false;
    }
}

// Appends the graphics of `object`'s subtree; nested canvases that override the sorting are
// left for later, in `nested`, in hierarchy order. `parentRect` is the parent's laid-out
// screen rectangle.
void Collect(const GameObject& object, const detail::LayoutFrame& frame, Rect parentRect, PressedLook press,
             const CollectContext& context, const Canvas& canvas, bool layerTop, std::vector<UIDrawItem>& out,
             std::vector<Layer>& nested) {
    if (!object.activeInHierarchy() || object.destroyPending()) return;
    if (!layerTop && OverridesSorting(object)) {
        nested.push_back({object.GetComponent<Canvas>(), frame});
        return;
    }
    const Rect laidOut = detail::ScreenRectOf(frame);
    if (context.asDrawn && !press.on && HeldLook(object)) press = {true, laidOut.center()};
    for (const Graphic* graphic : object.GetComponents<Graphic>()) {
        if (!graphic->enabled()) continue;
        if (!context.asDrawn) {
            // For hits: where the raycast targets lie; nothing of how they look.
            if (graphic->raycastTarget) out.push_back({.graphic = graphic, .canvas = &canvas, .rect = laidOut, .scale = frame.scale});
            continue;
        }
        UIDrawItem item;
        item.graphic = graphic;
        item.text = dynamic_cast<const Text*>(graphic);
        item.image = dynamic_cast<const Image*>(graphic);
        item.icon = dynamic_cast<const Icon*>(graphic);
        item.canvas = &canvas;
        item.rect = laidOut;
        item.scale = frame.scale;
        if (item.image) {
            item.fillAmount = std::clamp(item.image->fillAmount, 0.0f, 1.0f);
            ResolveImageStyle(item, parentRect, context.screen);
        }
        if (item.text) item.outline = item.text->outline && Luminance(item.text->color) > 0.6f;
        if (press.on) {
            item.rect = Shrunk(item.rect, press.centre, Button::kPressedScale);
            item.scale = item.scale * Button::kPressedScale;
            item.cornerRadius *= Button::kPressedScale;
            item.shade = Button::kPressedShade;
        }
        out.push_back(item);
    }
    for (const Transform* child : object.transform().children()) {
        const GameObject& c = child->gameObject();
        Collect(c, detail::ChildFrame(frame, c), laidOut, press, context, canvas, false, out, nested);
    }
}

struct CollectedLayer {
    int order;
    std::vector<UIDrawItem> items;
};

// Collects `layer` and then, in hierarchy order, the layers nested in it.
void CollectLayer(const Layer& layer, const CollectContext& context, std::vector<CollectedLayer>& out) {
    std::vector<Layer> nested;
    CollectedLayer collected{layer.canvas->sortingOrder, {}};
    const Rect screenRect{0, 0, static_cast<float>(context.screen.width), static_cast<float>(context.screen.height)};
    Collect(layer.canvas->gameObject(), layer.frame, screenRect, {}, context, *layer.canvas, true, collected.items, nested);
    out.push_back(std::move(collected));
    for (const Layer& n : nested) CollectLayer(n, context, out);
}

}  // namespace

UISystem& UISystem::Of(World& world) {
    UISystem* ui = world.GetSystem<UISystem>();
    assert(ui && "this world has no UISystem: the host adds one with world.AddSystem<engine::UISystem>(world)");
    return *ui;
}

std::vector<UIDrawItem> UISystem::CollectDrawList() const { return Collect(true); }

std::vector<UIDrawItem> UISystem::Collect(bool asDrawn) const {
    const CollectContext context{screen_, asDrawn};
    std::vector<CollectedLayer> layers;
    for (const Canvas* c : world_->FindObjectsOfType<Canvas>())
        if (c->enabled() && detail::OuterCanvas(c->gameObject()) == c)
            CollectLayer({c, detail::CanvasFrame(*c, screen_, reservedStrip_)}, context, layers);
    std::stable_sort(layers.begin(), layers.end(), [](const CollectedLayer& a, const CollectedLayer& b) { return a.order < b.order; });
    std::vector<UIDrawItem> out;
    for (const CollectedLayer& layer : layers) out.insert(out.end(), layer.items.begin(), layer.items.end());
    return out;
}

GameObject* UISystem::Raycast(Vec2 screenPoint) const {
    auto items = Collect(false);  // a held button's shrunk look must not move what a tap meets
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->graphic->raycastTarget && it->rect.Contains(screenPoint)) return &it->graphic->gameObject();
    return nullptr;
}

TapResult UISystem::Tap(Vec2 screenPoint) {
    TapResult result;
    GameObject* hit = Raycast(screenPoint);
    result.hit = HandleOf(hit);
    // Stops at the first object with an active and enabled Button without testing `interactable`,
    // so a non-interactable button ends the search and no ancestor's button is tried.
    for (Transform* t = hit ? &hit->transform() : nullptr; t && !result.button; t = t->parent())
        for (Button* b : t->gameObject().GetComponents<Button>())
            if (b->isActiveAndEnabled()) {
                result.button = HandleOf(b);
                break;
            }
    // Both handles are stored before the click, since listeners may destroy the objects. `clicked`
    // is true even when the button has no listeners.
    if (Button* b = result.button.Get()) result.clicked = b->Click();
    return result;
}

void UISystem::DrawLabel(Rect guiRect, std::string text, GUIStyle style) {
    labels_.push_back({guiRect, std::move(text), style});
}

// The fallback lets layout queries work in a world without a UI system, measured against 1280x720.
Screen ScreenOf(const World& world) {
    if (const auto* ui = world.GetSystem<UISystem>()) return ui->screen();
    return {};
}

ReservedStrip ReservedStripOf(const World& world) {
    if (const auto* ui = world.GetSystem<UISystem>()) return ui->reservedStrip();
    return {};
}

}  // namespace engine
