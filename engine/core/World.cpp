#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr double kTimeEpsilon = 1e-7;

// Keeps the scheduler's notion of "the routine running now" right across nested starts.
class CurrentRoutineScope {
public:
    explicit CurrentRoutineScope(detail::RoutineState* state) : previous_(detail::CurrentRoutine()) {
        detail::SetCurrentRoutine(state);
    }
    ~CurrentRoutineScope() { detail::SetCurrentRoutine(previous_); }

private:
    detail::RoutineState* previous_;
};

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectSubtree(child->gameObject(), out);
}
}  // namespace

World::World() = default;

World::~World() {
    // Routine frames may refer to components: free them first, then the objects.
    for (auto& r : routines_) r->DestroyFrames();
    routines_.clear();
    for (auto* list : {&behaviours_, &fixedUpdaters_, &updaters_, &lateUpdaters_, &guiDrawers_}) list->clear();
    objects_.clear();
    systems_.clear();
}

// ---------------------------------------------------------------- frame

void World::Tick(double realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    time_.frameCount++;
    time_.unscaledDeltaTime = realSeconds;
    time_.unscaledTime += realSeconds;
    double scaled = std::min(realSeconds, Time::kMaximumDeltaTime) * static_cast<double>(std::max(0.0f, time_.timeScale));
    time_.deltaTime = scaled;
    time_.time += scaled;

    for (auto& s : systems_) s->OnFrameBegin(*this);
    RunPendingStarts();

    fixedAccumulator_ += scaled;
    while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        RunFixedStep();
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    RunPendingStarts();
    // Index walks over the length at the start: a call may add components (they wait for Start).
    for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
        Component* c = updaters_[i];
        if (c->callUpdates_) c->Update();
    }
    RunInvokes();
    ResumeRoutines(false);
    for (size_t i = 0, n = lateUpdaters_.size(); i < n; ++i) {
        Component* c = lateUpdaters_[i];
        if (c->callUpdates_) c->LateUpdate();
    }
    for (size_t i = 0, n = guiDrawers_.size(); i < n; ++i) {
        Component* c = guiDrawers_[i];
        if (c->callUpdates_) c->OnGUI();
    }
    for (auto& s : systems_) s->OnDraw(*this);
    ResumeRoutines(true);
    ApplyDestroys();
    ApplySceneLoad();
}

void World::RunFixedStep() {
    for (auto& s : systems_) s->OnFixedStep(*this, time_.fixedDeltaTime);
    for (size_t i = 0, n = fixedUpdaters_.size(); i < n; ++i) {
        Component* c = fixedUpdaters_[i];
        if (c->callUpdates_) c->FixedUpdate();
    }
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
            c->Start();
            RefreshUpdateFlag(*c);
        }
    }
}

// ---------------------------------------------------------------- objects

GameObject& World::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *owned;
    ref.serial_ = nextSerial_++;
    objects_.push_back(std::move(owned));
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
    for (size_t i = 0; i < pendingAwake_.size(); ++i) {
        Component* c = pendingAwake_[i].Get();
        if (c && !c->destroyed_ && c->gameObject().activeInHierarchy()) CallAwakeAndEnable(*c);
    }
    pendingAwake_.clear();
}

std::vector<GameObject*> World::FindAllByName(const std::string& name, bool includeInactive) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->name() == name && !o->destroyPending_ && (includeInactive || o->activeInHierarchy())) out.push_back(o.get());
    return out;
}

void World::OnComponentAdded(Component& c) {
    behaviours_.push_back(&c);
    if (c.frameSteps_ & detail::kFixedUpdateStep) fixedUpdaters_.push_back(&c);
    if (c.frameSteps_ & detail::kUpdateStep) updaters_.push_back(&c);
    if (c.frameSteps_ & detail::kLateUpdateStep) lateUpdaters_.push_back(&c);
    if (c.frameSteps_ & detail::kOnGUIStep) guiDrawers_.push_back(&c);
    if (batchDepth_ > 0) {
        pendingAwake_.emplace_back(&c);
        return;
    }
    if (c.gameObject().activeInHierarchy()) CallAwakeAndEnable(c);
}

void World::CallAwakeAndEnable(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Awake may have disabled, deactivated or destroyed it.
    if (c.enabled_ && !c.destroyed_ && !c.onEnableCalled_ && c.gameObject().activeInHierarchy()) CallEnable(c);
}

void World::CallEnable(Component& c) {
    c.onEnableCalled_ = true;
    c.OnEnable();
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        pendingStart_.emplace_back(&c);
    }
    RefreshUpdateFlag(c);
}

void World::CallDisable(Component& c) {
    c.onEnableCalled_ = false;
    RefreshUpdateFlag(c);
    c.OnDisable();
}

void World::RefreshUpdateFlag(Component& c) {
    c.callUpdates_ = c.started_ && c.enabled_ && c.onEnableCalled_ && !c.destroyed_ && c.gameObject().activeInHierarchy();
}

void World::ForgetComponents(bool (*doomed)(const Component*)) {
    for (auto* list : {&behaviours_, &fixedUpdaters_, &updaters_, &lateUpdaters_, &guiDrawers_})
        std::erase_if(*list, doomed);
}

void World::OnActivationChanged(GameObject& object, bool nowActive) {
    // Index walk: a callback may add components to this object.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        if (nowActive) {
            if (batchDepth_ > 0 && !c.awoken_) continue;  // the batch wakes it
            CallAwakeAndEnable(c);
        } else {
            if (c.onEnableCalled_) CallDisable(c);
            StopRoutines(c);
        }
    }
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
        bool freedAny = false;
        for (auto& h : components) {
            Component* c = h.Get();
            if (!c || c->destroyed_) continue;
            if (c->onEnableCalled_) CallDisable(*c);
            c->destroyed_ = true;
            RefreshUpdateFlag(*c);
            if (c->awoken_) c->OnDestroy();
            StopRoutines(*c);
            CancelInvokes(*c);
            freedAny = true;
        }
        if (freedAny) {
            CompactRoutines();
            ForgetComponents([](const Component* c) { return c->destroyed_ && !c->gameObject().destroyPending_; });
            for (auto& o : objects_)
                std::erase_if(o->components_, [&](const std::unique_ptr<Component>& c) { return c->destroyed_ && !o->destroyPending_; });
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
                if (c->awoken_) c->OnDestroy();
            }
        root->transform().SetParent(nullptr);
        for (GameObject* o : subtree)
            for (auto& s : systems_) s->OnObjectDestroyed(*this, *o);
        seen.insert(subtree.begin(), subtree.end());
    }
    if (seen.empty()) return;
    // Their routines and delayed calls end with them. One pass each, for all the roots: a
    // routine not yet stopped has a live owner, so reading it is safe.
    for (auto& r : routines_)
        if (!r->stopped && !r->finished && r->ownerKey->destroyed_) r->stopped = routinesEnded_ = true;
    for (auto& inv : invokes_)
        if (!inv.cancelled && inv.owner && inv.owner->destroyed_) inv.cancelled = true;
    CompactRoutines();
    ForgetComponents([](const Component* c) { return c->gameObject().destroyPending_ && c->destroyed_; });
    // Free the subtrees: children's links go with them.
    std::erase_if(objects_, [&](const std::unique_ptr<GameObject>& o) { return seen.contains(o.get()); });
}

// ---------------------------------------------------------------- routines

RoutineId World::StartRoutine(Component& owner, Routine routine) {
    if (!routine.valid()) return {};
    if (!owner.gameObject().activeInHierarchy() || owner.destroyed_) {
        Log::Error("Coroutine couldn't be started because the game object '" + owner.gameObject().name() + "' is inactive");
        return {};
    }
    auto state = std::make_unique<detail::RoutineState>();
    state->id = nextRoutineId_++;
    state->owner = Handle<Component>(&owner);
    state->ownerKey = &owner;
    state->Push(routine.Release());
    detail::RoutineState& ref = *state;
    routines_.push_back(std::move(state));
    {
        CurrentRoutineScope scope(&ref);
        ref.top.resume();
    }
    if (ref.top.done()) {
        ref.top.destroy();
        ref.Pop();
        ref.finished = true;
        routinesEnded_ = true;
    } else {
        ref.armed = false;
    }
    // Arm now so a wait begun during Update counts from this moment.
    if (!ref.finished && !ref.stopped) ArmTop(ref, false);
    return RoutineId{ref.id};
}

void World::ArmTop(detail::RoutineState& r, bool endOfFrame) {
    auto& wait = r.top.promise().wait;
    if (wait.kind == detail::WaitKind::ScaledSeconds) wait.deadline = time_.time + wait.duration;
    if (wait.kind == detail::WaitKind::RealSeconds) wait.deadline = time_.unscaledTime + wait.duration;
    r.armed = true;
    r.armedKind = wait.kind;
    if (wait.kind == detail::WaitKind::EndOfFrame) endOfFrameArmed_ = true;
    r.armedFrame = time_.frameCount;
    r.armedAtEndOfFrame = endOfFrame;
}

void World::StopRoutine(Component& owner, RoutineId id) {
    for (auto& r : routines_)
        if (r->id == id.value && r->ownerKey == &owner) r->stopped = routinesEnded_ = true;
}

void World::StopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r->ownerKey == &owner) r->stopped = routinesEnded_ = true;
}

int World::runningRoutineCount() const {
    int n = 0;
    for (auto& r : routines_)
        if (!r->stopped && !r->finished) ++n;
    return n;
}

void World::ResumeRoutines(bool endOfFrame) {
    if (endOfFrame) {
        // Most frames no routine waits for the end of the frame: skip the walk.
        if (!endOfFrameArmed_) {
            CompactRoutines();
            return;
        }
        endOfFrameArmed_ = false;  // set again by any routine that waits for the next one
    }
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        detail::RoutineState& r = *routines_[i];
        if (r.stopped || r.finished) continue;
        // Waits of the other pass are skipped without touching the owner or the frame (an
        // owner that goes away stops its routines at once, so none is missed here).
        if (r.armed && (r.armedKind == detail::WaitKind::EndOfFrame) != endOfFrame) continue;
        bool force = false;  // a child just ended: its parent goes on at once
        while (!r.stopped && !r.finished) {
            // NOTE: no liveness test here, on the hot path: deactivating or destroying the owner
            // stops its routines at once (OnActivationChanged, ApplyDestroys, DestroyNow).
            assert(r.owner && !r.owner->destroyed_ && r.owner->gameObject().activeInHierarchy() &&
                   "a routine outlived its owner: every path that deactivates or destroys an owner must stop its routines");
            Routine::Handle top = r.top;
            auto& wait = top.promise().wait;
            if (!force) {
                if (!r.armed) break;  // armed after every resume; an unarmed top was suspended mid-start
                bool later = r.armedFrame < time_.frameCount;
                bool ready = false;
                switch (wait.kind) {
                    case detail::WaitKind::None:
                    case detail::WaitKind::NextFrame: ready = !endOfFrame && later; break;
                    case detail::WaitKind::ScaledSeconds: ready = !endOfFrame && later && time_.time + kTimeEpsilon >= wait.deadline; break;
                    case detail::WaitKind::RealSeconds: ready = !endOfFrame && later && time_.unscaledTime + kTimeEpsilon >= wait.deadline; break;
                    case detail::WaitKind::EndOfFrame: ready = endOfFrame && (later || !r.armedAtEndOfFrame); break;
                    case detail::WaitKind::Until: ready = !endOfFrame && later && wait.predicate && wait.predicate(); break;
                    case detail::WaitKind::Child: ready = false; break;
                }
                if (!ready) break;
            }
            force = false;
            wait.kind = detail::WaitKind::None;
            if (wait.predicate) wait.predicate = nullptr;  // what it captured goes now
            {
                CurrentRoutineScope scope(&r);
                top.resume();
            }
            if (r.top != top) {
                // It started waiting on a child that is still running: arm the child's wait.
            } else if (top.done()) {
                r.Pop();
                top.destroy();
                if (r.stack.empty()) {
                    r.finished = routinesEnded_ = true;
                    break;
                }
                force = true;
                continue;
            }
            ArmTop(r, endOfFrame);
            break;
        }
    }
    CompactRoutines();
}

void World::CompactRoutines() {
    if (!routinesEnded_) return;
    routinesEnded_ = false;
    std::erase_if(routines_, [](const std::unique_ptr<detail::RoutineState>& r) {
        if (!r->stopped && !r->finished) return false;
        r->DestroyFrames();
        return true;
    });
}

// ---------------------------------------------------------------- delayed calls

void World::AddInvoke(Component& owner, std::function<void()> action, double seconds) {
    invokes_.push_back({Handle<Component>(&owner), std::move(action), time_.time + seconds});
}

void World::CancelInvokes(const Component& owner) {
    for (auto& inv : invokes_)
        if (inv.owner.Get() == &owner) inv.cancelled = true;
}

void World::RunInvokes() {
    for (size_t i = 0, n = invokes_.size(); i < n; ++i) {
        if (invokes_[i].cancelled || !invokes_[i].owner) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (time_.time + kTimeEpsilon < invokes_[i].deadline) continue;
        invokes_[i].cancelled = true;
        auto action = std::move(invokes_[i].action);  // the call may add invokes
        action();
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

// ---------------------------------------------------------------- scenes

void World::RegisterScene(int buildIndex, std::string name, SceneBuilder builder) {
    scenes_.push_back({buildIndex, std::move(name), std::move(builder)});
}

void World::RegisterScene(std::string name, SceneBuilder builder) { RegisterScene(-1, std::move(name), std::move(builder)); }

const World::Scene* World::FindScene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s.name == name) return &s;
    return nullptr;
}

const World::Scene* World::FindScene(int index) const {
    if (index < 0) return nullptr;
    for (auto& s : scenes_)
        if (s.buildIndex == index) return &s;
    return nullptr;
}

bool World::LoadScene(int buildIndex) {
    const Scene* s = FindScene(buildIndex);
    if (!s) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded because it is not registered");
        return false;
    }
    pendingScene_ = s - scenes_.data();
    return true;
}

bool World::LoadScene(const std::string& name) {
    const Scene* s = FindScene(name);
    if (!s) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it is not registered");
        return false;
    }
    pendingScene_ = s - scenes_.data();
    return true;
}

bool World::LoadSceneNow(const std::string& name) {
    if (!LoadScene(name)) return false;
    ApplySceneLoad();
    return true;
}

void World::ApplySceneLoad() {
    if (pendingScene_ < 0) return;
    // A copy: the builder may register further scenes, which moves the table.
    const Scene scene = scenes_[static_cast<size_t>(pendingScene_)];
    pendingScene_ = -1;
    std::vector<Handle<GameObject>> doomed;
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->persistent_) doomed.emplace_back(o.get());
    DestroyNow(doomed);
    BuildScene(scene);
}

void World::BuildScene(const Scene& scene) {
    activeScene_ = scene.name;
    activeSceneIndex_ = scene.buildIndex;
    BeginBatch();
    if (scene.builder) scene.builder(*this);
    EndBatch();
    ++sceneLoadCount_;
    for (auto& l : sceneLoadedListeners_) l(scene.name);
}

void World::AddSceneLoadedListener(std::function<void(const std::string&)> listener) {
    sceneLoadedListeners_.push_back(std::move(listener));
}

// ---------------------------------------------------------------- assets and notices

void World::UnloadUnusedAssets() {
    ++unloadCount_;
    for (auto& s : systems_) s->OnUnloadUnusedAssets(*this);
}

void World::SendApplicationPause(bool paused) {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c->awoken_ && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
    }
}

void World::SendApplicationQuit() {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c->awoken_ && c->isActiveAndEnabled()) c->OnApplicationQuit();
    }
}

}  // namespace engine
