/*
 * Routes one pointer's press, drag and release to the UI. Press picks a joystick, a hold button or
 * neither and keeps the choice in handles; Drag and Release act on that choice, wherever the
 * pointer has moved since.
 */
#include "apps/herorescue/PointerInput.h"

namespace app {
namespace {

// The hit may be a child of the control, so the search climbs from it; a disabled component is
// passed over and the climb goes on. A null hit gives null.
template <class T>
T* InSelfOrParents(engine::GameObject* hit) {
    for (engine::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
        if (T* c = t->gameObject().GetComponent<T>(); c && c->isActiveAndEnabled()) return c;
    return nullptr;
}

}  // namespace

engine::Vec2 WindowToScreen(float x, float y, int windowHeight) {
    // With a height of 600, the top-left pixel (0, 0) becomes (0.5, 599.5).
    return {x + 0.5f, static_cast<float>(windowHeight) - (y + 0.5f)};
}

void PointerInput::Press(engine::World& world, engine::Vec2 screenPoint) {
    auto* ui = world.GetSystem<engine::UISystem>();
    if (!ui) return;
    engine::GameObject* hit = ui->Raycast(screenPoint);
    down_ = true;
    stick_ = {};
    hold_ = {};
    pressed_ = engine::HandleOf(hit);
    if (auto* stick = InSelfOrParents<platform::locomotion::VirtualJoystick>(hit); stick && stick->OnPointerDown(screenPoint)) {
        stick_ = engine::HandleOf(stick);
        return;
    }
    if (auto* hold = InSelfOrParents<platform::locomotion::VirtualButton>(hit)) {
        hold->Press();
        hold_ = engine::HandleOf(hold);
    }
}

void PointerInput::Drag(engine::Vec2 screenPoint) {
    if (auto* stick = stick_.Get()) stick->OnDrag(screenPoint);
}

engine::TapResult PointerInput::Release(engine::World& world, engine::Vec2 screenPoint) {
    engine::TapResult result;
    if (!down_) return result;
    down_ = false;
    if (auto* stick = stick_.Get()) {
        stick->OnPointerUp();
        stick_ = {};
        return result;
    }
    if (auto* hold = hold_.Get()) {
        hold->Release();
        hold_ = {};
        return result;
    }
    auto* ui = world.GetSystem<engine::UISystem>();
    engine::GameObject* pressed = pressed_.Get();
    pressed_ = {};
    // A press that hit nothing, or was released over another element, taps nothing.
    if (!ui || !pressed || ui->Raycast(screenPoint) != pressed) return result;
    return ui->Tap(screenPoint);
}

}  // namespace app
