// The routine scheduler of a world: the routines started on components (C++20 coroutines,
// see Routine.h) and the delayed calls (Component::Invoke). The world resumes the routines
// whose wait is over once after Update and once at the end of the frame, and runs the
// delayed calls that are due after Update.
//
// A routine ends with its owner's object (deactivated or destroyed); the world tells the
// scheduler so. Stopping the routines of one component or object costs nothing when it runs
// none, and one walk of the table otherwise.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/detail/RoutineState.h"

namespace engine {

class GameObject;

class Scheduler {
public:
    // The waits count from `clock`'s time and frame.
    explicit Scheduler(const Time& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Starts `routine` on `owner` and runs it up to its first wait. Logs and returns an
    // empty id when the owner's object is inactive or the owner destroyed.
    RoutineId Start(Component& owner, Routine routine);
    void Stop(Component& owner, RoutineId id);
    void StopAll(const Component& owner);
    // Stops the routines of every component of `object` (not of its children).
    void StopAllOn(const GameObject& object);
    // Stops the routines whose owner is marked destroyed, in one walk.
    void StopDestroyedOwners();
    int runningCount() const;

    // Resumes the routines whose wait is over: the per-frame pass (after Update) or the
    // end-of-frame pass.
    void Resume(bool endOfFrame);
    // Frees the frames of the routines that ended, unless a routine is running now.
    void Compact();

    // Calls `action` after `seconds` of game time, unless cancelled or its owner is gone.
    void AddInvoke(Component& owner, std::function<void()> action, double seconds);
    void CancelInvokes(const Component& owner);
    // Cancels the delayed calls whose owner is marked destroyed.
    void CancelDestroyedOwners();
    // Runs the delayed calls that are due, in order of adding.
    void RunInvokes();

    // Frees every routine frame and delayed call (the world's teardown).
    void Clear();

private:
    struct InvokeEntry {
        Handle<Component> owner;
        std::function<void()> action;
        double deadline;
        bool cancelled = false;
    };

    template <bool EndOfFrame>
    void ResumeReadyRoutines();
    // Resumes routine `i`, whose wait is over, and then the parents of the children that end.
    // Within a pass of Resume, which sets the current routine's table.
    void ResumeRoutine(std::size_t i);
    // After the top of routine `i` was resumed and wrote no wait: pops the ended children
    // (resuming their parents) or arms a wait for an awaiter the scheduler does not know.
    void FinishUnarmedResume(std::size_t i);
    // Marks routine `i` as ended; its frames are freed at the next compaction.
    void StopAt(std::size_t i);

    const Time* clock_;
    detail::RoutineTable routines_;
    unsigned long long nextRoutineId_ = 1;
    bool routinesEnded_ = false;  // some routine stopped or finished since the last compaction
    std::vector<InvokeEntry> invokes_;
};

}  // namespace engine
