#include "engine/core/Transform.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"

namespace engine {
namespace {
float SafeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

// The point in the space of `t` that `t` takes to `world`: TransformPoint undone from the root
// down. An axis scaled to zero has no inverse; it maps to 0.
Vec3 InverseTransformPoint(const Transform& t, Vec3 world) {
    const Vec3 inParent = t.parent() ? InverseTransformPoint(*t.parent(), world) : world;
    const Vec3 unturned = t.localRotation.Inverse() * (inParent - t.localPosition);
    return {SafeDiv(unturned.x, t.localScale.x), SafeDiv(unturned.y, t.localScale.y), SafeDiv(unturned.z, t.localScale.z)};
}
}  // namespace

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& siblings = parent_->children_;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetAsLastSibling() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    siblings.push_back(this);
}

void Transform::SetParent(Transform* parent) {
    if (parent == parent_) return;
    assert((!parent || !parent->IsChildOf(*this)) && "SetParent would make a cycle: a parent cannot be its own descendant");
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    owner_->RefreshActiveInHierarchy();
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

// NOTE: each level applies its own scale, rotation and position in turn, so a parent's
// non-uniform scale stretches a turned child along the parent's axes, as a matrix would.
Vec3 Transform::TransformPoint(Vec3 local) const {
    const Vec3 inParent = localPosition + localRotation * local.Scale(localScale);
    return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

Vec3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vec3 world) { localPosition = parent_ ? InverseTransformPoint(*parent_, world) : world; }

}  // namespace engine
