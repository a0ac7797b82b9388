// Many copies of a few models shown by one component, with no object per copy: the town's
// traffic, a crowd on the pavements. The copies live in their owner's own arrays; the windowed
// renderer asks for them (`gather`) once for each frame it draws, and headless nobody asks, so a
// crowd costs nothing to draw there and no model is ever read.
//
//   auto* crowd = object.AddComponent<engine::ModelCrowd>();
//   crowd->models = {"models/people/man.glb", "models/people/woman.glb"};
//   crowd->clips = {"walk", "idle"};
//   crowd->gather = [this](std::vector<engine::ModelCrowd::Member>& out) { ... };
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UI.h"

namespace engine {

class ModelCrowd : public Component {
public:
    // One copy as drawn this frame.
    struct Member {
        int model = 0;         // index into `models`
        int clip = -1;         // index into `clips`; outside it: the rest pose
        float clipTime = 0;    // seconds into the clip, which loops
        Vec3 position{};       // where the model's origin stands
        float yawDegrees = 0;  // turned about +Y; 0 faces +Z
        float wheelRoll = 0;   // degrees the nodes in `wheelNodes` roll about their own X
        Color tint{};          // multiplies the colour of the material named `tintMaterial`
    };

    // Model files, relative to the assets folder (or absolute).
    std::vector<std::string> models;
    // Clip names the members play by index.
    std::vector<std::string> clips;
    // Nodes that roll with Member::wheelRoll (a car's wheels); a name a model lacks turns nothing.
    std::vector<std::string> wheelNodes;
    // The material each member's tint applies to (a car's paint, a person's clothes); empty: none.
    std::string tintMaterial;
    // Fills `out` (handed over empty) with the members to draw this frame. Called only by a
    // renderer about to draw, never headless.
    std::function<void(std::vector<Member>& out)> gather;
};

}  // namespace engine
