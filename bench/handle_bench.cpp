// Cost of object liveness and handles, in two forms built into this one binary:
//   Weak: each object owns a shared_ptr control block; a handle holds a weak_ptr to it (the
//         form the engine used before; reproduced below).
//   Slot: each object takes a slot (a generation counter in a page that is never freed); a
//         handle holds the slot and the generation it saw (engine::Handle).
// Measured: making and freeing objects, Get() on live and on freed targets, copying handles,
// and making a handle from a pointer. The argument is the number of objects in a batch;
// "per_item" is the time of one object, Get, copy or handle.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace {

namespace weak_form {

class Object {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    const std::shared_ptr<char>& lifeToken() const { return life_; }

private:
    std::shared_ptr<char> life_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    explicit Handle(T* target) : target_(target) {
        if (target) life_ = target->lifeToken();
    }
    T* Get() const { return life_.expired() ? nullptr : target_; }

private:
    T* target_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace weak_form

template <class Base>
class Thing final : public Base {
public:
    int value = 1;
};

struct Weak {
    using Object = Thing<weak_form::Object>;
    using Handle = weak_form::Handle<Object>;
};
struct Slot {
    using Object = Thing<engine::Object>;
    using Handle = engine::Handle<Object>;
};

void SetCounters(benchmark::State& state, std::size_t handleBytes) {
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["handle_bytes"] = static_cast<double>(handleBytes);
}

template <class Form>
std::vector<std::unique_ptr<typename Form::Object>> MakeObjects(std::size_t n) {
    std::vector<std::unique_ptr<typename Form::Object>> objects;
    objects.reserve(n);
    for (std::size_t i = 0; i < n; ++i) objects.push_back(std::make_unique<typename Form::Object>());
    return objects;
}

template <class Form>
std::vector<typename Form::Handle> HandlesTo(const std::vector<std::unique_ptr<typename Form::Object>>& objects) {
    std::vector<typename Form::Handle> handles;
    handles.reserve(objects.size());
    for (auto& o : objects) handles.emplace_back(o.get());
    return handles;
}

// A batch of objects made and freed (each object's own allocation included in both forms).
template <class Form>
void BM_CreateDestroy(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<typename Form::Object>> objects;
    objects.reserve(n);
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) objects.push_back(std::make_unique<typename Form::Object>());
        benchmark::DoNotOptimize(objects.data());
        objects.clear();
        benchmark::ClobberMemory();
    }
    SetCounters(state, sizeof(typename Form::Handle));
}

// Get() and a read of the target through every handle of a batch of live objects.
template <class Form>
void BM_GetLive(benchmark::State& state) {
    auto objects = MakeObjects<Form>(static_cast<std::size_t>(state.range(0)));
    const auto handles = HandlesTo<Form>(objects);
    long long sum = 0;
    for (auto _ : state) {
        for (const auto& h : handles)
            if (auto* o = h.Get()) sum += o->value;
        benchmark::DoNotOptimize(sum);
    }
    if (sum != static_cast<long long>(state.iterations()) * state.range(0)) state.SkipWithError("a live target read as null");
    SetCounters(state, sizeof(typename Form::Handle));
}

// Get() through every handle of a batch whose objects have all been freed.
template <class Form>
void BM_GetDead(benchmark::State& state) {
    auto objects = MakeObjects<Form>(static_cast<std::size_t>(state.range(0)));
    const auto handles = HandlesTo<Form>(objects);
    objects.clear();
    long long live = 0;
    for (auto _ : state) {
        for (const auto& h : handles)
            if (h.Get()) ++live;
        benchmark::DoNotOptimize(live);
    }
    if (live != 0) state.SkipWithError("a freed target read as live");
    SetCounters(state, sizeof(typename Form::Handle));
}

// Copying a batch of handles, as passing them by value or filling a list does.
template <class Form>
void BM_CopyHandles(benchmark::State& state) {
    auto objects = MakeObjects<Form>(static_cast<std::size_t>(state.range(0)));
    const auto handles = HandlesTo<Form>(objects);
    for (auto _ : state) {
        std::vector<typename Form::Handle> copy = handles;
        benchmark::DoNotOptimize(copy.data());
    }
    SetCounters(state, sizeof(typename Form::Handle));
}

// A handle made from a pointer for every object of a batch.
template <class Form>
void BM_MakeHandles(benchmark::State& state) {
    auto objects = MakeObjects<Form>(static_cast<std::size_t>(state.range(0)));
    std::vector<typename Form::Handle> handles;
    handles.reserve(objects.size());
    for (auto _ : state) {
        for (auto& o : objects) handles.emplace_back(o.get());
        benchmark::DoNotOptimize(handles.data());
        handles.clear();
    }
    SetCounters(state, sizeof(typename Form::Handle));
}

// 1,000 fits the caches; 100,000 does not.
#define HR_HANDLE_BENCH(name)                                                \
    BENCHMARK_TEMPLATE(name, Weak)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond); \
    BENCHMARK_TEMPLATE(name, Slot)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond)

HR_HANDLE_BENCH(BM_CreateDestroy);
HR_HANDLE_BENCH(BM_GetLive);
HR_HANDLE_BENCH(BM_GetDead);
HR_HANDLE_BENCH(BM_CopyHandles);
HR_HANDLE_BENCH(BM_MakeHandles);

}  // namespace

BENCHMARK_MAIN();
