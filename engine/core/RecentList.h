// A record that keeps only its most recent `capacity` entries, oldest first: for the lists a long
// session would otherwise grow without bound (requests the game made, calls an SDK stand-in got,
// events a service accepted) that the developer overlay, the scenario runner and tests read.
//
// Entries are numbered in the order they came, from 0, for the life of the list (a clear does not
// start the numbering again): entry i of the list is number firstNumber() + i. A reader that
// remembers the number it has read up to tells the new entries from the ones it saw, also after
// older ones were dropped or the list was cleared.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class RecentList {
public:
    using value_type = T;
    using const_iterator = typename std::deque<T>::const_iterator;
    using iterator = const_iterator;

    explicit RecentList(std::size_t capacity) : capacity_(capacity) {
        assert(capacity > 0 && "a RecentList keeps at least one entry");
    }

    // Adds an entry; past the capacity the oldest is dropped.
    void push_back(T value) {
        if (items_.size() == capacity_) items_.pop_front();
        items_.push_back(std::move(value));
        ++total_;
    }
    // Forgets every entry; the numbering goes on.
    void clear() { items_.clear(); }

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::size_t capacity() const { return capacity_; }
    // Entry i, 0 the oldest kept.
    const T& operator[](std::size_t i) const { return items_[i]; }
    const T& front() const { return items_.front(); }
    const T& back() const { return items_.back(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // How many entries were ever added.
    std::uint64_t total() const { return total_; }
    // The number of the oldest entry kept (total() when the list is empty).
    std::uint64_t firstNumber() const { return total_ - items_.size(); }

    friend bool operator==(const RecentList& list, const std::vector<T>& values) {
        return list.items_.size() == values.size() && std::equal(values.begin(), values.end(), list.items_.begin());
    }

private:
    std::size_t capacity_;
    std::deque<T> items_;
    std::uint64_t total_ = 0;
};

}  // namespace engine
