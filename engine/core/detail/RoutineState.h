// Internal: the scheduler's records of the started routines. Not part of the public interface.
//
// Two arrays, index for index, in order of starting: the slots, read on every pass of the
// scheduler and kept small and contiguous; and the records, read only on starts, stops, child
// waits and compaction.
#pragma once

#include <cassert>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace engine {
class Component;
namespace detail {

// The wait fields are written by the top's awaiter as it suspends (RoutineTable::Arm), so the
// scheduler reads neither the frame nor the promise to learn the wait.
struct RoutineSlot {
    Routine::Handle top;          // the top of the routine's stack: the one that waits now
    double deadline = 0;          // of a timed wait, set when it is armed
    long long armedFrame = 0;     // the frame in which the top's wait began
    // The top's wait, read without touching its frame; unless Unarmed, deadline and armedFrame
    // describe it too.
    WaitKind kind = WaitKind::Unarmed;
    bool running = true;          // neither stopped nor finished
    bool armedAtEndOfFrame = false;
};

struct RoutineRecord {
    Routine::Handle root;                   // the started routine
    std::vector<Routine::Handle> children;  // the awaited children above it, innermost last
    unsigned long long id = 0;
    Handle<Component> owner;
    Component* ownerKey = nullptr;  // compared after the owner is gone; read only while running
};

struct RoutineTable {
    std::vector<RoutineSlot> slots;
    std::vector<RoutineRecord> records;
    const Time* clock = nullptr;   // the world's: the waits count from its time and frame
    bool endOfFramePass = false;   // the world is resuming the end-of-frame waits
    bool endOfFrameArmed = false;  // some routine began waiting for the end of a frame

    std::size_t size() const { return slots.size(); }

    // The top of routine `i` begins a wait now.
    void Arm(std::size_t i, WaitKind kind, double duration) {
        RoutineSlot& s = slots[i];
        s.kind = kind;
        if (kind == WaitKind::ScaledSeconds) s.deadline = clock->time + duration;
        else if (kind == WaitKind::RealSeconds) s.deadline = clock->unscaledTime + duration;
        else if (kind == WaitKind::EndOfFrame) endOfFrameArmed = true;
        s.armedFrame = clock->frameCount;
        s.armedAtEndOfFrame = endOfFramePass;
    }

    // Appends a routine; returns its index (stable until the next Compact).
    std::size_t Add(Routine::Handle root, unsigned long long id, Handle<Component> owner, Component* ownerKey) {
        slots.emplace_back().top = root;
        records.push_back({root, {}, id, std::move(owner), ownerKey});
        return slots.size() - 1;
    }
    // `child` now runs on top of routine `i`; its wait is not armed yet.
    void Push(std::size_t i, Routine::Handle child) {
        records[i].children.push_back(child);
        slots[i].top = child;
        slots[i].kind = WaitKind::Unarmed;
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

inline void WaitAwaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    const RoutineCursor current = g_currentRoutine;
    assert(current.table && "a routine waits only when resumed by the world that started it");
    // The promise's predicate is already empty (the scheduler clears it on resuming from a
    // WaitUntil), so only a WaitUntil pays for moving one. The scheduler calls it outside the
    // routine: what it throws is kept here, and the routine resumed to rethrow it.
    if (wait.predicate)
        h.promise().wait.predicate = std::make_unique<std::function<bool()>>([p = std::move(*wait.predicate), this] {
            try {
                return p();
            } catch (...) {
                failure = std::current_exception();
                return true;
            }
        });
    current.table->Arm(current.index, wait.kind, wait.duration);
}

}  // namespace detail
}  // namespace engine
