/*
 * Holds the parts of Component that need the full World and GameObject types. Enabling, routines
 * and delayed calls are passed on to the world or its scheduler with the component itself as
 * owner; the detail functions number component types and log exceptions escaping a step.
 */
#include "engine/core/Component.h"

#include <atomic>
#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

// fetch_add returns the old value, so ids start at 1 and 0 stays the unset typeId_. Relaxed order
// is enough, as only uniqueness matters.
std::uint32_t detail::NextComponentTypeId() {
    static std::atomic<std::uint32_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void detail::LogStepException(const Component& component, const char* step) noexcept {
    try {
        const std::string who = std::string(step) + " of " + ShortTypeName(component) + " on '" +
                                PrintableText(component.gameObject().Path()) + "' ended with an exception";
        try {
            // Rethrows the exception being handled to learn its type, so this must be called from
            // inside a catch block, as CallStep does; elsewhere it would terminate the program.
            throw;
        } catch (const std::exception& e) {
            Log::Error(who + ": " + PrintableText(e.what()));
        } catch (...) {
            Log::Error(who + " of unknown type");
        }
    } catch (...) {
        // Out of memory while describing it: nothing more can be said.
    }
}

Component::~Component() = default;

World& Component::world() const { return gameObject_->world(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Stored before the world is told, so isActiveAndEnabled already gives the new state there.
    enabled_ = enabled;
    world().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_->activeInHierarchy();
}

RoutineId Component::StartCoroutine(Routine routine) { return world().scheduler().Start(*this, std::move(routine)); }
void Component::StopCoroutine(RoutineId id) { world().scheduler().Stop(*this, id); }
void Component::StopAllCoroutines() { world().scheduler().StopAll(*this); }
void Component::Invoke(std::function<void()> action, double seconds) {
    world().scheduler().AddInvoke(*this, std::move(action), seconds);
}
void Component::CancelInvoke() { world().scheduler().CancelInvokes(*this); }

}  // namespace engine
