// A world: every game object of the running game and the frame that drives them. The world
// is the facade game code talks to; the work is done by its parts, one job each:
//   ObjectRegistry  the objects, the per-frame lists and the per-type index (ObjectRegistry.h)
//   Scheduler       routines and delayed calls (Scheduler.h)
//   SceneManager    scene builders, queued loads, load listeners (SceneManager.h)
//   SystemList      the services that hook into the frame (SystemList.h, WorldSystem.h)
// The world itself runs the frame and the life cycle (Component.h) and applies destroys and
// scene loads.
//
// One frame (Tick):
//   systems' OnFrameBegin → pending Starts → fixed steps for the game time accumulated
//   (0.02 s each; systems' OnFixedStep, then FixedUpdate) → Update → delayed calls →
//   routines → LateUpdate → drawing (OnGUI, systems' OnDraw) → end-of-frame routines →
//   destroys → scene load.
// A frame's game time is its real time times the time scale, at most
// Time::kMaximumDeltaTime (1/3 s): however slow the frame and high the time scale, it runs
// at most 17 fixed steps.
// Nothing structural changes while a list is walked: destroys and scene loads are queued
// and applied at the end of the frame.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/ObjectRegistry.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Scheduler.h"
#include "engine/core/SystemList.h"
#include "engine/core/Time.h"
#include "engine/core/WorldSystem.h"

namespace engine {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- Frames and time
    // Runs one frame that took `realSeconds` of real time.
    void Tick(double realSeconds);
    Time& time() { return time_; }
    const Time& time() const { return time_; }

    // ---- Objects
    // Creates an active object (a root unless `parent` is given). Its components' Awake runs
    // when added (or when the current batch ends).
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Queues the object and its children for destruction at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // The object's root survives scene loads.
    void DontDestroyOnLoad(GameObject& object);
    // While a batch is open, components' Awake/OnEnable wait until the outermost EndBatch,
    // so a builder can wire fields first. Scene loads build inside a batch.
    void BeginBatch();
    void EndBatch();
    // Every live object, in creation order.
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return registry_.objects(); }

    // The first component of type T on an active object of the loaded scenes (in the order
    // of the objects' creation, then of the components on the object), or null. Looks only
    // at the components of the types that convert to T.
    template <class T>
    T* FindObjectOfType() const {
        return registry_.FindFirst<T>();
    }
    // Every such component, in the same order.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        return registry_.FindAll<T>();
    }
    // Active objects named `name` (any depth).
    std::vector<GameObject*> FindAllByName(const std::string& name, bool includeInactive = false) const;

    // ---- Scenes
    void RegisterScene(int buildIndex, std::string name, SceneBuilder builder);
    void RegisterScene(std::string name, SceneBuilder builder);  // loadable by name only
    // Queues a load for the end of the frame; it replaces every object not marked to persist.
    // Returns false (and logs) when no such scene is registered.
    bool LoadScene(int buildIndex);
    bool LoadScene(const std::string& name);
    // Loads at once; for the front end's first scene and for tests between frames. Not from
    // inside a frame (asserts): use LoadScene there.
    bool LoadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return scenes_.activeName(); }
    int activeSceneIndex() const { return scenes_.activeIndex(); }
    int sceneLoadCount() const { return scenes_.loadCount(); }
    // Calls `listener` after every scene load with the scene's name, until removed.
    SceneListenerId AddSceneLoadedListener(SceneLoadedListener listener);
    // The same, ending by itself when `owner` (an object or component) is freed.
    SceneListenerId AddSceneLoadedListener(Object& owner, SceneLoadedListener listener);
    // Ends a subscription; from a listener too (it is not called again).
    void RemoveSceneLoadedListener(SceneListenerId id);

    // ---- Assets
    // Releases assets no longer in use (systems drop unused caches) and collects garbage.
    void UnloadUnusedAssets();
    int unloadUnusedAssetsCount() const { return unloadCount_; }

    // ---- Application notices
    void SendApplicationPause(bool paused);
    // Quitting notices (OnApplicationQuit), then the front end flushes preferences.
    void SendApplicationQuit();

    Application& application() { return application_; }
    Random& random() { return random_; }

    // ---- Systems: added by the host, each once, before the first frame (or from a hook: it
    // joins from the next walk on).
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        return systems_.Add<T>(std::forward<Args>(args)...);
    }
    template <class T>
    T* GetSystem() const {
        return systems_.Get<T>();
    }

    // ---- Routines
    int runningRoutineCount() const { return scheduler_.runningCount(); }

private:
    // The life-cycle hooks, called by GameObject and Component only.
    friend class GameObject;
    friend class Component;
    void OnComponentAdded(Component& component);
    void OnActivationChanged(GameObject& object, bool nowActive);
    void OnEnabledChanged(Component& component);
    Scheduler& scheduler() { return scheduler_; }

    void RunPendingStarts();
    // Calls Step on each component of a per-frame list that is due for updates (an exception is
    // logged under `stepName`; the walk goes on).
    template <void (Component::*Step)()>
    static void CallEach(const std::vector<Component*>& list, const char* stepName);
    void RunFixedStep();
    void ApplyDestroys();
    void ApplySceneLoad();
    // Destroys the subtrees under `roots` now: per root, OnDisable then OnDestroy of its
    // components and the systems' notice; the objects are freed together after the last root.
    void DestroyNow(const std::vector<Handle<GameObject>>& roots);
    void CallAwakeAndEnable(Component& c);
    void CallEnable(Component& c);
    void CallDisable(Component& c);
    void RefreshUpdateFlag(Component& c);

    // Declared in the order of teardown, last first: the routines' frames may refer to
    // components, so the scheduler goes before the objects; the systems after them.
    Time time_;
    Application application_;
    Random random_;
    SystemList systems_;
    ObjectRegistry registry_;
    Scheduler scheduler_;
    SceneManager scenes_;

    double fixedAccumulator_ = 0;
    std::vector<Handle<Component>> pendingStart_;
    std::vector<Handle<Component>> pendingAwake_;  // added while a batch is open
    int batchDepth_ = 0;
    std::vector<Handle<GameObject>> destroyQueue_;
    std::vector<Handle<Component>> componentDestroyQueue_;
    int unloadCount_ = 0;
    bool inFrame_ = false;  // within Tick: structural changes must wait for the end of the frame
};

}  // namespace engine
