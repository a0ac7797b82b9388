// Internal: the scheduler's record of one started routine. Not part of the public interface.
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Component;
namespace detail {

struct RoutineState {
    unsigned long long id = 0;
    Handle<Component> owner;
    const Component* ownerKey = nullptr;  // compared after the owner is gone
    // The started routine at the bottom, the awaited children above it; the top one waits.
    std::vector<Routine::Handle> stack;
    bool stopped = false;
    bool finished = false;
    bool armed = false;           // the top's wait has its deadline set
    long long armedFrame = 0;
    bool armedAtEndOfFrame = false;
};

}  // namespace detail
}  // namespace engine
