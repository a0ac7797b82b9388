#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/Sequencer.h"
#include "engine/audio/Synth.h"

using namespace engine;
using namespace engine::synth;

namespace {

Song TwoTracks(float bpm, int stepsPerBeat, int steps) {
    Song song;
    song.bpm = bpm;
    song.stepsPerBeat = stepsPerBeat;
    song.steps = steps;
    std::string why;
    Track lead;
    lead.wave = AudioClip::Wave::Triangle;
    lead.notes = *ParsePattern("C5 - E5 . G5 - - .", steps, why);
    Track drums;
    drums.wave = AudioClip::Wave::Noise;
    drums.seed = 3;
    drums.notes = *ParsePattern("C4 . . .", steps, why);
    song.tracks = {lead, drums};
    return song;
}

TEST(SequencerTest, ALoopIsExactlyItsStepsOfWholeSamplesAtAnyTempo) {
    struct Case {
        float bpm;
        int stepsPerBeat, steps;
        std::int64_t perStep;
    };
    const Case cases[] = {
        {120, 4, 64, 5513},   // 5512.5 rounds up
        {132, 4, 64, 5011},   // 5011.36
        {112, 4, 64, 5906},   // 5906.25
        {150, 4, 24, 4410},   // exact
        {60, 1, 4, 44100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpm << " bpm");
        const Song song = TwoTracks(c.bpm, c.stepsPerBeat, c.steps);
        EXPECT_EQ(SamplesPerStep(song), c.perStep);
        EXPECT_EQ(LoopSamples(song), c.perStep * c.steps);
        EXPECT_EQ(static_cast<std::int64_t>(RenderSong("song", song)->samples().size()), c.perStep * c.steps);
    }
}

TEST(SequencerTest, RenderingIsDeterministicAndNotesSoundOnTheirSteps) {
    const Song song = TwoTracks(120, 4, 16);
    const auto a = RenderSong("a", song), b = RenderSong("b", song);
    EXPECT_EQ(a->samples(), b->samples());
    // Step 3 of the lead is a rest and the drums are off on it: nothing but the release of
    // the note before (under 10 ms) and the drum's tail sounds in its second half.
    const std::int64_t step = SamplesPerStep(song);
    double quiet = 0, loud = 0;
    for (std::int64_t i = step * 3 + step / 2; i < step * 4; ++i) quiet += std::fabs(a->samples()[static_cast<std::size_t>(i)]);
    for (std::int64_t i = step / 2; i < step; ++i) loud += std::fabs(a->samples()[static_cast<std::size_t>(i)]);
    EXPECT_EQ(quiet, 0.0);
    EXPECT_GT(loud, 10.0);
}

TEST(SequencerTest, ANoteRingingPastTheLoopsEndCarriesOnFromItsStart) {
    Song song;
    song.steps = 4;
    Track pad;
    pad.wave = AudioClip::Wave::Sine;
    pad.envelope.release = 0.05f;
    pad.notes = {{3, 1, 440}};  // the last step, its release past the end
    song.tracks = {pad};
    const auto looped = RenderSong("loop", song);
    EXPECT_NE(looped->samples()[100], 0.0f);
    song.loop = false;
    const auto once = RenderSong("once", song);
    EXPECT_EQ(once->samples()[100], 0.0f);
    EXPECT_EQ(static_cast<std::int64_t>(once->samples().size()), LoopSamples(song) + 2205);  // the release kept
}

TEST(SequencerTest, PatternsHoldRestRepeatAndRefuseWhatIsNoStep) {
    std::string why;
    const auto notes = ParsePattern("A4 - - . | 220 . - C5", 12, why);
    ASSERT_TRUE(notes) << why;
    ASSERT_EQ(notes->size(), 4u);
    EXPECT_EQ((*notes)[0].step, 0);
    EXPECT_EQ((*notes)[0].length, 3);
    EXPECT_NEAR((*notes)[0].hz, 440.0f, 1e-3f);
    EXPECT_EQ((*notes)[1].step, 4);
    EXPECT_EQ((*notes)[1].length, 1);  // a hold after a rest holds nothing
    EXPECT_NEAR((*notes)[1].hz, 220.0f, 1e-3f);
    EXPECT_EQ((*notes)[2].step, 7);
    EXPECT_EQ((*notes)[3].step, 8);  // the pattern again from its start
    EXPECT_EQ((*notes)[3].length, 3);
    // A hold at the pattern's start does not carry its last note over the repeat.
    const auto wrapped = ParsePattern("- C5", 4, why);
    ASSERT_TRUE(wrapped);
    ASSERT_EQ(wrapped->size(), 2u);
    EXPECT_EQ((*wrapped)[0].step, 1);
    EXPECT_EQ((*wrapped)[0].length, 1);
    EXPECT_EQ((*wrapped)[1].step, 3);
    for (const char* bad : {"", "A4 X", "A4 H2", "A4 -30"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParsePattern(bad, 8, why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(SynthTest, ALoopRunsOnFromItsEndIntoItsStartWithoutAStep) {
    Patch patch;
    patch.seconds = 0.5f;
    patch.loop = true;
    Layer hum;
    hum.wave = AudioClip::Wave::Sine;
    hum.from = 97;  // not a whole number of cycles in the clip
    hum.gain = 0.5f;
    patch.layers = {hum};
    const auto clip = synth::Render("hum", patch);
    const auto& s = clip->samples();
    ASSERT_EQ(s.size(), 22050u);
    // The largest step of a 97 Hz sine at 0.5 is about 0.0069 a sample; the seam is no larger.
    float largest = 0;
    for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
    EXPECT_LE(std::fabs(s.front() - s.back()), largest * 1.05f);
    // Unfaded, the same patch as a one-shot starts at silence and ends at silence.
    patch.loop = false;
    const auto once = synth::Render("once", patch);
    EXPECT_EQ(once->samples().front(), 0.0f);
    EXPECT_NEAR(once->samples().back(), 0.0f, 1e-3f);
}

TEST(SynthTest, FiltersShapeTheSpectrumOfNoise) {
    auto roughness = [](const std::vector<float>& s) {
        double d = 0, e = 0;
        for (std::size_t i = 1; i < s.size(); ++i) d += std::fabs(s[i] - s[i - 1]), e += std::fabs(s[i]);
        return d / e;  // high for bright sounds, low for dull ones
    };
    Patch patch;
    patch.seconds = 0.5f;
    Layer noise;
    noise.wave = AudioClip::Wave::Noise;
    patch.layers = {noise};
    const double plain = roughness(synth::Render("n", patch)->samples());
    patch.layers[0].filter = {Filter::Type::LowPass, 400};
    const double low = roughness(synth::Render("l", patch)->samples());
    patch.layers[0].filter = {Filter::Type::HighPass, 6000};
    const double high = roughness(synth::Render("h", patch)->samples());
    EXPECT_LT(low, plain * 0.2);
    EXPECT_GT(high, plain);
}

}  // namespace
