// A solid object drawn as one primitive shape with its materials, sized in the object's local
// units (the transform's scale applies on top). The content describes each visible 3-D object
// with one of these; real meshes may replace the primitive later without changing callers.
#pragma once

#include "engine/core/Math.h"
#include "engine/graphics/Renderer.h"

namespace engine {

enum class PrimitiveShape { Box, Sphere, Cylinder, Capsule, Plane };

class MeshRenderer : public Renderer {
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    // Extent along local X, Y and Z, centred on the object: a box's edges; a sphere's
    // diameters; a cylinder's or capsule's diameters (X, Z) and height (Y, a capsule's caps
    // included); a plane's width (X) and depth (Z), lying in the XZ plane (Y unused).
    Vec3 size{1, 1, 1};

    // The size the mesh is drawn at: `size`, unless a deforming mesh changes it.
    virtual Vec3 DrawnSize() const { return size; }
};

}  // namespace engine
