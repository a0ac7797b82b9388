// A small timeline for cut scenes: keyframed transforms, objects shown for a span of time, and
// signals at set times. It plays from the start each time its object becomes active, in real
// time (so it plays while the game is frozen), and stops when the object is hidden. Past its
// duration it holds its last frame, or starts over when it loops.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace platform::timeline {

class Timeline : public engine::Component {
public:
    struct TransformKey {
        double time = 0;
        engine::Vec3 position{};
        engine::Quat rotation{};
    };
    // Moves `target` (its local position and rotation) through `keys`, sorted by time;
    // positions are interpolated linearly, rotations along the shorter arc.
    struct TransformTrack {
        engine::Handle<engine::GameObject> target;
        std::vector<TransformKey> keys;
    };
    // Shows `target` from `start` until `end` and hides it outside that span.
    struct ActivationTrack {
        engine::Handle<engine::GameObject> target;
        double start = 0;
        double end = 0;
    };
    // Calls `action` once a play when the time passes `time`. With `catchUp`, also when the
    // object is hidden during a play before the time was reached (a skipped cut scene still
    // makes the call).
    struct Signal {
        double time = 0;
        std::function<void()> action;
        bool catchUp = false;
    };

    double duration = 0;
    bool loop = false;
    std::vector<TransformTrack> transformTracks;
    std::vector<ActivationTrack> activationTracks;
    std::vector<Signal> signals;

    // Seconds into the current play.
    double time() const { return time_; }
    bool isPlaying() const { return playing_; }
    // Plays from the start.
    void Play();
    void Stop() { playing_ = false; }

    void OnEnable() override { Play(); }
    void OnDisable() override;
    void Update() override;

private:
    void Evaluate(double previous);

    double time_ = 0;
    bool playing_ = false;
};

}  // namespace platform::timeline
