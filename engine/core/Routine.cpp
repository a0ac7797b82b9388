#include "engine/core/Routine.h"

#include <cassert>
#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/detail/RoutineState.h"

namespace engine {
namespace {
// "Routine of SplashScript on 'Canvas/Splash'", for the routine running now.
std::string DescribeCurrentRoutine() {
    const detail::RoutineCursor current = detail::CurrentRoutine();
    const Component* owner = current.table && current.index < current.table->size()
                                 ? current.table->records[current.index].owner.Get()
                                 : nullptr;
    if (!owner) return "A routine";
    return "Routine of " + ShortTypeName(*owner) + " on '" + PrintableText(owner->gameObject().Path()) + "'";
}
}  // namespace

void Routine::promise_type::unhandled_exception() {
    if (rethrowTo) {
        *rethrowTo = std::current_exception();
        return;
    }
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(DescribeCurrentRoutine() + " ended with an exception: " + PrintableText(e.what()));
    } catch (...) {
        Log::Error(DescribeCurrentRoutine() + " ended with an exception of unknown type");
    }
}

bool Routine::await_suspend(std::coroutine_handle<promise_type> awaiting) {
    const detail::RoutineCursor current = detail::CurrentRoutine();
    assert(current.table && "co_await on a Routine only works inside a routine started with StartCoroutine");
    Handle child = Release();
    if (!child) return false;
    // A routine stopped during this step (StopAllCoroutines from inside it) starts no child:
    // it stays suspended until the scheduler frees it.
    if (!current.table->slots[current.index].running) {
        child.destroy();
        return true;
    }
    awaiting.promise().wait = {detail::WaitKind::Child, 0, {}};
    child.promise().rethrowTo = &childException_;
    current.table->Push(current.index, child);
    child.resume();  // a started child runs at once up to its first wait
    // NOTE: through the table, not a reference: the child may start routines, which moves the slots.
    if (child.done() && current.table->slots[current.index].top == child) {
        current.table->Pop(current.index);
        child.destroy();
        awaiting.promise().wait = {};
        // Finished without waiting: the awaiting routine goes straight on, unless the child
        // stopped it.
        return !current.table->slots[current.index].running;
    }
    return true;
}

}  // namespace engine
