/*
 * Turns SDL window, mouse and finger events into presses, drags and releases keyed by pointer id.
 * HandleEvent converts each position to screen space and passes it to PressAt, DragTo or
 * ReleaseAt. PressAt records in down_ either a handler's grab or the button met, and that record
 * decides what later drags and the release do.
 */
#include "engine/input/PointerRouter.h"

namespace engine {

void PointerRouter::SetWindowSize(int width, int height) {
    windowWidth_ = width;
    windowHeight_ = height;
}

Vec2 PointerRouter::WindowToScreen(Vec2 p) const {
    const Screen screen = UISystem::Of(*world_).screen();
    const float w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
    const float sx = windowWidth_ > 0 ? w / static_cast<float>(windowWidth_) : 1.0f;
    const float sy = windowHeight_ > 0 ? h / static_cast<float>(windowHeight_) : 1.0f;
    // Scaled first, then flipped: with an 800 x 600 window and a 1600 x 1200 screen, (100, 50)
    // becomes (200, 1200 - 100) = (200, 1100).
    return {p.x * sx, h - p.y * sy};
}

Vec2 PointerRouter::TouchToScreen(float x, float y) const {
    const Screen screen = UISystem::Of(*world_).screen();
    return {x * static_cast<float>(screen.width), (1.0f - y) * static_cast<float>(screen.height)};
}

bool PointerRouter::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
            SetWindowSize(e.window.data1, e.window.data2);
            return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            ReleaseAll();
            return true;
        }
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // A touch also arrives as finger events, so its made-up mouse event would press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        const Vec2 p = WindowToScreen({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        if (e.type == SDL_MOUSEBUTTONDOWN) PressAt(kMousePointer, p);
        else ReleaseAt(kMousePointer, p);
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !down_.count(kMousePointer)) return false;
        DragTo(kMousePointer, WindowToScreen({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
        return true;
    case SDL_FINGERDOWN:
        PressAt(e.tfinger.fingerId, TouchToScreen(e.tfinger.x, e.tfinger.y));
        return true;
    case SDL_FINGERMOTION:
        DragTo(e.tfinger.fingerId, TouchToScreen(e.tfinger.x, e.tfinger.y));
        return true;
    case SDL_FINGERUP:
        ReleaseAt(e.tfinger.fingerId, TouchToScreen(e.tfinger.x, e.tfinger.y));
        return true;
    default:
        return false;
    }
}

PointerRouter::Press PointerRouter::Meet(Vec2 screenPoint) const {
    Press press;
    press.point = screenPoint;
    press.hit = UISystem::Of(*world_).Raycast(screenPoint);
    // Climbs from the hit object towards the root, so a label inside a button presses that button;
    // a disabled button is passed over for one further up.
    for (Transform* t = press.hit ? &press.hit->transform() : nullptr; t && !press.button; t = t->parent())
        for (Button* b : t->gameObject().GetComponents<Button>())
            if (b->isActiveAndEnabled()) {
                press.button = b;
                break;
            }
    return press;
}

void PointerRouter::PressAt(PointerId pointer, Vec2 screenPoint) {
    if (down_.count(pointer)) ReleaseAt(pointer, screenPoint);  // a release SDL never sent
    const Press press = Meet(screenPoint);
    Down down;
    // The assignment is also the test: a Grab with neither callback counts as a refusal and the
    // next handler is asked.
    for (const PressHandler& handler : handlers_)
        if ((down.grab = handler(press))) break;
    if (!down.grab) {
        down.button = HandleOf(press.button);
        if (press.button) press.button->held = true;
    }
    down_[pointer] = std::move(down);
}

void PointerRouter::DragTo(PointerId pointer, Vec2 screenPoint) {
    auto it = down_.find(pointer);
    if (it != down_.end() && it->second.grab.drag) it->second.grab.drag(screenPoint);
}

void PointerRouter::ReleaseAt(PointerId pointer, Vec2 screenPoint) {
    auto it = down_.find(pointer);
    if (it == down_.end()) return;
    // The record leaves down_ before any callback runs, and so that StillHeld no longer counts
    // this pointer.
    Down down = std::move(it->second);
    down_.erase(it);
    if (down.grab) {
        if (down.grab.release) down.grab.release();
        return;
    }
    Button* pressed = down.button.Get();
    // With two fingers on one button, lifting the first leaves it held and lifting the second
    // clears it.
    if (pressed) pressed->held = StillHeld(*pressed);
    // Sliding off the button before letting go makes no tap, and lastTap_ keeps its earlier value.
    if (pressed && Meet(screenPoint).button == pressed) lastTap_ = UISystem::Of(*world_).Tap(screenPoint);
}

bool PointerRouter::StillHeld(const Button& button) const {
    for (const auto& [id, d] : down_)
        if (d.button.Get() == &button) return true;
    return false;
}

void PointerRouter::ReleaseAll() {
    // Emptying down_ first lets a release callback call the router without disturbing this loop.
    auto down = std::move(down_);
    down_.clear();
    for (auto& [id, d] : down) {
        if (Button* b = d.button.Get()) b->held = false;
        if (d.grab.release) d.grab.release();
    }
}

}  // namespace engine
