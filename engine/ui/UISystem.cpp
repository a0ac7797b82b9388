/*
 * Flattens the canvases of a world into one back-to-front draw list and answers taps from that
 * same list read backwards, so what is hit matches what is drawn on top. Each root canvas and each
 * overriding nested canvas becomes a layer; layers are sorted by order and then joined. Raycast
 * rebuilds the list on every call, so it sees the current hierarchy, and Tap builds on Raycast.
 * Immediate-mode labels live in a separate list that takes no part in hit testing.
 */
#include <algorithm>
#include <cassert>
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

// Appends the graphics of `object`'s subtree; nested canvases that override the sorting are
// left for later, in `nested`, in hierarchy order.
void Collect(const GameObject& object, const detail::LayoutFrame& frame, const Canvas& canvas, bool layerTop,
             std::vector<UIDrawItem>& out, std::vector<Layer>& nested) {
    // Returning here drops the whole subtree, not just this object's graphics.
    if (!object.activeInHierarchy() || object.destroyPending()) return;
    // `layerTop` marks the object a layer starts from. Without it, an overriding canvas would put
    // itself back into `nested` and CollectLayer would recurse forever.
    if (!layerTop && OverridesSorting(object)) {
        nested.push_back({object.GetComponent<Canvas>(), frame});
        return;
    }
    // An object's own graphics are appended before its children are visited, which puts a parent
    // behind them.
    for (const Graphic* graphic : object.GetComponents<Graphic>()) {
        if (!graphic->enabled()) continue;
        UIDrawItem item;
        item.graphic = graphic;
        item.text = dynamic_cast<const Text*>(graphic);
        item.image = dynamic_cast<const Image*>(graphic);
        item.canvas = &canvas;
        item.rect = detail::ScreenRectOf(frame);
        item.scale = frame.scale;
        if (item.image) item.fillAmount = std::clamp(item.image->fillAmount, 0.0f, 1.0f);
        out.push_back(item);
    }
    for (const Transform* child : object.transform().children()) {
        const GameObject& c = child->gameObject();
        Collect(c, detail::ChildFrame(frame, c), canvas, false, out, nested);
    }
}

struct CollectedLayer {
    int order;
    std::vector<UIDrawItem> items;
};

// Collects `layer` and then, in hierarchy order, the layers nested in it.
void CollectLayer(const Layer& layer, std::vector<CollectedLayer>& out) {
    std::vector<Layer> nested;
    CollectedLayer collected{layer.canvas->sortingOrder, {}};
    Collect(layer.canvas->gameObject(), layer.frame, *layer.canvas, true, collected.items, nested);
    out.push_back(std::move(collected));
    for (const Layer& n : nested) CollectLayer(n, out);
}

}  // namespace

UISystem& UISystem::Of(World& world) {
    UISystem* ui = world.GetSystem<UISystem>();
    assert(ui && "this world has no UISystem: the host adds one with world.AddSystem<engine::UISystem>(world)");
    return *ui;
}

std::vector<UIDrawItem> UISystem::CollectDrawList() const {
    std::vector<CollectedLayer> layers;
    // Only outermost canvases start a layer here. Nested ones are reached through their outer
    // canvas, and starting them here too would draw them twice.
    for (const Canvas* c : world_->FindObjectsOfType<Canvas>())
        if (c->enabled() && detail::OuterCanvas(c->gameObject()) == c) CollectLayer({c, detail::CanvasFrame(*c, screen_)}, layers);
    std::stable_sort(layers.begin(), layers.end(), [](const CollectedLayer& a, const CollectedLayer& b) { return a.order < b.order; });
    std::vector<UIDrawItem> out;
    for (const CollectedLayer& layer : layers) out.insert(out.end(), layer.items.begin(), layer.items.end());
    return out;
}

// The first match from the back is the topmost. Graphics that are not raycast targets are passed
// over, so a tap goes through them to whatever lies behind.
GameObject* UISystem::Raycast(Vec2 screenPoint) const {
    auto items = CollectDrawList();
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

}  // namespace engine
