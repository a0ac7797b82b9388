// Timed routines: C++20 coroutines started on a component with Component::StartCoroutine.
//
//   engine::Routine SceneLoading() {
//       co_await engine::WaitForSeconds(5);        // game time: stands still at time scale 0
//       co_await engine::WaitForSecondsRealtime(1); // real time: goes on at time scale 0
//       co_await engine::NextFrame();
//       co_await engine::WaitUntil([&] { return request.IsDone(); });
//       co_await OtherRoutine();                    // runs it to its end, then goes on
//   }
//
// A routine runs at once up to its first wait when started; after that it is resumed by the
// world once per frame, after Update, until it ends. A routine ends with its object: when the
// object is deactivated or destroyed (disabling the component alone does not stop it).
//
// An exception thrown out of an awaited routine comes out of the `co_await` in the routine that
// awaits it, as from a call. One that leaves the started routine ends it there, with one error
// line naming the component and its object; the frame goes on.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

namespace detail {
struct RoutineTable;

// Unarmed: in the scheduler's slot only, for a top that runs now or has not begun a wait yet.
enum class WaitKind : unsigned char { None, NextFrame, ScaledSeconds, RealSeconds, EndOfFrame, Until, Child, Unarmed };

// A condition to wait for. Held by pointer: the other waits then carry and free only a null
// pointer, which keeps NextFrame and the timed waits cheap.
using WaitPredicate = std::unique_ptr<std::function<bool()>>;

struct WaitState {
    WaitKind kind = WaitKind::None;
    double duration = 0;  // seconds, for the timed kinds; turned into a deadline as the wait begins
    WaitPredicate predicate;
};

// The routine being executed right now (set by the scheduler), so awaiters find their owner:
// its table and its index there.
struct RoutineCursor {
    RoutineTable* table = nullptr;
    std::size_t index = 0;
};
inline constinit thread_local RoutineCursor g_currentRoutine{};
inline RoutineCursor CurrentRoutine() { return g_currentRoutine; }
inline void SetCurrentRoutine(RoutineCursor cursor) { g_currentRoutine = cursor; }
}  // namespace detail

class Routine {
public:
    struct promise_type {
        detail::WaitState wait;
        // Where an exception that leaves this routine goes when a routine awaits it; null for
        // a started routine, whose exception is logged.
        std::exception_ptr* rethrowTo = nullptr;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    // Gives up ownership of the coroutine frame (the scheduler takes it).
    Handle Release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine runs it as a child: the awaiting routine resumes when the child ends.
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<promise_type> awaiting);
    // Rethrows what the child threw, in the awaiting routine.
    void await_resume() {
        if (childException_) std::rethrow_exception(std::exchange(childException_, {}));
    }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
    std::exception_ptr childException_;  // of the child this awaits
};

namespace detail {
// Base of the simple awaiters: writes what the routine waits for into its slot of the
// scheduler's table (found through the current-routine cursor), then suspends. Only a
// WaitUntil leaves something in the promise: its predicate.
struct WaitAwaiter {
    WaitState wait;
    std::exception_ptr failure;  // thrown by a WaitUntil's condition: rethrown in the routine
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);  // in detail/RoutineState.h
    void await_resume() const {
        if (failure) std::rethrow_exception(failure);
    }
};
}  // namespace detail

// Waits `seconds` of game time (scaled by the time scale).
inline detail::WaitAwaiter WaitForSeconds(double seconds) {
    return {{detail::WaitKind::ScaledSeconds, seconds, {}}, {}};
}
// Waits `seconds` of real time, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(double seconds) {
    return {{detail::WaitKind::RealSeconds, seconds, {}}, {}};
}
// Resumes in the next frame's routine step.
inline detail::WaitAwaiter NextFrame() { return {{detail::WaitKind::NextFrame, 0, {}}, {}}; }
// Resumes at the end of this frame, after drawing.
inline detail::WaitAwaiter WaitForEndOfFrame() { return {{detail::WaitKind::EndOfFrame, 0, {}}, {}}; }
// Resumes in the first routine step (from the next frame on) in which `predicate` holds.
// An exception thrown by `predicate` resumes the routine at once and comes out of this wait.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> predicate) {
    return {{detail::WaitKind::Until, 0, std::make_unique<std::function<bool()>>(std::move(predicate))}, {}};
}
inline detail::WaitAwaiter WaitWhile(std::function<bool()> predicate) {
    return WaitUntil([p = std::move(predicate)] { return !p(); });
}

}  // namespace engine

// The scheduler's table, which the awaiters above write into.
#include "engine/core/detail/RoutineState.h"
