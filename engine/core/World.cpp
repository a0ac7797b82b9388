#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr double kTimeEpsilon = 1e-7;

// How many entries ahead a walk asks for memory: enough to cover the wait for a cache miss
// with the work of the entries between.
constexpr std::size_t kFetchAhead = 8;

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectSubtree(child->gameObject(), out);
}
}  // namespace

World::World() : scheduler_(time_) {}

World::~World() {
    // Routine frames may refer to components: free them first, then the objects, then the
    // systems (a component's destructor may still reach one).
    scheduler_.Clear();
    registry_.Clear();
    systems_.Clear();
}

// ---------------------------------------------------------------- frame

// NOTE: the components lie all over the heap; asking for the one a few entries ahead lets its
// memory arrive while the ones between run, as a walk of a contiguous array would.
template <void (Component::*Step)()>
void World::CallEach(const std::vector<Component*>& list, const char* stepName) {
    // Index walk over the length at the start: a call may add components (they wait for Start).
    for (std::size_t i = 0, n = list.size(); i < n; ++i) {
        if (i + kFetchAhead < n) __builtin_prefetch(list[i + kFetchAhead]);
        Component* c = list[i];
        if (c->callUpdates_) CallStep(*c, stepName, [c] { (c->*Step)(); });
    }
}

void World::Tick(double realSeconds) {
    struct FrameScope {
        bool& flag;
        explicit FrameScope(bool& f) : flag(f) { flag = true; }
        ~FrameScope() { flag = false; }
    } frameScope(inFrame_);
    if (realSeconds < 0) realSeconds = 0;
    time_.frameCount++;
    time_.unscaledDeltaTime = realSeconds;
    time_.unscaledTime += realSeconds;
    // Capped after scaling: a slow frame at a high time scale must not run hundreds of
    // fixed steps (each of which makes the next frame slower still).
    const double scaled = std::min(realSeconds * static_cast<double>(std::max(0.0f, time_.timeScale)), Time::kMaximumDeltaTime);
    time_.deltaTime = scaled;
    time_.time += scaled;

    systems_.ForEach([this](WorldSystem& s) { s.OnFrameBegin(*this); });
    RunPendingStarts();

    fixedAccumulator_ += scaled;
    while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        RunFixedStep();
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    RunPendingStarts();
    CallEach<&Component::Update>(registry_.updaters(), "Update");
    scheduler_.RunInvokes();
    scheduler_.Resume(false);
    CallEach<&Component::LateUpdate>(registry_.lateUpdaters(), "LateUpdate");
    CallEach<&Component::OnGUI>(registry_.guiDrawers(), "OnGUI");
    systems_.ForEach([this](WorldSystem& s) { s.OnDraw(*this); });
    scheduler_.Resume(true);
    ApplyDestroys();
    ApplySceneLoad();
}

void World::RunFixedStep() {
    systems_.ForEach([this](WorldSystem& s) { s.OnFixedStep(*this, time_.fixedDeltaTime); });
    CallEach<&Component::FixedUpdate>(registry_.fixedUpdaters(), "FixedUpdate");
}

void World::RunPendingStarts() {
    // A Start may enable further components; their Start runs in the same pass (bounded).
    for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& h : batch) {
            Component* c = h.Get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || c->destroyed_ || !c->onEnableCalled_) continue;
            c->started_ = true;
            CallStep(*c, "Start", [c] { c->Start(); });
            RefreshUpdateFlag(*c);
        }
    }
}

// ---------------------------------------------------------------- objects

GameObject& World::CreateObject(std::string name, Transform* parent) {
    GameObject& ref = registry_.Create(*this, std::move(name));
    if (parent) ref.transform().SetParent(parent);
    return ref;
}

void World::Destroy(GameObject& object) {
    if (object.destroyPending_) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(object, subtree);
    for (GameObject* o : subtree) o->destroyPending_ = true;
    destroyQueue_.emplace_back(&object);
}

void World::Destroy(Component& component) { componentDestroyQueue_.emplace_back(&component); }

void World::DontDestroyOnLoad(GameObject& object) {
    Transform* t = &object.transform();
    while (t->parent()) t = t->parent();
    t->gameObject().persistent_ = true;
}

void World::BeginBatch() { ++batchDepth_; }

void World::EndBatch() {
    assert(batchDepth_ > 0 && "EndBatch without BeginBatch");
    if (--batchDepth_ > 0) return;
    // Awake of one component may add others: walk by index.
    for (std::size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i].Get();
        if (c && !c->destroyed_ && c->gameObject().activeInHierarchy()) CallAwakeAndEnable(*c);
    }
    pendingAwake_.clear();
}

std::vector<GameObject*> World::FindAllByName(const std::string& name, bool includeInactive) const {
    return registry_.FindAllByName(name, includeInactive);
}

// ---------------------------------------------------------------- life cycle

void World::OnComponentAdded(Component& c) {
    registry_.Register(c);
    if (batchDepth_ > 0) {
        pendingAwake_.emplace_back(&c);
        return;
    }
    if (c.gameObject().activeInHierarchy()) CallAwakeAndEnable(c);
}

void World::CallAwakeAndEnable(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        CallStep(c, "Awake", [&c] { c.Awake(); });
    }
    // Awake may have disabled, deactivated or destroyed it.
    if (c.enabled_ && !c.destroyed_ && !c.onEnableCalled_ && c.gameObject().activeInHierarchy()) CallEnable(c);
}

void World::CallEnable(Component& c) {
    c.onEnableCalled_ = true;
    CallStep(c, "OnEnable", [&c] { c.OnEnable(); });
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.emplace_back(&c);
    }
    RefreshUpdateFlag(c);
}

void World::CallDisable(Component& c) {
    c.onEnableCalled_ = false;
    RefreshUpdateFlag(c);
    CallStep(c, "OnDisable", [&c] { c.OnDisable(); });
}

void World::RefreshUpdateFlag(Component& c) {
    c.callUpdates_ = c.started_ && c.enabled_ && c.onEnableCalled_ && !c.destroyed_ && c.gameObject().activeInHierarchy();
}

void World::OnActivationChanged(GameObject& object, bool nowActive) {
    // Index walk: a callback may add components to this object.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        if (nowActive) {
            if (batchDepth_ > 0 && !c.awoken_) continue;  // the batch wakes it
            CallAwakeAndEnable(c);
        } else if (c.onEnableCalled_) {
            CallDisable(c);
        }
    }
    // The routines end with the object: one walk for all its components, none when they run
    // no routine.
    if (!nowActive) scheduler_.StopAllOn(object);
}

void World::OnEnabledChanged(Component& c) {
    if (c.destroyed_ || !c.awoken_ || !c.gameObject().activeInHierarchy()) {
        RefreshUpdateFlag(c);
        return;
    }
    if (c.enabled_ && !c.onEnableCalled_) CallEnable(c);
    else if (!c.enabled_ && c.onEnableCalled_) CallDisable(c);
}

// ---------------------------------------------------------------- destroys

void World::ApplyDestroys() {
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        auto components = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        std::unordered_set<GameObject*> holders;  // the objects of the components destroyed
        for (auto& h : components) {
            Component* c = h.Get();
            if (!c || c->destroyed_) continue;
            if (c->onEnableCalled_) CallDisable(*c);
            c->destroyed_ = true;
            RefreshUpdateFlag(*c);
            if (c->awoken_) CallStep(*c, "OnDestroy", [c] { c->OnDestroy(); });
            scheduler_.StopAll(*c);
            scheduler_.CancelInvokes(*c);
            holders.insert(&c->gameObject());
        }
        if (!holders.empty()) {
            scheduler_.Compact();
            registry_.FreeDestroyedComponents(holders);
        }
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        DestroyNow(objects);
    }
}

void World::DestroyNow(const std::vector<Handle<GameObject>>& roots) {
    std::unordered_set<const GameObject*> seen;  // every object of the subtrees, freed at the end
    for (auto& h : roots) {
        GameObject* root = h.Get();
        if (!root || seen.contains(root)) continue;
        std::vector<GameObject*> subtree;
        CollectSubtree(*root, subtree);
        for (GameObject* o : subtree) {
            o->destroyPending_ = true;
            if (!o->activeInHierarchy()) continue;
            for (auto& c : o->components_)
                if (c->onEnableCalled_ && !c->destroyed_) CallDisable(*c);
        }
        for (GameObject* o : subtree)
            for (auto& c : o->components_) {
                if (c->destroyed_) continue;
                c->destroyed_ = true;
                RefreshUpdateFlag(*c);
                if (c->awoken_) CallStep(*c, "OnDestroy", [&c] { c->OnDestroy(); });
            }
        root->transform().SetParent(nullptr);
        for (GameObject* o : subtree) systems_.ForEach([this, o](WorldSystem& s) { s.OnObjectDestroyed(*this, *o); });
        seen.insert(subtree.begin(), subtree.end());
    }
    if (seen.empty()) return;
    // Their routines and delayed calls end with them: one walk each, for all the roots.
    scheduler_.StopDestroyedOwners();
    scheduler_.CancelDestroyedOwners();
    scheduler_.Compact();
    registry_.FreeObjects(seen);
}

// ---------------------------------------------------------------- scenes

void World::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    scenes_.Register(buildIndex, std::move(name), std::move(builder));
}

void World::RegisterScene(std::string name, SceneBuilder builder) { RegisterScene(-1, std::move(name), std::move(builder)); }

bool World::LoadScene(int buildIndex) { return scenes_.Queue(buildIndex); }

bool World::LoadScene(const std::string& name) { return scenes_.Queue(name); }

bool World::LoadSceneNow(const std::string& name) {
    assert(!inFrame_ &&
           "World::LoadSceneNow called from inside a frame would free the objects and routines being run: "
           "use LoadScene, which loads at the end of the frame");
    if (!LoadScene(name)) return false;
    ApplySceneLoad();
    return true;
}

void World::ApplySceneLoad() {
    std::optional<SceneManager::Scene> scene = scenes_.TakeQueued();
    if (!scene) return;
    DestroyNow(registry_.NonPersistentRoots());
    scenes_.BeginLoad(*scene);
    BeginBatch();
    if (scene->builder) scene->builder(*this);
    EndBatch();
    scenes_.FinishLoad(*scene);
}

SceneListenerId World::AddSceneLoadedListener(SceneLoadedListener listener) {
    return scenes_.AddListener(std::move(listener), Handle<Object>(), false);
}

SceneListenerId World::AddSceneLoadedListener(Object& owner, SceneLoadedListener listener) {
    return scenes_.AddListener(std::move(listener), Handle<Object>(&owner), true);
}

void World::RemoveSceneLoadedListener(SceneListenerId id) { scenes_.RemoveListener(id); }

// ---------------------------------------------------------------- assets and notices

void World::UnloadUnusedAssets() {
    ++unloadCount_;
    systems_.ForEach([this](WorldSystem& s) { s.OnUnloadUnusedAssets(*this); });
}

void World::SendApplicationPause(bool paused) {
    const auto& behaviours = registry_.behaviours();
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        Component* c = behaviours[i];
        if (c->awoken_ && c->isActiveAndEnabled())
            CallStep(*c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
    }
}

void World::SendApplicationQuit() {
    const auto& behaviours = registry_.behaviours();
    for (std::size_t i = 0; i < behaviours.size(); ++i) {
        Component* c = behaviours[i];
        if (c->awoken_ && c->isActiveAndEnabled()) CallStep(*c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
    }
}

}  // namespace engine
