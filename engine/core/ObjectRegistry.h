// The objects of a world and the indexes over their components: every live object in order
// of creation, the components of each per-frame step (in order of adding), and a per-type
// index for the searches by component type (FindObjectOfType). The registry keeps the books;
// the life cycle (Awake, OnEnable, ...) is the world's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {

class World;

namespace detail {
// The live components of one dynamic type, in no particular order.
struct TypeBucket {
    std::vector<Component*> members;
};
}  // namespace detail

class ObjectRegistry {
public:
    ObjectRegistry() = default;
    ObjectRegistry(const ObjectRegistry&) = delete;
    ObjectRegistry& operator=(const ObjectRegistry&) = delete;

    GameObject& Create(World& world, std::string name);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    // Objects named `name` (any depth) not queued for destruction; active ones only unless asked.
    std::vector<GameObject*> FindAllByName(const std::string& name, bool includeInactive) const;
    // The roots not marked to persist across scene loads.
    std::vector<Handle<GameObject>> NonPersistentRoots() const;

    // The first component of type T (or derived) on an active object, in the order of the
    // objects' creation and then of the components on each object; or null.
    template <class T>
    T* FindFirst() const {
        const Component* best = nullptr;
        for (const detail::TypeBucket* bucket : BucketsOf(detail::ComponentTypeId<T>(), &IsA<T>))
            for (const Component* c : bucket->members)
                if (Searchable(*c) && (!best || Before(*c, *best))) best = c;
        return best ? dynamic_cast<T*>(const_cast<Component*>(best)) : nullptr;
    }
    // Every component of type T (or derived) on an active object, in the same order.
    template <class T>
    std::vector<T*> FindAll() const {
        std::vector<Component*> found;
        for (const detail::TypeBucket* bucket : BucketsOf(detail::ComponentTypeId<T>(), &IsA<T>))
            for (Component* c : bucket->members)
                if (Searchable(*c)) found.push_back(c);
        SortByOrder(found);
        std::vector<T*> out;
        out.reserve(found.size());
        for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
        return out;
    }

    // Books a component just added to its object.
    void Register(Component& component);
    // Drops the components marked destroyed from every list and index, and frees those whose
    // object stays (the others go with their object in FreeObjects). `objects` are the objects
    // that hold them.
    void FreeDestroyedComponents(const std::unordered_set<GameObject*>& objects);
    // Drops every component of `doomed` from the lists and indexes, then frees the objects.
    void FreeObjects(const std::unordered_set<const GameObject*>& doomed);
    void Clear();

    // The components whose type overrides each per-frame step, in order of adding.
    const std::vector<Component*>& behaviours() const { return behaviours_; }
    const std::vector<Component*>& fixedUpdaters() const { return fixedUpdaters_; }
    const std::vector<Component*>& updaters() const { return updaters_; }
    const std::vector<Component*>& lateUpdaters() const { return lateUpdaters_; }
    const std::vector<Component*>& guiDrawers() const { return guiDrawers_; }

private:
    using TypeTest = bool (*)(const Component*);
    template <class T>
    static bool IsA(const Component* c) {
        return dynamic_cast<const T*>(c) != nullptr;
    }
    // A query type's buckets: those decided to match, and those not decided yet because they
    // were empty when last looked at (a dynamic_cast needs a member to test).
    struct TypeQuery {
        std::vector<detail::TypeBucket*> matching;
        std::vector<detail::TypeBucket*> undecided;
        std::size_t seen = 0;  // buckets_ looked at so far
    };

    // The buckets of every dynamic type that converts to the query type.
    const std::vector<detail::TypeBucket*>& BucketsOf(std::uint32_t queryTypeId, TypeTest test) const;
    static bool Searchable(const Component& c) {
        return !c.destroyed_ && c.gameObject_->activeInHierarchy() && !c.gameObject_->destroyPending();
    }
    static bool Before(const Component& a, const Component& b) {
        return a.gameObject_->serial_ != b.gameObject_->serial_ ? a.gameObject_->serial_ < b.gameObject_->serial_
                                                                : a.serial_ < b.serial_;
    }
    static void SortByOrder(std::vector<Component*>& components);
    void Unindex(Component& c);
    void ForgetFromLists(bool (*doomed)(const Component*));

    std::vector<std::unique_ptr<GameObject>> objects_;
    unsigned long long nextObjectSerial_ = 1;
    unsigned long long nextComponentSerial_ = 1;
    std::vector<Component*> behaviours_;  // every component, in order of adding
    std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_, guiDrawers_;
    std::vector<std::unique_ptr<detail::TypeBucket>> buckets_;  // in order of the type's first component
    std::vector<detail::TypeBucket*> bucketOfType_;  // by detail::ComponentTypeId, or null
    mutable std::vector<TypeQuery> queries_;  // by detail::ComponentTypeId of the type asked for
};

}  // namespace engine
