#include <algorithm>
#include <cassert>

#include "engine/ui/UI.h"
#include "engine/ui/detail/Layout.h"

namespace engine {
namespace {

void Collect(const GameObject& object, const detail::LayoutFrame& frame, const Canvas& canvas, std::vector<UIDrawItem>& out) {
    if (!object.activeInHierarchy() || object.destroyPending()) return;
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
        Collect(c, detail::ChildFrame(frame, c), canvas, out);
    }
}

}  // namespace

UISystem& UISystem::Of(World& world) {
    UISystem* ui = world.GetSystem<UISystem>();
    assert(ui && "this world has no UISystem: the host adds one with world.AddSystem<engine::UISystem>(world)");
    return *ui;
}

std::vector<UIDrawItem> UISystem::CollectDrawList() const {
    std::vector<const Canvas*> roots;
    for (const Canvas* c : world_->FindObjectsOfType<Canvas>())
        if (c->enabled() && detail::OuterCanvas(c->gameObject()) == c) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<UIDrawItem> out;
    for (const Canvas* c : roots) Collect(c->gameObject(), detail::CanvasFrame(*c, screen_), *c, out);
    return out;
}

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
    for (Transform* t = hit ? &hit->transform() : nullptr; t && !result.button; t = t->parent())
        for (Button* b : t->gameObject().GetComponents<Button>())
            if (b->isActiveAndEnabled()) {
                result.button = HandleOf(b);
                break;
            }
    if (Button* b = result.button.Get()) result.clicked = b->Click();
    return result;
}

void UISystem::DrawLabel(Rect guiRect, std::string text, GUIStyle style) {
    labels_.push_back({guiRect, std::move(text), style});
}

Screen ScreenOf(const World& world) {
    if (const auto* ui = world.GetSystem<UISystem>()) return ui->screen();
    return {};
}

}  // namespace engine
