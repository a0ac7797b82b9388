// Frame cost of the engine core: a scene of 2,000 objects with three components each (one
// counting in Update, one running a routine that waits a frame in a loop, one moving its
// transform each Update; no physics), beside a plain loop making the same virtual calls on a
// flat array of 6,000 plain objects, which is the limit the engine is measured against; and a
// frame that replaces that scene by loading it again.
// Each iteration is one frame of 1/60 s; the argument is the number of objects and
// "per_component" the frame time over three times that.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/World.h"

namespace {

constexpr int kObjects = 2000;
constexpr int kComponentsPerObject = 3;
constexpr double kFrame = 1.0 / 60.0;
constexpr float kStep = 0.001f;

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
        p.x = p.x > 10.0f ? 0.0f : p.x + kStep;
    }
};

void BuildScene(engine::World& world, int objects) {
    world.BeginBatch();
    for (int i = 0; i < objects; ++i) {
        engine::GameObject& object = world.CreateObject("object");
        object.AddComponent<Counter>();
        object.AddComponent<Pulse>();
        object.AddComponent<Mover>();
    }
    world.EndBatch();
}

void SetCounters(benchmark::State& state) {
    state.counters["per_component"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kComponentsPerObject * static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EngineFrame(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    engine::World world;
    BuildScene(world, objects);
    for (int i = 0; i < 3; ++i) world.Tick(kFrame);  // Starts run, routines reach their loop
    for (auto _ : state) {
        world.Tick(kFrame);
        benchmark::ClobberMemory();
    }
    if (world.runningRoutineCount() != objects) state.SkipWithError("routines did not all run");
    SetCounters(state);
}
// The scene of the goal, and a tenth of it (which fits the caches) to show what memory costs.
BENCHMARK(BM_EngineFrame)->Arg(kObjects)->Arg(kObjects / 10);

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
BENCHMARK(BM_SceneLoadFrame)->Arg(kObjects)->Arg(kObjects / 10)->Unit(benchmark::kMicrosecond);

// ---- the plain loop: the same work behind one virtual call each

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

class PlainPulse final : public PlainBehaviour {
public:
    void Update() override { ++beats; }
    long long beats = 0;
};

class PlainMover final : public PlainBehaviour {
public:
    void Update() override { position.x = position.x > 10.0f ? 0.0f : position.x + kStep; }
    engine::Vec3 position;
};

void BM_PlainLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<PlainBehaviour>> objects;
    objects.reserve(static_cast<size_t>(state.range(0)) * kComponentsPerObject);
    for (int i = 0; i < state.range(0); ++i) {
        objects.push_back(std::make_unique<PlainCounter>());
        objects.push_back(std::make_unique<PlainPulse>());
        objects.push_back(std::make_unique<PlainMover>());
    }
    for (auto _ : state) {
        for (auto& o : objects) o->Update();
        benchmark::ClobberMemory();
    }
    SetCounters(state);
}
BENCHMARK(BM_PlainLoop)->Arg(kObjects)->Arg(kObjects / 10);

}  // namespace

BENCHMARK_MAIN();
