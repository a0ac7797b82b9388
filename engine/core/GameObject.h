// A named object in a world: tag, layer, active flag, transform and components.
// Objects are created by World::CreateObject and owned by the world; Destroy takes effect at
// the end of the frame.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class World;

class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    World& world() const { return *world_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activates or deactivates the object; OnEnable / OnDisable of its components and of its
    // children's run at once, and deactivation ends the routines running on them.
    void SetActive(bool active);

    // Adds a component. Outside a batch its Awake (and OnEnable) run at once when the object
    // is active; inside one, when the batch ends.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        raw->frameSteps_ = detail::FrameStepsOf<T>();
        raw->typeId_ = detail::ComponentTypeId<T>();
        Attach(std::move(owned));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_ && IsA<T>(*c)) return As<T>(c.get());
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_ && IsA<T>(*c)) out.push_back(As<T>(c.get()));
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The path of names from the root ("Canvas/pausePanel/okBtn").
    std::string Path() const;
    bool destroyPending() const { return destroyPending_; }
    // Marked with World::DontDestroyOnLoad: survives scene loads.
    bool persistent() const;

private:
    friend class World;
    friend class Component;
    friend class ObjectRegistry;
    friend class Transform;

    void Attach(std::unique_ptr<Component> component);
    void RefreshActiveInHierarchy();

    // Whether `c` is a T (or derived). The answer depends only on the component's dynamic type:
    // it is kept per type, so a lookup passes over a component of another type with one load
    // instead of a failing dynamic_cast (a walk of the class chain comparing type names).
    static constexpr std::uint32_t kTypeVerdicts = 1024;  // types beyond (or without a number): dynamic_cast
    template <class T>
    static bool IsA(const Component& c) {
        // 0 not asked yet, 1 a T, 2 not; a race between threads stores the same answer twice.
        static std::atomic<std::uint8_t> verdicts[kTypeVerdicts];
        const std::uint32_t type = c.typeId_;
        if (type == 0 || type >= kTypeVerdicts) return dynamic_cast<const T*>(&c) != nullptr;
        std::uint8_t verdict = verdicts[type].load(std::memory_order_relaxed);
        if (verdict == 0) {
            verdict = dynamic_cast<const T*>(&c) != nullptr ? 1 : 2;
            verdicts[type].store(verdict, std::memory_order_relaxed);
        }
        return verdict == 1;
    }
    // `c`, known to be a T, as one.
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_base_of_v<Component, T>) return static_cast<T*>(c);
        else return dynamic_cast<T*>(c);
    }

    World* world_;
    std::string name_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    bool persistent_ = false;
    unsigned long long serial_ = 0;  // order of creation, which searches by type keep
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.children())
        if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace engine
