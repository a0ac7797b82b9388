// The sound device's mixer: one 1024-sample callback with a music loop and N more voices (each a
// looping 0.1 s effect, so none runs out during the measurement), beside
// a bare loop that sums the same samples at their volumes (the floor), and the per-frame Sync.
// The stereo block is what the device takes; "moving" gives the effects a pitch other than 1
// and a new gain every block (a loop following the game, positional sources panning).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio_output/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace {

constexpr int kBlock = 1024;

struct Scene {
    engine::World world;
    engine::AudioSystem& audio = world.AddSystem<engine::AudioSystem>();
    std::shared_ptr<const engine::AudioClip> music =
        engine::AudioClip::Synthesize("music", engine::AudioClip::Wave::Triangle, {{440, 2.0f}, {550, 2.0f}});
    std::shared_ptr<const engine::AudioClip> click =
        engine::AudioClip::Sweep("click", engine::AudioClip::Wave::Square, 900, 300, 0.1f);

    explicit Scene(int effects) {
        Loop(music, 0.5f);
        for (int i = 0; i < effects; ++i) Loop(click, 0.3f);
    }
    void Loop(std::shared_ptr<const engine::AudioClip> clip, float volume) {
        auto* source = world.CreateObject("speaker").AddComponent<engine::AudioSource>();
        source->clip = std::move(clip);
        source->loop = true;
        source->volume = volume;
        source->Play();
    }
};

void BM_MixBlock(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    engine::AudioMixer mixer;
    mixer.Sync(scene.audio.voices(), 0);
    std::vector<float> out(kBlock);
    for (auto _ : state) {
        mixer.Mix(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixBlock)->Arg(0)->Arg(4)->Arg(16);

void BM_MixStereoBlock(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    engine::AudioMixer mixer;
    mixer.Sync(scene.audio.voices(), 0);
    std::vector<float> out(2 * kBlock);
    for (auto _ : state) {
        mixer.MixStereo(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixStereoBlock)->Arg(0)->Arg(4)->Arg(16);

// Every effect at a pitch of 1.3 and panned, its gain changed before each block (ramped).
void BM_MixStereoMovingBlock(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto* source : scene.world.FindObjectsOfType<engine::AudioSource>())
        if (source->clip != scene.music) source->pitch = 1.3f;
    engine::AudioMixer mixer;
    std::vector<float> out(2 * kBlock);
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto* source : scene.world.FindObjectsOfType<engine::AudioSource>())
            if (source->clip != scene.music) source->panStereo = (turn % 2 == 0) ? 0.4f : -0.4f;
        ++turn;
        scene.audio.Refresh();
        mixer.Sync(scene.audio.voices(), 0);
        state.ResumeTiming();
        mixer.MixStereo(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixStereoMovingBlock)->Arg(4)->Arg(16);

// The floor: the same number of voices summed from a stretch of samples without the mixer's
// bookkeeping (no lock, no wrap checks).
void BM_BareSumBlock(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    std::vector<float> out(kBlock);
    std::size_t cursor = 0;
    const std::size_t span = scene.music->samples().size() - kBlock;
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), 0.0f);
        for (const auto& v : scene.audio.voices()) {
            const float* s = scene.music->samples().data() + cursor;
            for (int i = 0; i < kBlock; ++i) out[static_cast<std::size_t>(i)] += s[i] * v.volume;
        }
        for (float& x : out) x = std::clamp(x, -1.0f, 1.0f);
        benchmark::DoNotOptimize(out.data());
        cursor = (cursor + kBlock) % span;
    }
}
BENCHMARK(BM_BareSumBlock)->Arg(0)->Arg(4)->Arg(16);

void BM_SyncFrame(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    engine::AudioMixer mixer;
    double now = 0;
    for (auto _ : state) {
        mixer.Sync(scene.audio.voices(), now);
        now += 1.0 / 60;
    }
}
BENCHMARK(BM_SyncFrame)->Arg(0)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
