// Position, rotation and scale of a game object relative to its parent, and the hierarchy.
// Children are owned by the world like every object; the parent/child links are kept in step
// on both sides, so they never dangle.
#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& gameObject() const { return *owner_; }

    Vec3 localPosition{};
    Quat localRotation{};
    Vec3 localScale{1, 1, 1};

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const { return children_.at(index); }
    // Position of this child among its siblings; drawing order follows it.
    int GetSiblingIndex() const;
    void SetAsLastSibling();

    // Re-parents, keeping the local values. A null parent makes it a root.
    void SetParent(Transform* parent);
    bool IsChildOf(const Transform& ancestor) const;

    Vec3 position() const;
    Quat rotation() const;
    // Sets the world position (the local position is derived from the parents). Along an axis
    // a parent scales to zero, the local position falls back to 0.
    void SetPosition(Vec3 world);
    // The world point of `local`, a point in this object's space: its scale, rotation and
    // position apply, then each parent's.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }

private:
    friend class GameObject;
    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
