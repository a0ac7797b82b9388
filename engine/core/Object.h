// Base of everything that lives in a world (game objects and components), and the handle
// that refers to one without owning it. A handle knows when its target has been freed:
// `Get()` then returns null, so no reference between components ever dangles.
//
// A handle converts implicitly only from derived to base (Handle<Button> to Handle<Component>);
// the other way is the checked `As<T>()`, empty when the target is of another type. A handle
// is made from a pointer only on request: `Handle<T>(ptr)` or `HandleOf(ptr)`.
#pragma once

#include <atomic>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace engine {

namespace detail {
// The liveness of an object, kept outside it so that it can be read after the object is gone.
// `generation` counts the objects that have used the slot; a handle remembers the count it
// saw, and its target is gone once the count has moved on. Slots are reused, never freed: a
// handle may outlive its world or sit in static storage.
struct LifeSlot {
    std::atomic<std::uint64_t> generation{0};
    LifeSlot* nextFree = nullptr;
};
// The slot of empty handles; no object ever takes it, so its generation stays 0.
inline constinit const LifeSlot noLife{};
}  // namespace detail

class Object {
public:
    // Takes a slot for its liveness. Any thread may make and free objects, but a handle is read
    // on the thread that frees its target (a free elsewhere may happen between Get and use).
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

private:
    template <class T>
    friend class Handle;

    detail::LifeSlot* life_;
    std::uint64_t generation_;
};

// The type name of an object without namespaces or template arguments ("GameObject",
// "SplashScript"), as logs print it.
std::string ShortTypeName(const Object& object);

template <class T>
class Handle {
public:
    constexpr Handle() = default;
    constexpr Handle(std::nullptr_t) {}
    // A handle to `target`; empty for null.
    explicit Handle(T* target) {
        if (!target) return;
        const Object& object = *target;
        target_ = target;
        slot_ = object.life_;
        generation_ = object.generation_;
    }
    // Derived to base only; for the other way, see As().
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : target_(other.Get()), slot_(other.slot_), generation_(other.generation_) {}

    // The target, or null when there is none or it has been freed.
    T* Get() const { return slot_->generation.load(std::memory_order_relaxed) == generation_ ? target_ : nullptr; }
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* target = Get();
        assert(target && "dereferenced an empty handle or one whose target was freed: test the handle first");
        return *target;
    }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { *this = Handle(); }

    // The same target as a D (a derived or sibling type); empty when the target is not a D,
    // or there is none.
    template <class D>
    Handle<D> As() const {
        Handle<D> out;
        if (D* d = dynamic_cast<D*>(Get())) {
            out.target_ = d;
            out.slot_ = slot_;
            out.generation_ = generation_;
        }
        return out;
    }

private:
    template <class U>
    friend class Handle;

    T* target_ = nullptr;
    const detail::LifeSlot* slot_ = &detail::noLife;
    std::uint64_t generation_ = 0;
};

// A handle of the pointer's own type: HandleOf(&button) is a Handle<Button>.
template <class T>
Handle<T> HandleOf(T* target) {
    return Handle<T>(target);
}

}  // namespace engine
