// Shows its object as a model file (a glTF binary under the assets folder) playing clips: the
// clip to play is set by name and the last one fades out over a blend time. No GPU and no file
// here: the windowed renderer loads the model on first sight and poses it from clipState();
// headless nothing is read. Until the model is drawn, or when it cannot be read (one log line),
// the stand-ins, primitive renderers on other objects, are drawn in its place; while it is
// drawn they only cast its shadow. Attachments (a pack on the back) are objects drawn as if
// carried by one of the model's bones: they move as that bone moves from its rest place.
//
//   auto* look = hero.AddComponent<engine::ModelRenderer>();
//   look->model = "models/heroes/black_spider.glb";
//   look->standIns = {engine::HandleOf(&bodyParts)};
//   look->Play("walk");            // blends from the clip before over blendSeconds
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

class ModelRenderer : public Component {
public:
    // One clip's place in the blend.
    struct ClipTime {
        std::string name;  // empty: the rest pose
        float time = 0;    // seconds into the clip (a looping clip's renderer wraps it)
        bool loop = true;
    };

    // The model file, relative to the assets folder (or absolute).
    std::string model;
    // Objects whose renderers (and their children's) stand in for the model.
    std::vector<Handle<GameObject>> standIns;
    // An object whose renderers (and their children's) move with `bone`.
    struct Attachment {
        Handle<GameObject> object;
        std::string bone;
    };
    std::vector<Attachment> attachments;
    // Materials, by name, whose glow (emissive colour) is multiplied by the value: thrusters lit
    // only in flight, say. A material not named glows as its file says.
    std::map<std::string, float, std::less<>> glowScale;
    // Nodes, by name, turned by the rotation on top of the clips' pose (in the node's own
    // frame): a car's wheels rolling and steering. A name the model lacks turns nothing.
    std::map<std::string, Quat, std::less<>> nodeTurns;
    // Whether the clips run on real time (a cheer under a completion panel that stops the game's
    // clock) rather than game time.
    bool unscaledTime = false;
    // Seconds a new clip takes to replace the last.
    float blendSeconds = 0.2f;

    // Plays `clip` from its start (looping or held on its last key), blending from what played
    // before (the first clip plays at once). Playing the clip already playing changes nothing.
    void Play(std::string_view clip, bool loop = true);
    const ClipTime& current() const { return current_; }
    const ClipTime& previous() const { return previous_; }
    // The current clip's share of the pose, 0..1 (1 once the blend is over).
    float blendWeight() const;

    void Update() override;
    // Moves the clips on by `seconds` (Update does so by the frame's game or real time).
    void Advance(float seconds);

private:
    ClipTime current_, previous_;
    float blendElapsed_ = 0;
    bool blending_ = false;
};

}  // namespace engine
