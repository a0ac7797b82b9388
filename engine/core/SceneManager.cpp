/*
 * Keeps the table of scenes, at most one pending request, and the listeners told after a load.
 * Queue only records a position in scenes_; TakeQueued hands out a copy of that scene, BeginLoad
 * makes it the active one, and FinishLoad counts the load and calls the listeners.
 */
#include "engine/core/SceneManager.h"

#include <utility>

#include "engine/core/Log.h"

namespace engine {

void SceneManager::Register(int buildIndex, std::string name, SceneBuilder builder) {
    scenes_.push_back({buildIndex, std::move(name), std::move(builder)});
}

const SceneManager::Scene* SceneManager::Find(const std::string& name) const {
    for (auto& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}

const SceneManager::Scene* SceneManager::Find(int index) const {
    // A scene with a negative index can be reached by name only, so it must not match here.
    if (index < 0) return nullptr;
    for (auto& s : scenes_)
        if (s.buildIndex == index) return &s;
    return nullptr;
}

bool SceneManager::Queue(int buildIndex) {
    const Scene* s = Find(buildIndex);
    if (!s) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded because it is not registered");
        return false;
    }
    // A position, unlike a pointer, stays right when Register makes scenes_ grow and move. A later
    // request replaces this one, while one for an unknown scene leaves it in place.
    queued_ = s - scenes_.data();
    return true;
}

bool SceneManager::Queue(const std::string& name) {
    const Scene* s = Find(name);
    if (!s) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not registered");
        return false;
    }
    queued_ = s - scenes_.data();
    return true;
}

std::optional<SceneManager::Scene> SceneManager::TakeQueued() {
    if (queued_ < 0) return std::nullopt;
    Scene scene = scenes_[static_cast<std::size_t>(queued_)];
    queued_ = -1;
    return scene;
}

void SceneManager::BeginLoad(const Scene& scene) {
    activeName_ = scene.name;
    activeIndex_ = scene.buildIndex;
}

void SceneManager::FinishLoad(const Scene& scene) {
    ++loadCount_;
    Log::Info("Scene loaded: " + scene.name +
              (scene.buildIndex >= 0 ? " (build index " + std::to_string(scene.buildIndex) + ")" : " (by name only)"));
    // By index over the count at the start: a listener may add listeners (told from the next
    // load on) or remove some (dropped below).
    notifying_ = true;
    for (std::size_t i = 0, n = listeners_.size(); i < n; ++i) {
        if (listeners_[i].id == 0) continue;
        if (listeners_[i].owned && !listeners_[i].owner) {
            // Only marked here, as erasing would shift the entries the loop has yet to reach; the
            // sweep after the loop removes it.
            listeners_[i].id = 0;
            continue;
        }
        SceneLoadedListener call = listeners_[i].call;  // the call may add listeners, which moves them
        call(scene.name);
    }
    notifying_ = false;
    std::erase_if(listeners_, [](const Listener& l) { return l.id == 0 || (l.owned && !l.owner); });
}

void SceneManager::RemoveListener(SceneListenerId id) {
    if (!id) return;
    // During a notice the entry is only marked: FinishLoad is walking the list.
    if (notifying_) {
        for (auto& l : listeners_)
            if (l.id == id.value) l.id = 0;
        return;
    }
    std::erase_if(listeners_, [&](const Listener& l) { return l.id == id.value; });
}

// `owned` is stored apart from `owner` because an empty handle alone can't tell a listener without
// an owner from one whose owner was freed.
SceneListenerId SceneManager::AddListener(SceneLoadedListener listener, Handle<Object> owner, bool owned) {
    const unsigned long long id = nextListenerId_++;
    listeners_.push_back({id, std::move(listener), std::move(owner), owned});
    return SceneListenerId{id};
}

// An owner may be freed between loads while its entry stays until the next FinishLoad, so such
// entries are left out of the count.
std::size_t SceneManager::listenerCount() const {
    std::size_t n = 0;
    for (auto& l : listeners_)
        if (l.id != 0 && (!l.owned || l.owner)) ++n;
    return n;
}

}  // namespace engine
