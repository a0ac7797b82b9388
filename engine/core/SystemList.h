// The services of a world, in order of adding. Walks go by index over the count at the start
// of the walk: a system added from a hook joins from the next walk on.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/WorldSystem.h"

namespace engine {

class SystemList {
public:
    // Adds a system of type T at the end of the list.
    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        systems_.push_back(std::move(owned));
        return ref;
    }
    // The system of type T (or derived from it), or null.
    template <class T>
    T* Get() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }
    // Calls `hook` on each system present when the walk begins.
    template <class Hook>
    void ForEach(Hook&& hook) const {
        for (std::size_t i = 0, n = systems_.size(); i < n; ++i) hook(*systems_[i]);
    }
    void Clear() { systems_.clear(); }

private:
    std::vector<std::unique_ptr<WorldSystem>> systems_;
};

}  // namespace engine
