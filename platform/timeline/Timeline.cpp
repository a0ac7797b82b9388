/*
 * Samples keyframed transforms and activation spans at one shared clock, and fires signals whose
 * time the clock has just crossed. Play resets the clock and evaluates time 0 at once; Update then
 * advances it and hands Evaluate the previous time, so signals are matched against an interval
 * while tracks depend on the current time alone. OnDisable ends the play after making the catch-up
 * calls still due.
 */
#include "platform/timeline/Timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"

namespace platform::timeline {

using engine::Quat;
using engine::Vec3;

void Timeline::Play() {
    time_ = 0;
    playing_ = true;
    // Signal intervals exclude their lower bound, so starting from -1 rather than 0 lets a signal
    // at time 0 fire.
    Evaluate(-1);
}

void Timeline::OnDisable() {
    if (playing_ && !loop) {
        // Copied because an action may call Play, which resets time_; the Stop at the end also
        // cancels such a restart.
        const double reached = time_;
        playing_ = false;
        for (size_t i = 0; i < signals.size(); ++i) {
            const Signal& s = signals[i];
            if (s.catchUp && s.time > reached && s.action) {
                auto action = s.action;
                action();
            }
        }
    }
    Stop();
}

void Timeline::Update() {
    if (!playing_) return;
    double previous = time_;
    time_ += world().time().unscaledDeltaTime;
    if (loop && duration > 0) {
        // Each round that ends fires the rest of its signals; the next starts over from 0.
        while (time_ >= duration) {
            // With duration 10, a step from 9.8 to 10.3 first evaluates up to 10, then carries 0.3
            // into the next round.
            const double over = time_ - duration;
            time_ = duration;
            Evaluate(previous);
            time_ = over;
            previous = -1;
        }
    } else if (time_ >= duration) {
        // Once held here, previous equals time_, so the interval is empty and no signal repeats.
        time_ = duration;
    }
    Evaluate(previous);
}

void Timeline::Evaluate(double previous) {
    for (const TransformTrack& track : transformTracks) {
        engine::GameObject* target = track.target.Get();
        if (!target || track.keys.empty()) continue;
        auto& tr = target->transform();
        const auto& keys = track.keys;
        // Finds the first key strictly later than time_, so b.time - a.time below is never 0, even
        // with duplicate key times. Keys at 1 and 3 with time_ 1.5 give u = 0.25.
        auto next = std::upper_bound(keys.begin(), keys.end(), time_, [](double t, const TransformKey& k) { return t < k.time; });
        if (next == keys.begin()) {
            tr.localPosition = keys.front().position;
            tr.localRotation = keys.front().rotation;
        } else if (next == keys.end()) {
            tr.localPosition = keys.back().position;
            tr.localRotation = keys.back().rotation;
        } else {
            const TransformKey& a = *(next - 1);
            const TransformKey& b = *next;
            const float u = static_cast<float>((time_ - a.time) / (b.time - a.time));
            tr.localPosition = engine::Lerp(a.position, b.position, u);
            tr.localRotation = Quat::Slerp(a.rotation, b.rotation, u);
        }
    }
    for (const ActivationTrack& track : activationTracks) {
        engine::GameObject* target = track.target.Get();
        if (!target) continue;
        const bool shown = time_ >= track.start && time_ < track.end;
        if (target->activeSelf() != shown) target->SetActive(shown);
    }
    // Walked by index: a signal may change the timeline.
    for (size_t i = 0; i < signals.size(); ++i) {
        const Signal& s = signals[i];
        if (s.time > previous && s.time <= time_ && s.action) {
            // The copy keeps the callable alive if the action alters `signals` and invalidates
            // `s`.
            auto action = s.action;
            action();
        }
    }
}

}  // namespace platform::timeline
