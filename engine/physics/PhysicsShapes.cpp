// Bullet shapes of colliders, at their objects' scale.
#include "engine/physics/detail/PhysicsWorld.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace detail {
namespace {

constexpr float kMinExtent = 1e-3f;

// Zero, negative, NaN and infinite values all end as kMinExtent, since NaN fails the comparison
// too. The caller shares one warned flag among its calls, so a box with three bad sides logs once.
float ClampExtent(float v, const Collider& c, bool& warned) {
    if (v >= kMinExtent && std::isfinite(v)) return v;
    if (!warned) {
        Log::Error("Physics: " + ShortTypeName(c) + " on '" + c.gameObject().name() +
                   "' has a size of zero or less (or not a number); using 0.001");
        warned = true;
    }
    return kMinExtent;
}

}  // namespace

std::unique_ptr<btCollisionShape> MakeShape(const Collider& c) {
    const ShapeDesc d = c.shape();
    const Vec3 s = LossyScale(c.transform());
    bool warned = false;
    switch (d.kind) {
        case ShapeDesc::Kind::Box: {
            btVector3 half(ClampExtent(d.halfExtents.x * s.x, c, warned), ClampExtent(d.halfExtents.y * s.y, c, warned),
                           ClampExtent(d.halfExtents.z * s.z, c, warned));
            // Half extents of 0.5, 0.01 and 0.5 get a margin of 0.005; a box of 0.5 throughout
            // keeps 0.04.
            auto box = std::make_unique<btBoxShape>(half);
            // The margin lies inside the box; it must not exceed the thinnest half.
            box->setMargin(std::min<btScalar>(0.04f, half[half.minAxis()] * 0.5f));
            return box;
        }
        case ShapeDesc::Kind::Sphere:
            // A sphere cannot be stretched, so the largest scale wins: radius 0.5 under scale (1,
            // 3, 2) becomes 1.5.
            return std::make_unique<btSphereShape>(ClampExtent(d.radius * std::max({s.x, s.y, s.z}), c, warned));
        case ShapeDesc::Kind::Capsule: {
            const int axis = std::clamp(d.axis, 0, 2);
            const float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
            const float r = ClampExtent(d.radius * across, c, warned);
            // Bullet wants the length between the cap centres, not end to end. Radius 0.5 and
            // height 2 along y under scale (1, 2, 1) give 4 - 2 * 0.5 = 3. A height below two
            // radii gives 0, which leaves a sphere.
            const float cylinder = std::max(0.0f, d.height * along - 2 * r);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
    }
    return std::make_unique<btSphereShape>(0.5f);
}

}  // namespace detail
}  // namespace engine
