// Something thin that may stand between a following camera and the hero (a tree's canopy, a
// lamp post, a sign post). While a camera finds it in front of its target (MarkOccluders, from
// the camera's LateUpdate), its meshes fade to `fadedAlpha` over `fadeSeconds` of real time, and
// come back the same way once no camera has found it so for a frame. Its bounds are the boxes
// around each of its meshes (its own and its children's), read the first time they are needed:
// occluders stand still.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace engine {
class MeshRenderer;
}

namespace platform::camera_rig {

class ThinOccluder : public engine::Component {
public:
    float fadedAlpha = 0.3f;
    float fadeSeconds = 0.2f;

    // How much of it is drawn now: 1 whole, down to fadedAlpha.
    float alpha() const { return alpha_; }
    // Whether the segment from `from` to `to` passes through one of its meshes' boxes.
    bool Crosses(engine::Vec3 from, engine::Vec3 to);
    // A camera finds it in front of its target this frame.
    void MarkHiding();

    void Update() override;

private:
    void ReadBounds();

    bool boundsRead_ = false;
    struct Box {
        engine::Vec3 min, max;
    };
    std::vector<Box> boxes_;
    std::vector<engine::Handle<engine::MeshRenderer>> renderers_;
    long long markedFrame_ = -2;
    float alpha_ = 1;
};

// Marks every thin occluder of `world` that stands between `eye` and `target`, and every thin
// piece of its mesh batches (MeshBatch.h).
void MarkOccluders(engine::World& world, engine::Vec3 eye, engine::Vec3 target);

}  // namespace platform::camera_rig
