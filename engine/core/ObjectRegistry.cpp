/*
 * Owns the game objects and keeps plain pointers to their components in per-step lists and
 * per-type buckets. Register adds those pointers, and they must be dropped before the component's
 * memory goes. Type searches go through BucketsOf, which remembers the matching buckets for each
 * query type, so later searches need not test them again.
 */
#include "engine/core/ObjectRegistry.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace engine {

GameObject& ObjectRegistry::Create(World& world, std::string name) {
    auto owned = std::make_unique<GameObject>(world, std::move(name));
    GameObject& ref = *owned;
    ref.serial_ = nextObjectSerial_++;
    objects_.push_back(std::move(owned));
    return ref;
}

std::vector<GameObject*> ObjectRegistry::FindAllByName(const std::string& name, bool includeInactive) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->name() == name && !o->destroyPending_ && (includeInactive || o->activeInHierarchy())) out.push_back(o.get());
    return out;
}

std::vector<Handle<GameObject>> ObjectRegistry::NonPersistentRoots() const {
    // Handles, so that a root freed while the caller walks the result reads as null.
    std::vector<Handle<GameObject>> roots;
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->persistent_) roots.emplace_back(o.get());
    return roots;
}

void ObjectRegistry::Register(Component& c) {
    c.serial_ = nextComponentSerial_++;
    behaviours_.push_back(&c);
    if (c.frameSteps_ & detail::kFixedUpdateStep) fixedUpdaters_.push_back(&c);
    if (c.frameSteps_ & detail::kUpdateStep) updaters_.push_back(&c);
    if (c.frameSteps_ & detail::kLateUpdateStep) lateUpdaters_.push_back(&c);
    if (c.frameSteps_ & detail::kOnGUIStep) guiDrawers_.push_back(&c);

    assert(c.typeId_ != 0 && "components are added with GameObject::AddComponent");
    if (c.typeId_ >= bucketOfType_.size()) bucketOfType_.resize(c.typeId_ + 1, nullptr);
    detail::TypeBucket*& slot = bucketOfType_[c.typeId_];
    // Buckets are held by pointer, so growing buckets_ leaves bucketOfType_, typeBucket_ and the
    // remembered queries valid.
    if (!slot) slot = buckets_.emplace_back(std::make_unique<detail::TypeBucket>()).get();
    detail::TypeBucket& bucket = *slot;
    c.typeBucket_ = &bucket;
    c.typeSlot_ = static_cast<std::uint32_t>(bucket.members.size());
    bucket.members.push_back(&c);
}

void ObjectRegistry::Unindex(Component& c) {
    detail::TypeBucket* bucket = c.typeBucket_;
    if (!bucket) return;
    // Swap with the last: the order of a bucket does not matter (searches sort).
    Component* last = bucket->members.back();
    // With members [A, B, C, D], removing B puts D in slot 1 and sets its typeSlot_ to 1, leaving
    // [A, D, C]. Removing the last member just writes it over itself before the pop.
    bucket->members[c.typeSlot_] = last;
    last->typeSlot_ = c.typeSlot_;
    bucket->members.pop_back();
    c.typeBucket_ = nullptr;
}

const std::vector<detail::TypeBucket*>& ObjectRegistry::BucketsOf(std::uint32_t queryTypeId, TypeTest test) const {
    if (queryTypeId >= queries_.size()) queries_.resize(queryTypeId + 1);
    TypeQuery& q = queries_[queryTypeId];
    // Returns whether the bucket could be decided, not whether it matches. One member speaks for
    // all, since a bucket holds a single dynamic type; an empty one stays in undecided for the
    // next query.
    auto decide = [&](detail::TypeBucket* bucket) {
        if (bucket->members.empty()) return false;
        if (test(bucket->members.front())) q.matching.push_back(bucket);
        return true;
    };
    if (!q.undecided.empty()) std::erase_if(q.undecided, decide);
    // The count carries over between calls: with 4 buckets seen and 6 present, only those at 4 and
    // 5 are looked at.
    for (; q.seen < buckets_.size(); ++q.seen)
        if (!decide(buckets_[q.seen].get())) q.undecided.push_back(buckets_[q.seen].get());
    return q.matching;
}

void ObjectRegistry::SortByOrder(std::vector<Component*>& components) {
    std::sort(components.begin(), components.end(), [](const Component* a, const Component* b) { return Before(*a, *b); });
}

void ObjectRegistry::ForgetFromLists(bool (*doomed)(const Component*)) {
    for (auto* list : {&behaviours_, &fixedUpdaters_, &updaters_, &lateUpdaters_, &guiDrawers_}) std::erase_if(*list, doomed);
}

void ObjectRegistry::FreeDestroyedComponents(const std::unordered_set<GameObject*>& objects) {
    // The lists are swept first because the test reads each component, and the loop below frees
    // them.
    ForgetFromLists([](const Component* c) { return c->destroyed_ && !c->gameObject_->destroyPending_; });
    for (GameObject* o : objects) {
        if (o->destroyPending_) continue;  // its components go with it
        for (auto& c : o->components_)
            if (c->destroyed_) Unindex(*c);
        std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    }
}

void ObjectRegistry::FreeObjects(const std::unordered_set<const GameObject*>& doomed) {
    if (doomed.empty()) return;
    for (const GameObject* o : doomed)
        for (auto& c : o->components_) Unindex(*c);
    // This goes by the flags, not by the set: an object in `doomed` needs destroyPending_ and its
    // components destroyed_ set beforehand, or the lists would keep pointers to freed components.
    ForgetFromLists([](const Component* c) { return c->gameObject_->destroyPending_ && c->destroyed_; });
    // Free the subtrees: children's links go with them.
    std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& o) { return doomed.contains(o.get()); });
}

void ObjectRegistry::Clear() {
    for (auto* list : {&behaviours_, &fixedUpdaters_, &updaters_, &lateUpdaters_, &guiDrawers_}) list->clear();
    objects_.clear();
    // The queries point to the buckets and count how many they have seen, so both must be dropped
    // together.
    queries_.clear();
    bucketOfType_.clear();
    buckets_.clear();
}

}  // namespace engine
