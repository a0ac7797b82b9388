// A behaviour attached to a game object. The world calls the life-cycle steps:
//   Awake      once, when the object is first active (for components added while a scene or
//              a batch is being built: after the whole batch is built, in creation order);
//   OnEnable   each time it becomes enabled and active;
//   Start      once, before its first Update;
//   FixedUpdate each fixed step; Update / LateUpdate each frame; OnGUI in the drawing step;
//   OnDisable  when it stops being enabled and active; OnDestroy once, on the way out.
// A disabled component gets Awake but no OnEnable, Start or Update.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
struct Contact;

// Identifies a started routine, for StopCoroutine.
struct RoutineId {
    unsigned long long value = 0;
    explicit operator bool() const { return value != 0; }
};

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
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
    friend class World;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool onEnableCalled_ = false;  // between OnEnable and OnDisable
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;       // destroy queued or done; no more callbacks
    bool callUpdates_ = false;     // started, enabled, active and not destroyed
};

}  // namespace engine
