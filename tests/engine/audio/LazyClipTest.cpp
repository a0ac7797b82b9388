/*
 * Checks clips whose samples are made by a callback on demand: the length is known beforehand, the
 * callback runs once however many threads read, and a deferred clip holds the same bytes as one
 * made at once. The kinds of clip go through a table of factories, each called with both fill
 * modes and compared. The last test runs an AudioSystem with no mixer, where playback advances by
 * clip length and must leave the samples unmade.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Sequencer.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

using namespace engine;
using namespace engine::synth;

namespace {

// Compares bits, not values: 0.0f and -0.0f differ here, though vector's == would call them equal.
// The size check must come first because memcmp reads a.size() floats from both sides.
bool SameBytes(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

TEST(LazyClipTest, ALazyClipKnowsItsLengthAndMakesItsSamplesOnceAtTheFirstRead) {
    // Atomic because the fill may run on whichever reader thread gets there first.
    std::atomic<int> fills{0};
    const auto clip = AudioClip::Make("lazy", 4410, [&fills] {
        ++fills;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the other readers arrive meanwhile
        return std::vector<float>(4410, 0.25f);
    });
    EXPECT_EQ(clip->name(), "lazy");
    EXPECT_EQ(clip->sampleCount(), 4410u);
    // 4410 samples at 44100 a second.
    EXPECT_DOUBLE_EQ(clip->length(), 0.1);
    EXPECT_FALSE(clip->filled());
    EXPECT_EQ(fills.load(), 0);

    // Six threads race for the first read. The sleep in the fill keeps it open long enough for the
    // others to arrive, so they have to wait for the finished vector instead of filling again.
    std::vector<std::thread> readers;
    std::atomic<int> wrong{0};
    for (int i = 0; i < 6; ++i)
        readers.emplace_back([&] {
            const auto& s = clip->samples();
            // Both ends are read to catch a vector handed out half made. Failures are only counted
            // here and checked once the threads have joined.
            if (s.size() != 4410u || s.front() != 0.25f || s.back() != 0.25f) ++wrong;
        });
    for (auto& t : readers) t.join();
    EXPECT_EQ(fills.load(), 1);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_TRUE(clip->filled());
    // The same address twice: samples() hands out one stored vector, not a copy for each call.
    EXPECT_EQ(&clip->samples(), &clip->samples());

    const auto now = AudioClip::Make("now", 3, [&fills] {
        ++fills;
        return std::vector<float>{0.1f, 0.2f, 0.3f};
    }, AudioClip::Fill::Now);
    // The count goes from 1 to 2 before anything reads the clip, so Fill::Now ran the callback
    // inside Make.
    EXPECT_EQ(fills.load(), 2);
    EXPECT_TRUE(now->filled());
    EXPECT_EQ(now->samples(), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(std::make_shared<AudioClip>("given", std::vector<float>(5))->filled());
}

// A patch or a song with the edges of their lengths: fades, releases, layers and notes past the
// end, tempos that do not divide the sample rate.
Patch PatchOf(float seconds, bool loop, std::vector<Layer> layers) {
    Patch p;
    p.seconds = seconds;
    p.loop = loop;
    p.layers = std::move(layers);
    return p;
}

// The pattern must be one ParsePattern accepts, since its result is dereferenced unchecked. The
// drum pattern repeats every four steps, so a song of 12 steps has hits on steps 0, 4 and 8.
Song SongOf(float bpm, int perBeat, int steps, bool loop, const char* pattern, float release) {
    Song song;
    song.bpm = bpm;
    song.stepsPerBeat = perBeat;
    song.steps = steps;
    song.loop = loop;
    std::string why;
    Track lead;
    lead.wave = AudioClip::Wave::Saw;
    lead.envelope.release = release;
    lead.filter = {Filter::Type::LowPass, 900, 300, 2};
    lead.notes = *ParsePattern(pattern, steps, why);
    Track drums;
    drums.wave = AudioClip::Wave::Noise;
    drums.seed = 9;
    drums.drop = 3;
    drums.envelope.release = release / 2;
    drums.notes = *ParsePattern("C3 . . .", steps, why);
    song.tracks = {lead, drums};
    return song;
}

TEST(LazyClipTest, EveryKindOfClipSaysTheCountItMakesAndMakesTheSameBytesLaterAsAtOnce) {
    Layer tone;
    tone.wave = AudioClip::Wave::Square;
    tone.from = 330;
    tone.to = 990;
    tone.vibratoHz = 6, tone.vibratoDepth = 0.02f;
    tone.filter = {Filter::Type::BandPass, 800, 2400, 3};
    Layer late = tone;  // starts past the clip's end: adds nothing
    late.start = 2;
    // Starts at 573.3 samples and lasts 926.1, so neither edge falls on a whole sample.
    Layer shortNoise;
    shortNoise.wave = AudioClip::Wave::Noise;
    shortNoise.seed = 77;
    shortNoise.start = 0.013f;
    shortNoise.seconds = 0.021f;
    shortNoise.tremoloHz = 30, shortNoise.tremoloDepth = 0.5f;
    // The factory takes the fill mode so that one recipe can be built twice, once deferred and
    // once at once.
    struct Case {
        const char* what;
        std::function<std::shared_ptr<const AudioClip>(AudioClip::Fill)> make;
    };
    // The lengths are chosen to need rounding: 0.00002 s is 0.882 of a sample, and 113 bpm at 4
    // steps a beat is 2646000 / 452 = 5853.98 samples a step. A count worked out beforehand and
    // the renderer must round alike.
    const Case cases[] = {
        {"melody with a rest and odd lengths",
         [](AudioClip::Fill f) {
             return AudioClip::Synthesize("m", AudioClip::Wave::Triangle, {{440, 0.0333f}, {0, 0.017f}, {660, 0.2001f}}, 0.4f, 3, f);
         }},
        {"melody with empty and negative notes",
         [](AudioClip::Fill f) {
             return AudioClip::Synthesize("e", AudioClip::Wave::Noise, {{440, 0}, {220, -1}, {110, 0.00002f}}, 0.6f, 5, f);
         }},
        {"sweep", [](AudioClip::Fill f) { return AudioClip::Sweep("s", AudioClip::Wave::Saw, 1400, 90, 0.0437f, 2, f); }},
        {"empty sweep", [](AudioClip::Fill f) { return AudioClip::Sweep("z", AudioClip::Wave::Sine, 440, 440, 0, 1, f); }},
        {"one-shot patch", [&](AudioClip::Fill f) { return Render("p", PatchOf(0.3173f, false, {tone, shortNoise}), f); }},
        {"looping patch with its fade", [&](AudioClip::Fill f) { return Render("l", PatchOf(0.5001f, true, {tone, late}), f); }},
        {"loop shorter than its fade", [&](AudioClip::Fill f) { return Render("t", PatchOf(0.05f, true, {tone, shortNoise}), f); }},
        {"one-sample patch", [&](AudioClip::Fill f) { return Render("o", PatchOf(0.00002f, false, {tone}), f); }},
        {"looping song ringing past its end",
         [](AudioClip::Fill f) { return RenderSong("a", SongOf(113, 4, 12, true, "C4 - - E4 . G4 - - - - - B4", 0.3f), f); }},
        {"one-shot song with a release", [](AudioClip::Fill f) { return RenderSong("b", SongOf(97, 3, 7, false, "A3 . C4 -", 0.45f), f); }},
        {"one-shot song without a release", [](AudioClip::Fill f) { return RenderSong("c", SongOf(400, 16, 1, false, "F#5", 0), f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto later = c.make(AudioClip::Fill::OnFirstRead);
        const auto now = c.make(AudioClip::Fill::Now);
        // The checks on the unmade clip have to come before the byte comparison, whose read of
        // samples() fills it.
        EXPECT_FALSE(later->filled());
        EXPECT_EQ(later->sampleCount(), now->samples().size()) << "the count said before making is what is made";
        EXPECT_DOUBLE_EQ(later->length(), now->length());
        EXPECT_TRUE(SameBytes(later->samples(), now->samples()));
        EXPECT_TRUE(later->filled());
    }
}

TEST(LazyClipTest, AWorldWithoutAMixerPlaysLazyClipsToTheirEndsWithoutMakingThem) {
    World world;
    auto& audio = world.AddSystem<AudioSystem>();
    auto* source = world.CreateObject("speaker").AddComponent<AudioSource>();
    // A step at 120 bpm is 5512.5 samples, rounded to 5513, so eight steps loop after 44104
    // samples, just over a second.
    const auto music = RenderSong("music", SongOf(120, 4, 8, true, "C4 E4 G4 -", 0.1f));
    const auto shot = AudioClip::Sweep("shot", AudioClip::Wave::Noise, 900, 100, 0.2f);
    source->clip = music;
    source->loop = true;
    source->Play();
    source->PlayOneShot(shot);
    EXPECT_TRUE(audio.Played("music"));
    EXPECT_TRUE(audio.Played("shot"));
    world.Tick(0.1);
    EXPECT_EQ(audio.voices().size(), 2u);
    world.Tick(0.15);  // past the shot's 0.2 s
    ASSERT_EQ(audio.voices().size(), 1u);
    EXPECT_EQ(audio.voices()[0].clip, music);
    for (int i = 0; i < 10; ++i) world.Tick(0.25);  // the loop wraps by its length
    // The ticks add up to 2.75 s against a loop of about one second, so the position is below the
    // length only if it wrapped.
    EXPECT_LT(audio.voices()[0].position, music->length());
    EXPECT_FALSE(music->filled());
    EXPECT_FALSE(shot->filled());
}

}  // namespace
