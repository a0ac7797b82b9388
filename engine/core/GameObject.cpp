/*
 * Keeps each object's cached activeInHierarchy_ in step with its own flag and its ancestors',
 * telling the world of each change, and links new components to their object.
 */
#include "engine/core/GameObject.h"

#include "engine/core/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = transform_.parent();
    // Relies on the parent's cached value, so a parent is refreshed before its children. Under an
    // inactive parent, SetActive(true) changes activeSelf_ alone and the world hears nothing.
    bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        world_->OnActivationChanged(*this, now);
    }
    // Children follow; copy the list, since a callback may re-parent.
    auto children = transform_.children();
    for (Transform* child : children) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->gameObject_ = this;
    component->transform_ = &transform_;
    // Taken before the move, which leaves `component` null.
    Component& ref = *component;
    components_.push_back(std::move(component));
    // Comes last because the component reaches its world through gameObject_.
    world_->OnComponentAdded(ref);
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) path = t->gameObject().name_ + "/" + path;
    return path;
}

bool GameObject::persistent() const {
    const Transform* t = &transform_;
    while (t->parent()) t = t->parent();
    // The root's flag decides for the whole tree; one set on a child has no effect while it has a
    // parent.
    return t->gameObject().persistent_;
}

}  // namespace engine
