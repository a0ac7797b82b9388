// Drives a world in whole frames of a fixed length, keeping count of the real time passed, so a
// test can step to a moment ("just before 3 s", "at 3 s") at any frame rate.
#pragma once

#include <cmath>

#include "engine/core/World.h"

namespace hrtest {

class FrameClock {
public:
    FrameClock(engine::World& world, double frameSeconds) : world_(&world), frame_(frameSeconds) {}

    // The first frame, at time 0.
    void Launch() { world_->Tick(0); }
    // Runs frames until the last frame run is the first at or after `seconds` since Launch.
    void RunUntil(double seconds) {
        const long long target = static_cast<long long>(std::ceil(seconds / frame_ - 1e-9));
        while (frames_ < target) Step();
    }
    // Runs frames up to the last one before `seconds`.
    void RunUntilJustBefore(double seconds) {
        const long long target = static_cast<long long>(std::ceil(seconds / frame_ - 1e-9)) - 1;
        while (frames_ < target) Step();
    }
    void Step() {
        world_->Tick(frame_);
        ++frames_;
    }
    double now() const { return static_cast<double>(frames_) * frame_; }

private:
    engine::World* world_;
    double frame_;
    long long frames_ = 0;
};

}  // namespace hrtest
