// Mouse clicks and touches on the UI: window and touch coordinates turned into the UI's screen
// space (engine/ui: pixels, origin bottom-left, the size the front end gave the UISystem), and
// routed as a finger on a phone would be.
//
// A press first goes to the press handlers, in the order added (the on-screen joysticks and the
// held buttons and pedals, see platform/desktop_controls); the first that grabs the pointer gets
// its drags and its release. A press no handler grabs is a tap: the button under it is held
// (Button::held, its pressed look) until the release, and on release over the same button
// it was pressed on, the UI's own hit test taps there (UISystem::Tap, what the scenario
// runner's `tap` uses). The left mouse button is one pointer, each finger another.
//
// Window coordinates are scaled to the UI's screen by the window's size (SetWindowSize, or the
// window's size events), so a window whose pixels differ from its drawable's (a HiDPI display)
// or a UI screen set to another size still hits what is drawn under the pointer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/ui/UI.h"

namespace engine {

class PointerRouter {
public:
    using PointerId = std::int64_t;
    static constexpr PointerId kMousePointer = -1;

    // What a press met: the topmost raycast target under it and the nearest active and enabled
    // button at or above that (either may be null), at `point` in screen space.
    struct Press {
        GameObject* hit = nullptr;
        Button* button = nullptr;
        Vec2 point;
    };
    // A pointer taken by a handler: called for each drag (screen space) and at the release.
    struct Grab {
        std::function<void(Vec2)> drag;
        std::function<void()> release;
        explicit operator bool() const { return drag || release; }
    };
    using PressHandler = std::function<Grab(const Press&)>;

    explicit PointerRouter(World& world) : world_(&world) {}

    void AddPressHandler(PressHandler handler) { handlers_.push_back(std::move(handler)); }

    // The window's size in the coordinates of its mouse events; 0 (the default) takes the UI
    // screen's size.
    void SetWindowSize(int width, int height);
    // Takes left-button, mouse-motion, finger and window-size events; true when it used one.
    bool HandleEvent(const SDL_Event& event);

    Vec2 WindowToScreen(Vec2 windowPoint) const;
    // A touch point, 0..1 across and down the window.
    Vec2 TouchToScreen(float x, float y) const;

    // The routing itself, in screen space, for any source of pointers.
    void PressAt(PointerId pointer, Vec2 screenPoint);
    void DragTo(PointerId pointer, Vec2 screenPoint);
    void ReleaseAt(PointerId pointer, Vec2 screenPoint);
    // Lets go of every pointer (the window lost focus): grabs are released, no tap is made.
    void ReleaseAll();

    // Pointers down now.
    int pointersDown() const { return static_cast<int>(down_.size()); }
    // The last tap made through the UI's hit test.
    const TapResult& lastTap() const { return lastTap_; }

private:
    struct Down {
        Grab grab;
        Handle<Button> button;
    };
    Press Meet(Vec2 screenPoint) const;
    // Whether another pointer still holds `button` down.
    bool StillHeld(const Button& button) const;

    World* world_;
    int windowWidth_ = 0, windowHeight_ = 0;
    std::vector<PressHandler> handlers_;
    std::map<PointerId, Down> down_;
    TapResult lastTap_;
};

}  // namespace engine
