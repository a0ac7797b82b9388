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
    const detail::RoutineCursor current = detail::CurrentRoutine();
    assert(current.table && "co_await on a Routine only works inside a routine started with StartCoroutine");
    Handle child = Release();
    if (!child) return false;
    awaiting.promise().wait = {detail::WaitKind::Child, 0, {}};
    current.table->Push(current.index, child);
    child.resume();  // a started child runs at once up to its first wait
    // NOTE: through the table, not a reference: the child may start routines, which moves the slots.
    if (child.done() && current.table->slots[current.index].top == child) {
        current.table->Pop(current.index);
        child.destroy();
        awaiting.promise().wait = {};
        return false;  // finished without waiting: the awaiting routine goes straight on
    }
    return true;
}

}  // namespace engine
