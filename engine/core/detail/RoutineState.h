// Internal: the scheduler's record of one started routine. Not part of the public interface.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Component;
namespace detail {

struct RoutineState {
    // Read on every pass of the scheduler, so kept together at the front.
    Routine::Handle top;  // the top of `stack`: the routine that waits now
    bool stopped = false;
    bool finished = false;
    bool armed = false;  // the top's wait has its deadline set
    bool armedAtEndOfFrame = false;
    WaitKind armedKind = WaitKind::None;  // the armed top's wait, read without touching its frame
    long long armedFrame = 0;

    // The started routine at the bottom, the awaited children above it.
    std::vector<Routine::Handle> stack;
    unsigned long long id = 0;
    Handle<Component> owner;
    const Component* ownerKey = nullptr;  // compared after the owner is gone

    void Push(Routine::Handle h) {
        stack.push_back(h);
        top = h;
    }
    void Pop() {
        stack.pop_back();
        top = stack.empty() ? Routine::Handle{} : stack.back();
    }
    // Frees every frame, the top first.
    void DestroyFrames() {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
        stack.clear();
        top = {};
    }
};

}  // namespace detail
}  // namespace engine
