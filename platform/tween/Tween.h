// Tweens: animations of a transform's local position and scale over game time, grouped in
// sequences, as a tweening package offers them.
//
//   auto& tweens = *world.GetSystem<TweenSystem>();
//   Sequence seq = tweens.NewSequence();
//   seq.Append(LocalMove(flame, rest, 0));            // starts first
//   seq.Join(ScaleY(flame, 0.8f, 0.2f));              // starts with the tween appended last
//   seq.Join(PunchPosition(flame, {0, 0.03f, 0}, 100, 10, 1).Loops(-1));
//   seq.Kill();                                        // stops it; no callback runs
//
// Time: tweens advance in the TweenSystem's frame hook by the frame's game time (so they stop
// while the time scale is 0). A sequence made during a frame starts in the next one; its first
// step captures the start values, and a tween of duration 0 snaps to its end value then.
// Moves and scales ease out (quadratic); punches follow their own shape. A tween whose object
// was destroyed ends without its callback; the rest of its sequence plays on.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace platform::tween {

// What one tween animates.
enum class TweenKind { LocalMove, ScaleX, ScaleY, ScaleZ, ScaleUniform, PunchPosition };

// One animation of one transform, to be placed in a sequence.
struct Tween {
    TweenKind kind = TweenKind::LocalMove;
    engine::Handle<engine::GameObject> target;
    engine::Vec3 to{};        // the end position (LocalMove) or the punch vector
    float toValue = 0;        // the end scale (Scale*)
    float duration = 0;       // seconds of game time, one loop
    int vibrato = 10;         // punches: vibrations per second
    float elasticity = 1;     // punches: how far back past the start each swing goes (0..1)
    int loops = 1;            // -1: repeat without end
    std::function<void()> onComplete;  // after the last loop

    // Repeats the tween `count` times (-1: without end).
    Tween&& Loops(int count) && { loops = count; return std::move(*this); }
    // Runs `callback` when the tween completes (never for an endless one, nor after a kill).
    Tween&& OnComplete(std::function<void()> callback) && { onComplete = std::move(callback); return std::move(*this); }
};

// Moves the local position to `to` over `duration`.
Tween LocalMove(engine::GameObject& target, engine::Vec3 to, float duration);
// Scales one axis of the local scale to `to` over `duration`.
Tween ScaleX(engine::GameObject& target, float to, float duration);
Tween ScaleY(engine::GameObject& target, float to, float duration);
Tween ScaleZ(engine::GameObject& target, float to, float duration);
// Scales every axis to `to` over `duration`.
Tween Scale(engine::GameObject& target, float to, float duration);
// Shakes the local position by `punch` and back, `vibrato` times a second, the swings shrinking
// to nothing over `duration`; it ends where it started.
Tween PunchPosition(engine::GameObject& target, engine::Vec3 punch, float duration, int vibrato, float elasticity);

namespace detail {
struct SequenceState;
}

// A handle on a sequence of tweens: groups started one after another, the tweens of a group
// together. Copies refer to the same sequence; an empty or ended handle ignores every call.
class Sequence {
public:
    Sequence() = default;
    // Adds a tween that starts when everything added before it has ended.
    Sequence& Append(Tween tween);
    // Adds a tween that starts together with the tween appended last.
    Sequence& Join(Tween tween);
    // Stops the sequence where it is; no completion callback runs.
    void Kill();
    // Playing or waiting to play (not ended, not killed).
    bool IsActive() const;

private:
    friend class TweenSystem;
    explicit Sequence(std::shared_ptr<detail::SequenceState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::SequenceState> state_;
};

// Advances every sequence of a world once a frame. Added by the host like every system.
class TweenSystem : public engine::WorldSystem {
public:
    TweenSystem();
    ~TweenSystem() override;

    // A new, empty sequence that plays from the next frame on.
    Sequence NewSequence();
    // Sequences playing or waiting to play.
    int activeCount() const;

    void OnFrameBegin(engine::World& world) override;
    // Advances every sequence by `seconds` of game time (the frame hook calls this).
    void Advance(double seconds);

private:
    std::vector<std::shared_ptr<detail::SequenceState>> sequences_;
};

}  // namespace platform::tween
