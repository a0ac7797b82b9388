#include "engine/core/Scheduler.h"

#include <cassert>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr double kTimeEpsilon = 1e-7;

// How many entries ahead a walk asks for memory: enough to cover the wait for a cache miss
// with the work of the entries between.
constexpr std::size_t kFetchAhead = 8;

// Keeps the scheduler's notion of "the routine running now" right across nested starts.
class CurrentRoutineScope {
public:
    explicit CurrentRoutineScope(detail::RoutineCursor cursor) : previous_(detail::CurrentRoutine()) {
        detail::SetCurrentRoutine(cursor);
    }
    ~CurrentRoutineScope() { detail::SetCurrentRoutine(previous_); }

private:
    detail::RoutineCursor previous_;
};
}  // namespace

Scheduler::Scheduler(const Time& clock) : clock_(&clock) { routines_.clock = &clock; }

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
    routines_.Clear();
    invokes_.clear();
}

// ---------------------------------------------------------------- starts and stops

RoutineId Scheduler::Start(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    if (!owner.gameObject().activeInHierarchy() || owner.destroyed_) {
        Log::Error("Coroutine couldn't be started because the game object '" + owner.gameObject().name() + "' is inactive");
        return {};
    }
    const unsigned long long id = nextRoutineId_++;
    const std::size_t i = routines_.Add(routine.Release(), id, Handle<Component>(&owner), &owner);
    ++owner.routineCount_;
    {
        // A wait begun here counts from this moment, as one begun during Update, even when the
        // start comes from a routine of the end-of-frame pass.
        const bool endOfFramePass = std::exchange(routines_.endOfFramePass, false);
        CurrentRoutineScope scope({&routines_, i});
        routines_.slots[i].top.resume();
        routines_.endOfFramePass = endOfFramePass;
    }
    // NOTE: by index from here on: the routine may have started others, which moves the slots.
    detail::RoutineSlot& slot = routines_.slots[i];
    if (slot.kind != detail::WaitKind::Unarmed) return RoutineId{id};  // its awaiter wrote the wait
    if (slot.top.done()) {
        routines_.DestroyFrames(i);  // the top is the root: a child still running would be the top
        StopAt(i);
    } else if (slot.running) {
        // Suspended by an awaiter the scheduler does not know: resumed in the next frame.
        routines_.Arm(i, detail::WaitKind::None, 0);
    }
    return RoutineId{id};
}

void Scheduler::StopAt(std::size_t i) {
    detail::RoutineSlot& slot = routines_.slots[i];
    if (!slot.running) return;
    slot.running = false;
    --routines_.records[i].ownerKey->routineCount_;  // running: its owner is alive
    routinesEnded_ = true;
}

void Scheduler::Stop(Component& owner, RoutineId id) {
    if (owner.routineCount_ == 0) return;
    for (std::size_t i = 0, n = routines_.size(); i < n; ++i)
        if (routines_.records[i].id == id.value && routines_.records[i].ownerKey == &owner) {
            StopAt(i);
            return;
        }
}

void Scheduler::StopAll(const Component& owner) {
    if (owner.routineCount_ == 0) return;
    for (std::size_t i = 0, n = routines_.size(); i < n && owner.routineCount_ > 0; ++i)
        if (routines_.records[i].ownerKey == &owner) StopAt(i);
}

void Scheduler::StopAllOn(const GameObject& object) {
    unsigned running = 0;
    for (auto& c : object.components()) running += c->routineCount_;
    if (running == 0) return;
    for (std::size_t i = 0, n = routines_.size(); i < n; ++i)
        if (routines_.slots[i].running && routines_.records[i].ownerKey->gameObject_ == &object) StopAt(i);
}

void Scheduler::StopDestroyedOwners() {
    // A routine not yet stopped has a live owner, so reading it is safe.
    for (std::size_t i = 0, n = routines_.size(); i < n; ++i)
        if (routines_.slots[i].running && routines_.records[i].ownerKey->destroyed_) StopAt(i);
}

int Scheduler::runningCount() const {
    int n = 0;
    for (const detail::RoutineSlot& slot : routines_.slots)
        if (slot.running) ++n;
    return n;
}

// ---------------------------------------------------------------- resuming

// Inlined into the pass: a call would save and restore the registers of the walk per resume.
[[gnu::always_inline]] inline void Scheduler::ResumeRoutine(std::size_t i) {
    // NOTE: no liveness test here, on the hot path: deactivating or destroying the owner
    // stops its routines at once (the world calls StopAllOn, StopAll, StopDestroyedOwners).
    assert(routines_.records[i].owner && !routines_.records[i].owner->destroyed_ &&
           routines_.records[i].owner->gameObject().activeInHierarchy() &&
           "a routine outlived its owner: every path that deactivates or destroys an owner must stop its routines");
    detail::RoutineSlot& slot = routines_.slots[i];
    const Routine::Handle top = slot.top;
    if (slot.kind == detail::WaitKind::Until) top.promise().wait.predicate = nullptr;  // what it captured goes now
    slot.kind = detail::WaitKind::Unarmed;  // until its next awaiter writes the next wait
    detail::g_currentRoutine.index = i;
    top.resume();
    // NOTE: by index: the routine may have started others, which moves the slots.
    if (routines_.slots[i].kind == detail::WaitKind::Unarmed) FinishUnarmedResume(i);
}

template <bool EndOfFrame>
void Scheduler::ResumeReadyRoutines() {
    const long long frame = clock_->frameCount;
    const double now = clock_->time + kTimeEpsilon;
    const double nowReal = clock_->unscaledTime + kTimeEpsilon;
    // Index walk over the count at the start: a routine may start others, which are appended
    // (and have run up to their first wait already).
    for (std::size_t i = 0, n = routines_.size(); i < n; ++i) {
        // NOTE: the frames lie all over the heap: asking for the one a few routines ahead lets
        // its memory arrive while the ones between run, as a walk of a contiguous array would.
        if (i + kFetchAhead < n) __builtin_prefetch(routines_.slots[i + kFetchAhead].top.address());
        const detail::RoutineSlot& slot = routines_.slots[i];
        if (!slot.running) continue;
        // Waits are read from the slot: a routine not ready costs no touch of its owner or frame.
        const bool later = slot.armedFrame < frame;
        if (slot.kind == detail::WaitKind::NextFrame) {  // the common wait, ahead of the others
            if (!EndOfFrame && later) ResumeRoutine(i);
            continue;
        }
        bool ready = false;
        switch (slot.kind) {
            case detail::WaitKind::None:
            case detail::WaitKind::NextFrame: ready = !EndOfFrame && later; break;
            case detail::WaitKind::ScaledSeconds: ready = !EndOfFrame && later && now >= slot.deadline; break;
            case detail::WaitKind::RealSeconds: ready = !EndOfFrame && later && nowReal >= slot.deadline; break;
            case detail::WaitKind::EndOfFrame: ready = EndOfFrame && (later || !slot.armedAtEndOfFrame); break;
            case detail::WaitKind::Until: {
                if (EndOfFrame || !later) break;
                const auto& predicate = slot.top.promise().wait.predicate;
                // The predicate may start routines: nothing of the slot is read after it.
                ready = predicate && *predicate && (*predicate)();
                break;
            }
            case detail::WaitKind::Child:
            // The top is being resumed further up the stack (a start from inside a routine).
            case detail::WaitKind::Unarmed: break;
        }
        if (ready && routines_.slots[i].running) ResumeRoutine(i);
    }
}

void Scheduler::Resume(bool endOfFrame) {
    if (endOfFrame) {
        // Most frames no routine waits for the end of the frame: skip the walk.
        if (!routines_.endOfFrameArmed) {
            Compact();
            return;
        }
        routines_.endOfFrameArmed = false;  // set again by any routine that waits for the next one
    }
    routines_.endOfFramePass = endOfFrame;
    const detail::RoutineCursor previous = detail::CurrentRoutine();
    // The table for the whole pass; each resume sets only the index (ResumeRoutine).
    detail::SetCurrentRoutine({&routines_, 0});
    if (endOfFrame) ResumeReadyRoutines<true>();
    else ResumeReadyRoutines<false>();
    routines_.endOfFramePass = false;
    detail::SetCurrentRoutine(previous);
    Compact();
}

[[gnu::noinline, gnu::cold]] void Scheduler::FinishUnarmedResume(std::size_t i) {
    for (;;) {
        detail::RoutineSlot& slot = routines_.slots[i];
        const Routine::Handle top = slot.top;
        // A top that is not done is either the resumed one or a child it started (a child that
        // ends at once is popped by Routine::await_suspend), suspended by an awaiter the
        // scheduler does not know: it is resumed in the next frame.
        if (!top.done()) {
            routines_.Arm(i, detail::WaitKind::None, 0);
            return;
        }
        routines_.Pop(i);
        top.destroy();
        if (!slot.top) {
            StopAt(i);
            return;
        }
        if (!slot.running) return;
        // A child ended: its parent goes on at once.
        const Routine::Handle parent = slot.top;
        slot.kind = detail::WaitKind::Unarmed;
        detail::g_currentRoutine.index = i;
        parent.resume();
        if (routines_.slots[i].kind != detail::WaitKind::Unarmed) return;
    }
}

void Scheduler::Compact() {
    // A routine being resumed further up the stack (a routine that loaded a scene at once from
    // its start) must keep its frame: compaction waits for a later pass.
    if (!routinesEnded_ || detail::CurrentRoutine().table == &routines_) return;
    routinesEnded_ = false;
    routines_.Compact();
}

// ---------------------------------------------------------------- delayed calls

void Scheduler::AddInvoke(Component& owner, std::function<void()> action, double seconds) {
    invokes_.push_back({Handle<Component>(&owner), std::move(action), clock_->time + seconds});
}

void Scheduler::CancelInvokes(const Component& owner) {
    for (auto& inv : invokes_)
        if (inv.owner.Get() == &owner) inv.cancelled = true;
}

void Scheduler::CancelDestroyedOwners() {
    for (auto& inv : invokes_)
        if (!inv.cancelled && inv.owner && inv.owner->destroyed_) inv.cancelled = true;
}

void Scheduler::RunInvokes() {
    for (std::size_t i = 0, n = invokes_.size(); i < n; ++i) {
        if (invokes_[i].cancelled || !invokes_[i].owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (clock_->time + kTimeEpsilon < invokes_[i].deadline) continue;
        invokes_[i].cancelled = true;
        auto action = std::move(invokes_[i].action);  // the call may add invokes
        CallStep(*invokes_[i].owner.Get(), "Invoke", action);
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

}  // namespace engine
