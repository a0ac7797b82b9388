// A world: every game object of the running game, the frame loop, time, timed routines,
// scenes and the services (physics, audio, UI, HTTP) that hook into the frame.
//
// One frame (Tick):
//   pending Starts → fixed steps for the game time accumulated (0.02 s each; systems'
//   OnFixedStep, then FixedUpdate) → Update → delayed calls → routines → LateUpdate →
//   drawing (OnGUI, systems' OnDraw) → end-of-frame routines → destroys → scene load.
// Nothing structural changes while a list is walked: destroys and scene loads are queued
// and applied at the end of the frame.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/detail/RoutineState.h"

namespace engine {

class World;

// A service that takes part in the frame. Each hook is called once per frame step named.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // At the start of a frame, before anything else (input, network progress).
    virtual void OnFrameBegin(World&) {}
    // Once per fixed step, before the components' FixedUpdate (physics).
    virtual void OnFixedStep(World&, double /*dt*/) {}
    // In the drawing step, after the components' OnGUI.
    virtual void OnDraw(World&) {}
    // Just before a game object is freed.
    virtual void OnObjectDestroyed(World&, GameObject&) {}
    // The game released assets no longer in use.
    virtual void OnUnloadUnusedAssets(World&) {}
};

using SceneBuilder = std::function<void(World&)>;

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
    // Creates an active root object. Its components' Awake runs when added (or when the
    // current batch ends).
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
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }

    // The first component of type T on an active object of the loaded scenes, or null.
    template <class T>
    T* FindObjectOfType() const {
        for (auto& o : objects_)
            if (o->activeInHierarchy() && !o->destroyPending())
                if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (o->activeInHierarchy() && !o->destroyPending())
                for (T* t : o->GetComponents<T>()) out.push_back(t);
        return out;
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
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneIndex() const { return activeSceneIndex_; }
    int sceneLoadCount() const { return sceneLoadCount_; }
    // Called after every scene load with the scene's name.
    void AddSceneLoadedListener(std::function<void(const std::string&)> listener);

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

    // ---- Systems
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        systems_.push_back(std::move(owned));
        return ref;
    }
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // ---- Used by GameObject and Component
    void OnComponentAdded(Component& component);
    void OnActivationChanged(GameObject& object, bool nowActive);
    void OnEnabledChanged(Component& component);
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(Component& owner, RoutineId id);
    void StopRoutines(const Component& owner);
    void AddInvoke(Component& owner, std::function<void()> action, double seconds);
    void CancelInvokes(const Component& owner);
    int runningRoutineCount() const;

private:
    struct Scene {
        int buildIndex;
        std::string name;
        SceneBuilder builder;
    };
    struct InvokeEntry {
        Handle<Component> owner;
        std::function<void()> action;
        double deadline;
        bool cancelled = false;
    };

    void RunPendingStarts();
    // Calls Step on each component of a per-frame list that is due for updates.
    template <void (Component::*Step)()>
    static void CallEach(const std::vector<Component*>& list);
    void RunFixedStep();
    void RunInvokes();
    void ResumeRoutines(bool endOfFrame);
    // The walk of a pass of ResumeRoutines.
    template <bool EndOfFrame>
    void ResumeReadyRoutines();
    // Resumes routine `i`, whose wait is over, and then the parents of the children that end.
    // Within a pass of ResumeRoutines, which sets the current routine's table.
    void ResumeRoutine(std::size_t i);
    // After the top of routine `i` was resumed and wrote no wait: pops the ended children
    // (resuming their parents) or arms a wait for an awaiter the scheduler does not know.
    void FinishUnarmedResume(std::size_t i);
    void CompactRoutines();
    // Marks routine `i` as ended; its frames are freed at the next compaction.
    void StopAt(std::size_t i);
    void ApplyDestroys();
    void ApplySceneLoad();
    // Destroys the subtrees under `roots` now: per root, OnDisable then OnDestroy of its
    // components and the systems' notice; the objects are freed together after the last root.
    void DestroyNow(const std::vector<Handle<GameObject>>& roots);
    void CallAwakeAndEnable(Component& c);
    void CallEnable(Component& c);
    void CallDisable(Component& c);
    void RefreshUpdateFlag(Component& c);
    // Drops the components matching `doomed` from the per-frame lists.
    void ForgetComponents(bool (*doomed)(const Component*));
    const Scene* FindScene(const std::string& name) const;
    const Scene* FindScene(int index) const;
    void BuildScene(const Scene& scene);

    Time time_;
    double fixedAccumulator_ = 0;
    Application application_;
    Random random_;
    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> behaviours_;        // every component, in order of adding
    // The components whose type overrides each per-frame step, in order of adding.
    std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_, guiDrawers_;
    std::vector<Handle<Component>> pendingStart_;
    std::vector<Handle<Component>> pendingAwake_;  // added while a batch is open
    int batchDepth_ = 0;
    std::vector<Handle<GameObject>> destroyQueue_;
    std::vector<Handle<Component>> componentDestroyQueue_;
    detail::RoutineTable routines_;
    unsigned long long nextRoutineId_ = 1;
    bool routinesEnded_ = false;  // some routine stopped or finished since the last compaction
    unsigned long long nextSerial_ = 1;
    std::vector<InvokeEntry> invokes_;
    std::vector<Scene> scenes_;
    // Index into scenes_ (not a pointer: registering more scenes may move them), or -1.
    std::ptrdiff_t pendingScene_ = -1;
    std::string activeScene_;
    int activeSceneIndex_ = -1;
    int sceneLoadCount_ = 0;
    int unloadCount_ = 0;
    bool inFrame_ = false;  // within Tick: structural changes must wait for the end of the frame
    std::vector<std::function<void(const std::string&)>> sceneLoadedListeners_;
};

}  // namespace engine
