// The scenes of a world: the table of builders (by build index and by name), the load queued
// for the end of the frame, which scene is loaded, and the listeners told of each load. The
// world carries a load out (destroys what does not persist, builds in a batch) and then calls
// FinishLoad, which logs "Scene loaded: NAME (build index N)" and tells the listeners.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class World;

using SceneBuilder = std::function<void(World&)>;
using SceneLoadedListener = std::function<void(const std::string& sceneName)>;

// Identifies a scene-load listener, for World::RemoveSceneLoadedListener.
struct SceneListenerId {
    unsigned long long value = 0;
    explicit operator bool() const { return value != 0; }
};

class SceneManager {
public:
    struct Scene {
        int buildIndex;  // -1: loadable by name only
        std::string name;
        SceneBuilder builder;
    };

    void Register(int buildIndex, std::string name, SceneBuilder builder);
    // Queues a load; false (and one error line) when no such scene is registered.
    bool Queue(int buildIndex);
    bool Queue(const std::string& name);
    // The queued scene (a copy: a builder may register more, which moves the table), now no
    // longer queued; or nothing.
    std::optional<Scene> TakeQueued();
    // The scene is about to be built: it is the active one from now on.
    void BeginLoad(const Scene& scene);
    // The scene was built: logs the load and tells the listeners.
    void FinishLoad(const Scene& scene);

    const std::string& activeName() const { return activeName_; }
    int activeIndex() const { return activeIndex_; }
    int loadCount() const { return loadCount_; }

    // `owner`, when given, ends the subscription when it is freed.
    SceneListenerId AddListener(SceneLoadedListener listener, Handle<Object> owner, bool owned);
    void RemoveListener(SceneListenerId id);
    std::size_t listenerCount() const;

private:
    struct Listener {
        unsigned long long id;
        SceneLoadedListener call;
        Handle<Object> owner;
        bool owned;  // ends with `owner`
    };
    const Scene* Find(const std::string& name) const;
    const Scene* Find(int index) const;

    std::vector<Scene> scenes_;
    // Index into scenes_ (not a pointer: registering more scenes may move them), or -1.
    std::ptrdiff_t queued_ = -1;
    std::string activeName_;
    int activeIndex_ = -1;
    int loadCount_ = 0;
    std::vector<Listener> listeners_;
    unsigned long long nextListenerId_ = 1;
    bool notifying_ = false;  // within FinishLoad's walk of the listeners
};

}  // namespace engine
