// Base of everything that lives in a world (game objects and components), and the handle
// that refers to one without owning it. A handle knows when its target has been destroyed:
// `Get()` then returns null, so no reference between components ever dangles.
#pragma once

#include <memory>
#include <string>

namespace engine {

class Object {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Shared with every handle; expires when the object is freed.
    const std::shared_ptr<char>& lifeToken() const { return life_; }

private:
    std::shared_ptr<char> life_;
};

// The type name of an object without namespaces or template arguments ("GameObject",
// "SplashScript"), as logs print it.
std::string ShortTypeName(const Object& object);

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : target_(target) {
        if (target) life_ = target->lifeToken();
    }
    template <class U>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.Get())) {}

    // The target, or null when there is none or it has been destroyed.
    T* Get() const { return life_.expired() ? nullptr : target_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    void Reset() { *this = Handle(); }

private:
    T* target_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace engine
