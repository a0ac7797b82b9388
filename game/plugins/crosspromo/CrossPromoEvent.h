// A static event of the cross-promotion layer: handlers added and removed by id, called in the
// order they were added. Raising calls the handlers present when it began, so a handler may add
// or remove others (a removed one that has not run yet is still called this time).
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace game {

template <class... Args>
class CrossPromoEvent {
public:
    using Handler = std::function<void(Args...)>;

    // Returns the id that removes the handler.
    int Add(Handler handler) {
        handlers_.emplace_back(++lastId_, std::move(handler));
        return lastId_;
    }
    void Remove(int id) {
        std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
    }
    int count() const { return static_cast<int>(handlers_.size()); }

    void Raise(Args... args) const {
        const auto handlers = handlers_;
        for (const auto& [id, handler] : handlers)
            if (handler) handler(args...);
    }

private:
    std::vector<std::pair<int, Handler>> handlers_;
    int lastId_ = 0;
};

}  // namespace game
