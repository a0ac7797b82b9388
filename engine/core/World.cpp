#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>
#include <utility>

#include "engine/core/Log.h"

namespace engine {
namespace {
constexpr double kTimeEpsilon = 1e-7;

// Keeps the scheduler's notion of "the routine running now" right across nested starts.
class CurrentRoutineScope {
public:
    explicit CurrentRoutineScope(detail::RoutineCursor cursor) : previous_(detail::CurrentRoutine()) {
        detail::SetCurrentRoutine(cursor);
    }
    ~CurrentRoutineScope() { detail::SetCurrentRoutine(previous_); }

private:
    detail::RoutineCursor previous_;
};

// How many entries ahead a walk asks for memory: enough to cover the wait for a cache miss
// with the work of the entries between.
constexpr size_t kFetchAhead = 8;

void CollectSubtree(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (Transform* child : root.transform().children()) CollectSubtree(child->gameObject(), out);
}
}  // namespace

World::World() { routines_.clock = &time_; }

World::~World() {
    // Routine frames may refer to components: free them first, then the objects.
    routines_.Clear();
    for (auto* list : {&behaviours_, &fixedUpdaters_, &updaters_, &lateUpdaters_, &guiDrawers_}) list->clear();
    objects_.clear();
    systems_.clear();
}

// ---------------------------------------------------------------- frame

// NOTE: the components lie all over the heap; asking for the one a few entries ahead lets its
// memory arrive while the ones between run, as a walk of a contiguous array would.
template <void (Component::*Step)()>
void World::CallEach(const std::vector<Component*>& list) {
    // Index walk over the length at the start: a call may add components (they wait for Start).
    for (size_t i = 0, n = list.size(); i < n; ++i) {
        if (i + kFetchAhead < n) __builtin_prefetch(list[i + kFetchAhead]);
        Component* c = list[i];
        if (c->callUpdates_) (c->*Step)();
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
    double scaled = std::min(realSeconds, Time::kMaximumDeltaTime) * static_cast<double>(std::max(0.0f, time_.timeScale));
    time_.deltaTime = scaled;
    time_.time += scaled;

    // NOTE: systems are walked by index over the count at the start of each walk: a hook may
    // add a system (UISystem::Of does on first use), which joins from the next walk on.
    for (size_t i = 0, n = systems_.size(); i < n; ++i) systems_[i]->OnFrameBegin(*this);
    RunPendingStarts();

    fixedAccumulator_ += scaled;
    while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        RunFixedStep();
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    RunPendingStarts();
    CallEach<&Component::Update>(updaters_);
    RunInvokes();
    ResumeRoutines(false);
    CallEach<&Component::LateUpdate>(lateUpdaters_);
    CallEach<&Component::OnGUI>(guiDrawers_);
    for (size_t i = 0, n = systems_.size(); i < n; ++i) systems_[i]->OnDraw(*this);
    ResumeRoutines(true);
    ApplyDestroys();
    ApplySceneLoad();
}

void World::RunFixedStep() {
    for (size_t i = 0, n = systems_.size(); i < n; ++i) systems_[i]->OnFixedStep(*this, time_.fixedDeltaTime);
    CallEach<&Component::FixedUpdate>(fixedUpdaters_);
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
            for (size_t i = 0, n = systems_.size(); i < n; ++i) systems_[i]->OnObjectDestroyed(*this, *o);
        seen.insert(subtree.begin(), subtree.end());
    }
    if (seen.empty()) return;
    // Their routines and delayed calls end with them. One pass each, for all the roots: a
    // routine not yet stopped has a live owner, so reading it is safe.
    for (size_t i = 0, n = routines_.size(); i < n; ++i)
        if (routines_.slots[i].running && routines_.records[i].ownerKey->destroyed_) StopAt(i);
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
    const unsigned long long id = nextRoutineId_++;
    const size_t i = routines_.Add(routine.Release(), id, Handle<Component>(&owner), &owner);
    {
        // A wait begun here counts from this moment, as one begun during Update, even when the
        // start comes from a routine of the end-of-frame pass.
        const bool endOfFramePass = std::exchange(routines_.endOfFramePass, false);
        CurrentRoutineScope scope({&routines_, i});
        routines_.slots[i].top.resume();
        routines_.endOfFramePass = endOfFramePass;
    }
    // NOTE: by index from here on: the routine may have started others, which moves the slots.
    detail::RoutineSlot& slot = routines_.slots[i];
    if (slot.kind != detail::WaitKind::Unarmed) return RoutineId{id};  // its awaiter wrote the wait
    if (slot.top.done()) {
        routines_.DestroyFrames(i);  // the top is the root: a child still running would be the top
        StopAt(i);
    } else if (slot.running) {
        // Suspended by an awaiter the scheduler does not know: resumed in the next frame.
        routines_.Arm(i, detail::WaitKind::None, 0);
    }
    return RoutineId{id};
}

void World::StopAt(size_t i) {
    routines_.slots[i].running = false;
    routinesEnded_ = true;
}

void World::StopRoutine(Component& owner, RoutineId id) {
    for (size_t i = 0, n = routines_.size(); i < n; ++i)
        if (routines_.records[i].id == id.value && routines_.records[i].ownerKey == &owner) StopAt(i);
}

void World::StopRoutines(const Component& owner) {
    for (size_t i = 0, n = routines_.size(); i < n; ++i)
        if (routines_.records[i].ownerKey == &owner) StopAt(i);
}

int World::runningRoutineCount() const {
    int n = 0;
    for (const detail::RoutineSlot& slot : routines_.slots)
        if (slot.running) ++n;
    return n;
}

// Inlined into the pass: a call would save and restore the registers of the walk per resume.
[[gnu::always_inline]] inline void World::ResumeRoutine(size_t i) {
    // NOTE: no liveness test here, on the hot path: deactivating or destroying the owner
    // stops its routines at once (OnActivationChanged, ApplyDestroys, DestroyNow).
    assert(routines_.records[i].owner && !routines_.records[i].owner->destroyed_ &&
           routines_.records[i].owner->gameObject().activeInHierarchy() &&
           "a routine outlived its owner: every path that deactivates or destroys an owner must stop its routines");
    detail::RoutineSlot& slot = routines_.slots[i];
    const Routine::Handle top = slot.top;
    if (slot.kind == detail::WaitKind::Until) top.promise().wait.predicate = nullptr;  // what it captured goes now
    slot.kind = detail::WaitKind::Unarmed;  // until its next awaiter writes the next wait
    detail::g_currentRoutine.index = i;
    top.resume();
    // NOTE: by index: the routine may have started others, which moves the slots.
    if (routines_.slots[i].kind == detail::WaitKind::Unarmed) FinishUnarmedResume(i);
}

template <bool EndOfFrame>
void World::ResumeReadyRoutines() {
    const long long frame = time_.frameCount;
    const double now = time_.time + kTimeEpsilon;
    const double nowReal = time_.unscaledTime + kTimeEpsilon;
    // Index walk over the count at the start: a routine may start others, which are appended
    // (and have run up to their first wait already).
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        // The frames lie all over the heap: ask for one a few routines ahead (see CallEach).
        if (i + kFetchAhead < n) __builtin_prefetch(routines_.slots[i + kFetchAhead].top.address());
        const detail::RoutineSlot& slot = routines_.slots[i];
        if (!slot.running) continue;
        // Waits are read from the slot: a routine not ready costs no touch of its owner or frame.
        const bool later = slot.armedFrame < frame;
        if (slot.kind == detail::WaitKind::NextFrame) {  // the common wait, ahead of the others
            if (!EndOfFrame && later) ResumeRoutine(i);
            continue;
        }
        bool ready = false;
        switch (slot.kind) {
            case detail::WaitKind::None:
            case detail::WaitKind::NextFrame: ready = !EndOfFrame && later; break;
            case detail::WaitKind::ScaledSeconds: ready = !EndOfFrame && later && now >= slot.deadline; break;
            case detail::WaitKind::RealSeconds: ready = !EndOfFrame && later && nowReal >= slot.deadline; break;
            case detail::WaitKind::EndOfFrame: ready = EndOfFrame && (later || !slot.armedAtEndOfFrame); break;
            case detail::WaitKind::Until: {
                if (EndOfFrame || !later) break;
                const auto& predicate = slot.top.promise().wait.predicate;
                // The predicate may start routines: nothing of the slot is read after it.
                ready = predicate && *predicate && (*predicate)();
                break;
            }
            case detail::WaitKind::Child:
            // The top is being resumed further up the stack (a start from inside a routine).
            case detail::WaitKind::Unarmed: break;
        }
        if (ready && routines_.slots[i].running) ResumeRoutine(i);
    }
}

void World::ResumeRoutines(bool endOfFrame) {
    if (endOfFrame) {
        // Most frames no routine waits for the end of the frame: skip the walk.
        if (!routines_.endOfFrameArmed) {
            CompactRoutines();
            return;
        }
        routines_.endOfFrameArmed = false;  // set again by any routine that waits for the next one
    }
    routines_.endOfFramePass = endOfFrame;
    const detail::RoutineCursor previous = detail::CurrentRoutine();
    // The table for the whole pass; each resume sets only the index (ResumeRoutine).
    detail::SetCurrentRoutine({&routines_, 0});
    if (endOfFrame) ResumeReadyRoutines<true>();
    else ResumeReadyRoutines<false>();
    routines_.endOfFramePass = false;
    detail::SetCurrentRoutine(previous);
    CompactRoutines();
}

[[gnu::noinline, gnu::cold]] void World::FinishUnarmedResume(size_t i) {
    for (;;) {
        detail::RoutineSlot& slot = routines_.slots[i];
        const Routine::Handle top = slot.top;
        // A top that is not done is either the resumed one or a child it started (a child that
        // ends at once is popped by Routine::await_suspend), suspended by an awaiter the
        // scheduler does not know: it is resumed in the next frame.
        if (!top.done()) {
            routines_.Arm(i, detail::WaitKind::None, 0);
            return;
        }
        routines_.Pop(i);
        top.destroy();
        if (!slot.top) {
            StopAt(i);
            return;
        }
        if (!slot.running) return;
        // A child ended: its parent goes on at once.
        const Routine::Handle parent = slot.top;
        slot.kind = detail::WaitKind::Unarmed;
        detail::g_currentRoutine.index = i;
        parent.resume();
        if (routines_.slots[i].kind != detail::WaitKind::Unarmed) return;
    }
}

void World::CompactRoutines() {
    // A routine being resumed further up the stack (a routine that loaded a scene at once from
    // its start) must keep its frame: compaction waits for a later pass.
    if (!routinesEnded_ || detail::CurrentRoutine().table == &routines_) return;
    routinesEnded_ = false;
    routines_.Compact();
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
    assert(!inFrame_ &&
           "World::LoadSceneNow called from inside a frame would free the objects and routines being run: "
           "use LoadScene, which loads at the end of the frame");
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
    for (size_t i = 0, n = systems_.size(); i < n; ++i) systems_[i]->OnUnloadUnusedAssets(*this);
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
