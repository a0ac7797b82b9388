// Internal: the scheduler's records of the started routines. Not part of the public interface.
//
// Two arrays, index for index, in order of starting: the slots, read on every pass of the
// scheduler and kept small and contiguous; and the records, read only on starts, stops, child
// waits and compaction.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Component;
namespace detail {

struct RoutineSlot {
    Routine::Handle top;          // the top of the routine's stack: the one that waits now
    double deadline = 0;          // of a timed wait, set when it is armed
    long long armedFrame = 0;     // the frame in which the top's wait began
    WaitKind kind = WaitKind::None;  // the armed top's wait, read without touching its frame
    bool running = true;          // neither stopped nor finished
    bool armed = false;           // kind, deadline and armedFrame describe the top's wait
    bool armedAtEndOfFrame = false;
};

struct RoutineRecord {
    Routine::Handle root;                   // the started routine
    std::vector<Routine::Handle> children;  // the awaited children above it, innermost last
    unsigned long long id = 0;
    Handle<Component> owner;
    const Component* ownerKey = nullptr;  // compared after the owner is gone
};

struct RoutineTable {
    std::vector<RoutineSlot> slots;
    std::vector<RoutineRecord> records;

    std::size_t size() const { return slots.size(); }

    // Appends a routine; returns its index (stable until the next Compact).
    std::size_t Add(Routine::Handle root, unsigned long long id, Handle<Component> owner, const Component* ownerKey) {
        slots.emplace_back().top = root;
        records.push_back({root, {}, id, std::move(owner), ownerKey});
        return slots.size() - 1;
    }
    // `child` now runs on top of routine `i`; its wait is not armed yet.
    void Push(std::size_t i, Routine::Handle child) {
        records[i].children.push_back(child);
        slots[i].top = child;
        slots[i].armed = false;
    }
    // Removes the top of routine `i` (without freeing it); the top becomes null with the root.
    void Pop(std::size_t i) {
        RoutineRecord& r = records[i];
        if (!r.children.empty()) {
            r.children.pop_back();
            slots[i].top = r.children.empty() ? r.root : r.children.back();
        } else {
            r.root = {};
            slots[i].top = {};
        }
    }
    // Frees every frame of routine `i`, the top first.
    void DestroyFrames(std::size_t i) {
        RoutineRecord& r = records[i];
        for (auto it = r.children.rbegin(); it != r.children.rend(); ++it) it->destroy();
        r.children.clear();
        if (r.root) r.root.destroy();
        r.root = {};
        slots[i].top = {};
    }
    // Frees the routines no longer running and closes the gaps, keeping the order of starting.
    void Compact() {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            if (!slots[i].running) {
                DestroyFrames(i);
                continue;
            }
            if (kept != i) {
                slots[kept] = slots[i];
                records[kept] = std::move(records[i]);
            }
            ++kept;
        }
        slots.resize(kept);
        records.resize(kept);
    }
    void Clear() {
        for (std::size_t i = 0; i < slots.size(); ++i) DestroyFrames(i);
        slots.clear();
        records.clear();
    }
};

}  // namespace detail
}  // namespace engine
