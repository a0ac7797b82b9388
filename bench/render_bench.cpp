// Frame time of the windowed game at 1280x720 with level 1 in flight (the objective closed, the
// hero standing in the town): the whole shown frame (world frame, scene with shadows, sky,
// fog, water, minimap, UI canvas, particles), the same at each quality level, with the UI off,
// with the scene off, with the particles off, with every particle emitter going at once, with
// the town's decoration hidden,
// and a bare instanced draw of the same geometry at each quality level (one plain lit pass over
// what the view keeps after culling, the models drawn as the frame draws them without shadows or
// fog; no shadow pass, sky, water, minimap or UI). Each shown frame ends with
// glFinish so the GPU's work is counted; cpuMs is the processor time of every thread per frame,
// triangles those the last frame's scene drew, rssMB the resident memory with the level in
// flight (bench/resident_memory.sh takes it after a played level). Needs a display: run it under
// xvfb-run, or with SDL_VIDEODRIVER=offscreen; bench/render_figures.sh runs the quality cases on
// every processor and on two.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "apps/herorescue/GameHost.h"
#include "apps/herorescue/WindowedFrontEnd.h"
#include "engine/core/Log.h"
#include "engine/render/SceneCollector.h"
#include "engine/ui/UI.h"
#include "game/scenes/GamePlayScene.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

std::string ReadSettings() {
    std::ifstream in(app::FindAssetsDir() + "/settings.json");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Processor time of the whole process (every thread: llvmpipe rasterises on its own threads) in
// milliseconds. Less swayed by other programs' load than the wall clock.
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

struct CostStart {
    double cpuMs = ProcessCpuMs();
};

// Per frame: processor time of every thread.
void CountCost(benchmark::State& state, const CostStart& start) {
    if (state.iterations() > 0) state.counters["cpuMs"] = (ProcessCpuMs() - start.cpuMs) / static_cast<double>(state.iterations());
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Level 1 launched, its objective panel closed with OK, one second played, the window open.
struct InFlight {
    std::unique_ptr<app::GameHost> host;
    std::unique_ptr<app::WindowedFrontEnd> front;
    std::string error;

    bool Start() {
        std::string e;
        auto settings = game::AppSettings::Parse(ReadSettings(), e);
        if (!settings) return Fail("settings: " + e);
        app::HostConfig config;
        config.settings = *settings;
        config.seed = 1;
        config.startScene = "GamePlay";
        config.level = 1;
        host = std::make_unique<app::GameHost>(config);
        if (!host->Launch(e)) return Fail(e);
        app::WindowedOptions options;
        if (const char* size = std::getenv("HR_SHADOW_MAP")) options.shadowMapSize = std::atoi(size);
        front = app::WindowedFrontEnd::Open(*host, options, e);
        if (!front) return Fail(e);
        front->drawScene = front->drawUi = false;  // nothing drawn while getting there
        engine::World& world = host->world();
        for (int i = 0; i < 60 * 20; ++i) {
            host->Frame(kFrame);
            auto ok = world.FindAllByName("okBtn");
            if (!ok.empty()) {
                engine::UISystem::Of(world).Tap(engine::ScreenCenter(*ok.front()));
                for (int j = 0; j < 60; ++j) host->Frame(kFrame);
                front->drawScene = front->drawUi = true;
                return true;
            }
        }
        return Fail("the objective's OK button never showed");
    }
    bool Fail(std::string why) {
        error = std::move(why);
        return false;
    }
};

InFlight& Shared() {
    static InFlight* flight = [] {
        auto* f = new InFlight;
        f->Start();
        return f;
    }();
    return *flight;
}

void ShownFrame(benchmark::State& state, bool scene, bool ui, bool particles = true, int extraEmitting = 0) {
    InFlight& f = Shared();
    if (!f.front) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    f.front->drawScene = scene;
    f.front->drawUi = ui;
    f.front->drawParticles = particles;
    auto& sim = f.front->particles().simulator();
    std::vector<float> carry(sim.emitters().size() * static_cast<std::size_t>(extraEmitting), 0.0f);
    engine::Vec3 hero{};
    for (const auto& o : f.host->world().objects())
        if (o->tag == "Player" && o->activeInHierarchy()) hero = o->transform().position();
    const CostStart cost;
    for (auto _ : state) {
        // Every emitter of the game's content going at its rate beside the hero, in view.
        for (std::size_t i = 0; i < carry.size(); ++i) {
            const int e = static_cast<int>(i % sim.emitters().size());
            const float side = static_cast<float>(i / sim.emitters().size()) * 3;
            sim.Emit(e, hero + engine::Vec3{side, 1, 0}, engine::Quat::Identity(), kFrame, carry[i]);
        }
        f.host->Frame(kFrame);  // the observer shows the frame
        glFinish();
    }
    f.front->drawParticles = true;
    CountCost(state, cost);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = f.front->lastFrame().scene.drawCalls + f.front->lastFrame().minimap.drawCalls;
    state.counters["instances"] = f.front->lastFrame().scene.instances;
    state.counters["triangles"] = static_cast<double>(f.front->lastFrame().scene.triangles);
    state.counters["particles"] = f.front->lastFrame().particles.particles;
    state.counters["rssMB"] = static_cast<double>(ResidentKilobytes()) / 1024.0;
}

void BM_FrameLevelInFlight(benchmark::State& state) { ShownFrame(state, true, true); }
// The same with the hero nudged a centimetre back and forth every frame, so the shadow map is
// drawn again each frame as while the hero moves.
void BM_FrameLevelInFlightHeroMoving(benchmark::State& state) {
    InFlight& f = Shared();
    if (!f.front) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    engine::GameObject* hero = nullptr;
    for (const auto& o : f.host->world().objects())
        if (o->tag == "Player" && o->activeInHierarchy()) hero = o.get();
    if (!hero) {
        state.SkipWithError("no hero in play");
        return;
    }
    f.front->drawScene = f.front->drawUi = true;
    float nudge = 0.01f;
    const CostStart cost;
    for (auto _ : state) {
        engine::Vec3 p = hero->transform().localPosition;
        p.x += nudge;
        nudge = -nudge;
        hero->transform().localPosition = p;
        f.host->Frame(kFrame);
        glFinish();
    }
    CountCost(state, cost);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// The full frame, still and with the hero moving, at each quality level (the argument: 0 low,
// 1 medium, 2 high); the level goes back to medium after.
void AtQuality(benchmark::State& state, void (*frame)(benchmark::State&)) {
    InFlight& f = Shared();
    if (!f.host) {
        state.SkipWithError("no game");
        return;
    }
    f.host->world().application().SetQualityLevel(static_cast<int>(state.range(0)));
    frame(state);
    f.host->world().application().SetQualityLevel(1);
}
void BM_FrameAtQuality(benchmark::State& state) { AtQuality(state, BM_FrameLevelInFlight); }
void BM_FrameHeroMovingAtQuality(benchmark::State& state) { AtQuality(state, BM_FrameLevelInFlightHeroMoving); }
// The full frame with the town's decoration (windows, roofs, streets, furniture, landmarks)
// hidden: what it costs, beside BM_FrameLevelInFlight in the same run.
void BM_FrameTownUndecorated(benchmark::State& state) {
    InFlight& f = Shared();
    if (!f.host) {
        state.SkipWithError("no game");
        return;
    }
    const auto decor = f.host->world().FindAllByName("townDecoration");
    if (decor.empty()) {
        state.SkipWithError("no town decoration");
        return;
    }
    decor.front()->SetActive(false);
    ShownFrame(state, true, true);
    decor.front()->SetActive(true);
}
void BM_FrameUiOff(benchmark::State& state) { ShownFrame(state, true, false); }
// The level's frame without the particles (neither moved nor drawn), and with every emitter of
// the content going at once (the argument: how many of each) in front of the camera.
void BM_FrameParticlesOff(benchmark::State& state) { ShownFrame(state, true, true, false); }
void BM_FrameEveryEmitterGoing(benchmark::State& state) { ShownFrame(state, true, true, true, static_cast<int>(state.range(0))); }
void BM_FrameSceneOff(benchmark::State& state) { ShownFrame(state, false, true); }

// The same geometry as the level's frame at a quality level (the argument, as above), prepared
// once, drawn with the plain pass: the instances the frame's main view keeps after culling, in
// the same order, coarse and low-detail where the frame's are, and the models without shadows
// or fog, into as many pixels as the level's main view has (its render scale of the window).
void BM_BareInstancedDraw(benchmark::State& state) {
    InFlight& f = Shared();
    if (!f.front) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    f.front->drawScene = f.front->drawUi = false;
    f.host->Frame(kFrame);
    engine::render::SceneRenderer bare;
    std::string error;
    if (!bare.Initialise(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::string> errors;
    const auto quality = engine::render::LoadQualityTable(app::FindAssetsDir() + "/render/quality.json", errors).At(static_cast<int>(state.range(0)));
    bare.ApplyQuality(quality);
    bare.models().SetRoot(app::FindAssetsDir());
    const auto list = engine::render::CollectScene(f.host->world(), game::kLayerLiquidIndex, &bare.models());
    bare.Prepare(list, 0);
    app::ActiveCamera camera;
    const auto view = camera.Pick(f.host->world(), list);
    auto& window = f.front->window();
    const float scale = quality.msaaSamples > 1 ? 1.0f : quality.renderScale;
    const engine::render::Viewport viewport{0, 0, std::max(1, static_cast<int>(static_cast<float>(window.drawableWidth()) * scale)),
                                            std::max(1, static_cast<int>(static_cast<float>(window.drawableHeight()) * scale))};
    engine::render::DrawStats stats;
    const CostStart cost;
    for (auto _ : state) {
        stats = bare.DrawPlain(view, viewport);
        window.Swap();
        glFinish();
    }
    CountCost(state, cost);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
}

BENCHMARK(BM_FrameLevelInFlight)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_FrameLevelInFlightHeroMoving)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_FrameTownUndecorated)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_FrameAtQuality)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_FrameHeroMovingAtQuality)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_FrameUiOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_FrameParticlesOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_FrameEveryEmitterGoing)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_FrameSceneOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);
BENCHMARK(BM_BareInstancedDraw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
