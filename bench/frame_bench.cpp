// Frame cost of the engine core: a scene of N objects with three components each (one
// counting in Update, one running a routine that waits a frame in a loop, one moving its
// transform each Update; no physics), beside two floors measured in the same binary:
//   - the equal-work loop: the same work as the engine does, without the engine: per object
//     the two virtual Update calls, a bare coroutine resume for the routine and a write
//     through a pointer to a separately allocated transform, everything on the heap as the
//     engine's objects are;
//   - the data-oriented floor: direct calls over contiguous per-type arrays, as an
//     entity-component system runs its plain systems.
// Also a search by component type in that scene, and a frame that replaces the whole scene
// by loading it again.
//
// What is measured: the steady state. The movers start spread over their track, so in every
// frame some of them wrap and the branch is as unpredictable as a scene's; and each
// measurement begins after kWarmupFrames frames, when caches and predictors have settled.
// NOTE: with every mover starting at 0, the frames before the first wrap (10,000 frames) and
// those after measured differently by up to 40 %: a figure taken then depended on how many
// iterations the run chose. Each benchmark repeats kRepetitions times; the median and the
// spread (cv, the standard deviation over the mean) are printed, then the ratios of the
// engine's median to each floor's.
// Each iteration is one frame of 1/60 s; the argument is the number of objects and
// "per_component" the frame time over three times that.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace {

constexpr int kObjects = 2000;
constexpr int kComponentsPerObject = 3;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kStep = 0.001f;
constexpr float kTrack = 10.0f;
constexpr int kWarmupFrames = 2000;
constexpr int kRepetitions = 7;

// Where mover `i` starts: spread over the track (a fixed pattern, the same in every variant).
float StartOf(int i) { return static_cast<float>((i * 7919) % 10000) * (kTrack / 10000.0f); }

float Advance(float x) { return x > kTrack ? 0.0f : x + kStep; }

void SetCounters(benchmark::State& state) {
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kComponentsPerObject * static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- the engine scene

class Counter final : public engine::Component {
public:
    void Update() override { ++ticks; }
    long long ticks = 0;
};

class Pulse final : public engine::Component {
public:
    void Start() override { StartCoroutine(Beat()); }
    long long beats = 0;

private:
    engine::Routine Beat() {
        for (;;) {
            co_await engine::NextFrame();
            ++beats;
        }
    }
};

class Mover final : public engine::Component {
public:
    void Update() override {
        auto& p = transform().localPosition;
        p.x = Advance(p.x);
    }
};

void BuildScene(engine::World& world, int objects) {
    world.BeginBatch();
    for (int i = 0; i < objects; ++i) {
        engine::GameObject& object = world.CreateObject("object");
        object.AddComponent<Counter>();
        object.AddComponent<Pulse>();
        object.AddComponent<Mover>();
        object.transform().localPosition.x = StartOf(i);
    }
    world.EndBatch();
}

void BM_EngineFrame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    engine::World world;
    BuildScene(world, objects);
    for (int i = 0; i < kWarmupFrames; ++i) world.Tick(kFrame);
    for (auto _ : state) {
        world.Tick(kFrame);
        benchmark::ClobberMemory();
    }
    if (world.runningRoutineCount() != objects) state.SkipWithError("routines did not all run");
    SetCounters(state);
}

// A frame that loads a scene: the whole scene above is replaced by a fresh copy of itself
// (every object destroyed, then built again). Its cost should grow in step with the scene.
void BM_SceneLoadFrame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    engine::World world;
    world.RegisterScene("Scene", [objects](engine::World& w) { BuildScene(w, objects); });
    world.LoadSceneNow("Scene");
    world.Tick(kFrame);
    for (auto _ : state) {
        world.LoadScene("Scene");
        world.Tick(kFrame);
    }
    SetCounters(state);
}

// A search by type in that scene for the one component of its type, on the object created
// last (the far end of a walk over the objects).
class Target final : public engine::Component {};

void BM_FindObjectOfType(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    engine::World world;
    BuildScene(world, objects);
    world.CreateObject("target").AddComponent<Target>();
    world.Tick(kFrame);
    for (auto _ : state) benchmark::DoNotOptimize(world.FindObjectOfType<Target>());
    if (!world.FindObjectOfType<Target>()) state.SkipWithError("target not found");
}

// ---- the equal-work loop

// The least a routine resume costs: a coroutine that suspends at every step.
struct BareCoroutine {
    struct promise_type {
        BareCoroutine get_return_object() { return BareCoroutine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};

BareCoroutine Beat(long long& beats) {
    for (;;) {
        co_await std::suspend_always{};
        ++beats;
    }
}

class PlainBehaviour {
public:
    virtual ~PlainBehaviour() = default;
    virtual void Update() = 0;
};

class PlainCounter final : public PlainBehaviour {
public:
    void Update() override { ++ticks; }
    long long ticks = 0;
};

class PlainMover final : public PlainBehaviour {
public:
    explicit PlainMover(engine::Vec3* position) : position_(position) {}
    void Update() override { position_->x = Advance(position_->x); }

private:
    engine::Vec3* position_;
};

struct PlainObject {
    std::unique_ptr<engine::Vec3> position;  // stands for the object's transform
    std::unique_ptr<PlainBehaviour> counter, mover;
    std::unique_ptr<long long> beats;
    BareCoroutine routine;
};

void BM_EqualWorkLoop(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<PlainObject> objects(static_cast<size_t>(n));
    std::vector<PlainBehaviour*> updaters;
    std::vector<std::coroutine_handle<>> routines;
    for (int i = 0; i < n; ++i) {
        PlainObject& o = objects[static_cast<size_t>(i)];
        o.position = std::make_unique<engine::Vec3>();
        o.position->x = StartOf(i);
        o.counter = std::make_unique<PlainCounter>();
        o.beats = std::make_unique<long long>(0);
        o.routine = Beat(*o.beats);
        o.mover = std::make_unique<PlainMover>(o.position.get());
    }
    // The engine's order: every Update in order of adding, then every routine.
    for (auto& o : objects) {
        updaters.push_back(o.counter.get());
        updaters.push_back(o.mover.get());
        routines.push_back(o.routine.handle);
    }
    auto frame = [&] {
        for (PlainBehaviour* b : updaters) b->Update();
        for (auto h : routines) h.resume();
    };
    for (int i = 0; i < kWarmupFrames; ++i) frame();
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    for (auto& o : objects) o.routine.handle.destroy();
    SetCounters(state);
}

// ---- the data-oriented floor

void BM_DataOrientedFloor(benchmark::State& state) {
    const size_t n = static_cast<size_t>(state.range(0));
    std::vector<long long> ticks(n), beats(n);
    std::vector<engine::Vec3> positions(n);
    for (size_t i = 0; i < n; ++i) positions[i].x = StartOf(static_cast<int>(i));
    auto frame = [&] {
        for (long long& t : ticks) ++t;
        for (engine::Vec3& p : positions) p.x = Advance(p.x);
        for (long long& b : beats) ++b;
    };
    for (int i = 0; i < kWarmupFrames; ++i) frame();
    for (auto _ : state) {
        frame();
        benchmark::ClobberMemory();
    }
    SetCounters(state);
}

void Register() {
    for (int objects : {kObjects, kObjects / 10}) {
        for (auto [name, fn] : {std::pair{"BM_EngineFrame", &BM_EngineFrame}, std::pair{"BM_EqualWorkLoop", &BM_EqualWorkLoop},
                                std::pair{"BM_DataOrientedFloor", &BM_DataOrientedFloor}})
            benchmark::RegisterBenchmark(name, fn)->Arg(objects)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
    }
    benchmark::RegisterBenchmark("BM_FindObjectOfType", &BM_FindObjectOfType)->Arg(kObjects);
    benchmark::RegisterBenchmark("BM_SceneLoadFrame", &BM_SceneLoadFrame)
        ->Arg(kObjects)
        ->Arg(kObjects / 10)
        ->Unit(benchmark::kMicrosecond);
}

std::string KeyOf(const std::string& name, const std::string& args) {
    std::string key = name;
    key += '/';
    key += args;
    return key;
}

// Prints the runs as usual and keeps each median, for the ratios at the end.
// NOTE: the ratios use CPU time, which on a shared machine leaves out the time the benchmark
// was not running; on a quiet one it equals the wall time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[KeyOf(r.run_name.function_name, r.run_name.args)] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        for (int objects : {kObjects, kObjects / 10}) {
            const std::string arg = std::to_string(objects);
            auto engine = medians_.find(KeyOf("BM_EngineFrame", arg));
            auto equal = medians_.find(KeyOf("BM_EqualWorkLoop", arg));
            auto floor = medians_.find(KeyOf("BM_DataOrientedFloor", arg));
            if (engine == medians_.end() || equal == medians_.end() || floor == medians_.end()) continue;
            std::printf("%d objects: engine / equal-work loop = %.2fx, engine / data-oriented floor = %.2fx (medians of CPU time)\n",
                        objects, engine->second / equal->second, engine->second / floor->second);
        }
    }

private:
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
