// A behaviour attached to a game object. The world calls the life-cycle steps:
//   Awake      once, when the object is first active (for components added while a scene or
//              a batch is being built: after the whole batch is built, in creation order);
//   OnEnable   each time it becomes enabled and active;
//   Start      once, before its first Update;
//   FixedUpdate each fixed step; Update / LateUpdate each frame; OnGUI in the drawing step;
//   OnDisable  when it stops being enabled and active; OnDestroy once, on the way out.
// A disabled component gets Awake but no OnEnable, Start or Update.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class ObjectRegistry;
class Scheduler;
class World;
namespace detail {
struct TypeBucket;
}

// Identifies a started routine, for StopCoroutine.
struct RoutineId {
    unsigned long long value = 0;
    explicit operator bool() const { return value != 0; }
};

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return *transform_; }
    World& world() const;

    bool enabled() const { return enabled_; }
    // Enables or disables the component; OnEnable / OnDisable run at once when the object is active.
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Starts a routine on this component; it runs now up to its first wait.
    // Returns an empty id when the object is inactive (the routine is not started).
    RoutineId StartCoroutine(Routine routine);
    void StopCoroutine(RoutineId id);
    void StopAllCoroutines();

    // Calls `action` after `seconds` of game time; cancelled when the component is destroyed.
    void Invoke(std::function<void()> action, double seconds);
    void CancelInvoke();

    template <class T>
    T* GetComponent() const;

    // Life-cycle steps, overridden by behaviours.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnGUI() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Application notices.
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    // Physics notices: `other` is the object touched or entered.
    virtual void OnCollisionEnter(GameObject& /*other*/) {}
    virtual void OnTriggerEnter(GameObject& /*other*/) {}
    virtual void OnTriggerExit(GameObject& /*other*/) {}

private:
    friend class GameObject;
    friend class ObjectRegistry;
    friend class Scheduler;
    friend class World;

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // its object's, kept here so transform() is one load
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnableCalled_ = false;  // between OnEnable and OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;       // destroy queued or done; no more callbacks
    bool callUpdates_ = false;     // started, enabled, active and not destroyed
    unsigned char frameSteps_ = 0xff;  // detail::FrameStep bits: the steps its type overrides
    unsigned routineCount_ = 0;        // routines running on it (the scheduler's count)
    unsigned long long serial_ = 0;    // order of adding, among all components of the world
    std::uint32_t typeId_ = 0;                  // detail::ComponentTypeId of its dynamic type
    std::uint32_t typeSlot_ = 0;                // its place in the registry's index of that type
    detail::TypeBucket* typeBucket_ = nullptr;  // that index
};

namespace detail {
// Logs the exception being handled, thrown by `step` of `component`: one error line naming the
// step, the component's type and its object's path.
void LogStepException(const Component& component, const char* step) noexcept;
}  // namespace detail

// Runs `call`, one step of `component` (a life-cycle step, a physics notice, a click, a delayed
// call); an exception escaping it is logged and goes no further, as for routines: one faulty
// behaviour costs its own step, and the frame goes on.
template <class Call>
void CallStep(const Component& component, const char* step, Call&& call) noexcept {
    try {
        call();
    } catch (...) {
        detail::LogStepException(component, step);
    }
}

namespace detail {
// The per-frame steps of a component type; the world walks, for each step, only the
// components whose type overrides it (the others would reach an empty default).
enum FrameStep : unsigned char { kFixedUpdateStep = 1, kUpdateStep = 2, kLateUpdateStep = 4, kOnGUIStep = 8 };

// True when T declares nothing under the step's name, so the call would reach Component's
// empty default. A private override or an overload makes it false: such a type is called.
template <class T>
inline constexpr bool kKeepsDefaultFixedUpdate =
    requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; };
template <class T>
inline constexpr bool kKeepsDefaultUpdate = requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; };
template <class T>
inline constexpr bool kKeepsDefaultLateUpdate =
    requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; };
template <class T>
inline constexpr bool kKeepsDefaultOnGUI = requires { requires std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>; };

// A small number for each component type that is added somewhere, from 1, so the registry
// finds a type's index without hashing its name.
std::uint32_t NextComponentTypeId();
template <class T>
std::uint32_t ComponentTypeId() {
    static const std::uint32_t id = NextComponentTypeId();
    return id;
}

template <class T>
constexpr unsigned char FrameStepsOf() {
    return static_cast<unsigned char>((kKeepsDefaultFixedUpdate<T> ? 0 : kFixedUpdateStep) |
                                      (kKeepsDefaultUpdate<T> ? 0 : kUpdateStep) |
                                      (kKeepsDefaultLateUpdate<T> ? 0 : kLateUpdateStep) |
                                      (kKeepsDefaultOnGUI<T> ? 0 : kOnGUIStep));
}
}  // namespace detail

}  // namespace engine
