// The services of a world, in order of adding. Walks go by index over the count at the start
// of the walk: a system added from a hook joins from the next walk on. A lookup by type searches
// once and then answers from a list indexed by type, so frame code may look systems up freely.
#pragma once

#include <atomic>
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
        const std::size_t id = TypeId<T>();
        if (id < found_.size() && found_[id]) return static_cast<T*>(found_[id]);
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                if (id >= found_.size()) found_.resize(id + 1, nullptr);
                found_[id] = s.get();
                return t;
            }
        return nullptr;
    }
    // Calls `hook` on each system present when the walk begins.
    template <class Hook>
    void ForEach(Hook&& hook) const {
        for (std::size_t i = 0, n = systems_.size(); i < n; ++i) hook(*systems_[i]);
    }
    void Clear() {
        found_.clear();
        systems_.clear();
    }

private:
    // A small number per looked-up type, the same in every list.
    template <class T>
    static std::size_t TypeId() {
        static const std::size_t id = NextTypeId();
        return id;
    }
    static std::size_t NextTypeId() {
        static std::atomic<std::size_t> next{0};
        return next.fetch_add(1);
    }

    std::vector<std::unique_ptr<WorldSystem>> systems_;
    // The first system of each type found so far, by TypeId (null: not looked up, or none).
    mutable std::vector<WorldSystem*> found_;
};

}  // namespace engine
