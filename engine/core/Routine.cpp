#include "engine/core/Routine.h"

#include <cassert>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/detail/RoutineState.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
        Log::Error("A routine ended with an unknown exception");
    }
}

bool Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) {
    detail::RoutineState* state = detail::CurrentRoutine();
    assert(state && "co_await on a Routine only works inside a routine started with StartCoroutine");
    Handle child = Release();
    if (!child) return false;
    child.promise().parent = awaiting;
    awaiting.promise().wait = {detail::WaitKind::Child, 0, 0, {}};
    state->Push(child);
    state->armed = false;
    child.resume();  // a started child runs at once up to its first wait
    if (child.done() && state->top == child) {
        state->Pop();
        child.destroy();
        awaiting.promise().wait = {};
        return false;  // finished without waiting: the awaiting routine goes straight on
    }
    return true;
}

}  // namespace engine
