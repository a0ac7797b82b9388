// The rule of the single-instance services, written once: a component type T has at most one
// registered instance per world, kept in the world's GameSession. `Instance` gives the registered
// one while it is alive, else searches the loaded scenes for a T and registers what it finds.
// The component decides in its Awake how a newcomer is taken in:
//   Register           the first one stays (a later one is not registered)
//   Replace            the newest one is registered
//   RegisterPersistent the first one stays and survives scene loads; a later copy destroys its
//                      own object at creation (the copy each scene carries)
// The components keep their own accessors (`Instance`, `instance`, `instance_`, `_instance`,
// named as in their headers), each one line over this helper.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/session/GameSession.h"

namespace game {

template <class T>
class SingleInstance {
public:
    // The registered instance while alive, else the first T found in the loaded scenes (then
    // registered), else null.
    static T* Instance(engine::World& world) {
        if (T* live = Registered(world)) return live;
        T* found = world.FindObjectOfType<T>();
        Slot(world) = engine::HandleOf(found);
        return found;
    }
    // The registered instance while alive, else null; never searches.
    static T* Registered(engine::World& world) { return Slot(world).Get(); }

    // Registers `self` unless another live instance is registered; true when `self` is the one.
    static bool Register(T& self) {
        T* live = Registered(self.world());
        if (live && live != &self) return false;
        Slot(self.world()) = engine::HandleOf(&self);
        return true;
    }
    // Registers `self` in place of any other.
    static void Replace(T& self) { Slot(self.world()) = engine::HandleOf(&self); }
    // Register, and keep the object across scene loads; a copy created while another live
    // instance is registered destroys its own object and gives false.
    static bool RegisterPersistent(T& self) {
        if (!Register(self)) {
            self.world().Destroy(self.gameObject());
            return false;
        }
        self.world().DontDestroyOnLoad(self.gameObject());
        return true;
    }
    // Forgets `self` when it is the registered one.
    static void Unregister(T& self) {
        if (Registered(self.world()) == &self) Slot(self.world()).Reset();
    }

private:
    struct Registration {
        engine::Handle<T> handle;
    };
    static engine::Handle<T>& Slot(engine::World& world) { return GameSession::Of(world).Shared<Registration>().handle; }
};

}  // namespace game
