/*
 * Turns text patterns into notes and mixes a song's tracks into one buffer of samples.
 * ParsePattern produces the notes a Track holds; RenderSong sizes the clip with SongSamples and
 * passes SongSamplesMade as its fill function. Both take the length from SongSamples, so the
 * promised count and the samples made agree. Notes are built from the oscillator, envelope and
 * phase helpers of Synth, then filtered and scaled a track at a time.
 */
#include "engine/audio/Sequencer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine::synth {

namespace {
constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 6.283185307179586;
}  // namespace

std::optional<double> PitchNamed(std::string_view name) {
    if (name.size() < 2 || name.size() > 3) return std::nullopt;
    // Semitones above C, indexed from the letter A. Octaves turn over at C, which is why A and B
    // hold the highest values.
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = kSemitone[name[0] - 'A'];
    std::size_t i = 1;
    if (name.size() == 3) {
        if (name[1] == '#') ++semitone;
        else if (name[1] == 'b') --semitone;
        else return std::nullopt;
        i = 2;
    }
    if (name[i] < '0' || name[i] > '8') return std::nullopt;
    // Note number with A4 at 69: for "A4", 12 * (4 + 1) + 9 = 69, giving 440 Hz. Accidentals may
    // cross an octave: "Cb4" gives 59, the same as "B3".
    const int midi = 12 * (name[i] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::int64_t SamplesPerStep(const Song& song) {
    const double bpm = std::clamp(static_cast<double>(song.bpm), 20.0, 400.0);
    const int per = std::clamp(song.stepsPerBeat, 1, 16);
    // 120 bpm at 4 steps a beat is 5512.5 samples, rounded to 5513, so a 16-step loop holds 88208.
    // The clamps above keep the divisor positive.
    return std::max<std::int64_t>(1, std::llround(kRate * 60.0 / (bpm * per)));
}

std::int64_t LoopSamples(const Song& song) { return SamplesPerStep(song) * std::max(1, song.steps); }

// Splits the pattern at spaces and bars, then walks the song's steps, taking tokens modulo their
// count. "C4 - . E4" over 4 steps gives C4 at step 0 with length 2 and E4 at step 3. A hold with
// no note ending right before it acts as a rest. A token that is never reached, because the song
// is shorter than the pattern, is not checked.
std::optional<std::vector<SongNote>> ParsePattern(std::string_view pattern, int steps, std::string& why) {
    std::vector<std::string_view> tokens;
    for (std::size_t i = 0; i < pattern.size();) {
        while (i < pattern.size() && (pattern[i] == ' ' || pattern[i] == '|')) ++i;
        std::size_t j = i;
        while (j < pattern.size() && pattern[j] != ' ' && pattern[j] != '|') ++j;
        if (j > i) tokens.push_back(pattern.substr(i, j - i));
        i = j;
    }
    if (tokens.empty()) {
        why = "the pattern has no steps";
        return std::nullopt;
    }
    std::vector<SongNote> notes;
    for (int step = 0; step < steps; ++step) {
        const std::string_view t = tokens[static_cast<std::size_t>(step) % tokens.size()];
        if (t == ".") continue;
        if (t == "-") {
            // Holds the note before, unless the pattern wrapped since it started.
            if (!notes.empty() && notes.back().step + notes.back().length == step &&
                static_cast<std::size_t>(step) % tokens.size() != 0)
                ++notes.back().length;
            continue;
        }
        std::optional<double> hz = PitchNamed(t);
        if (!hz) {
            double value = 0;
            const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
            // The whole token must be a number, so "440x" is refused, as are zero, negative values
            // and anything above 20000.
            if (ec == std::errc() && end == t.data() + t.size() && value > 0 && value <= 20000) hz = value;
        }
        if (!hz) {
            why = "step \"" + std::string(t) + "\" is not a note name, a frequency, \"-\" or \".\"";
            return std::nullopt;
        }
        notes.push_back({step, 1, static_cast<float>(*hz)});
    }
    return notes;
}

std::size_t SongSamples(const Song& song) {
    const std::int64_t loopLength = LoopSamples(song);
    // A one-shot song keeps its last notes' release after its last step.
    double longestRelease = 0;
    for (const Track& t : song.tracks) longestRelease = std::max(longestRelease, static_cast<double>(t.envelope.release));
    // A loop needs no extra room, since its tails are folded back onto its start.
    return static_cast<std::size_t>(song.loop ? loopLength : loopLength + std::llround(longestRelease * kRate));
}

namespace {
// Renders each track into its own buffer so its filter runs over all its notes together, then adds
// it to the mix.
std::vector<float> SongSamplesMade(const Song& song) {
    const std::int64_t perStep = SamplesPerStep(song);
    const std::size_t length = SongSamples(song);
    std::vector<float> out(length, 0.0f);
    std::vector<float> voice;
    for (const Track& track : song.tracks) {
        std::vector<float> trackOut(length, 0.0f);
        // The noise state carries on from note to note, so repeated hits differ from one another
        // while the same seed still gives the same track.
        unsigned noise = track.seed;
        for (const SongNote& note : track.notes) {
            const double held = static_cast<double>(note.length * perStep) / kRate;
            // The note sounds for its held steps plus the release, so it may overlap the notes
            // after it; samples are added, not overwritten.
            const auto count = static_cast<std::size_t>((held + std::max(0.0f, track.envelope.release)) * kRate);
            double phase = 0;
            const auto begin = static_cast<std::size_t>(note.step * perStep);
            for (std::size_t i = 0; i < count; ++i) {
                const double t = static_cast<double>(i) / kRate;
                double hz = note.hz;
                // The pitch falls exponentially: with hz 50 and drop 4 it starts at 200, passes
                // 100 halfway through dropSeconds and ends at 50.
                if (track.drop != 1.0f && track.drop > 0 && t < track.dropSeconds)
                    hz *= std::pow(static_cast<double>(track.drop), 1.0 - t / std::max(1e-3f, track.dropSeconds));
                if (track.vibratoDepth > 0) hz *= 1.0 + track.vibratoDepth * std::sin(kTwoPi * track.vibratoHz * t);
                const float s = Oscillator(track.wave, phase, noise) * EnvelopeAt(track.envelope, t, held);
                // Phase is accumulated rather than computed from t, so changing the frequency
                // bends the wave without a jump.
                phase = NextPhase(phase, hz / kRate);
                std::size_t at = begin + i;
                if (at >= length) {
                    if (!song.loop) break;
                    at %= length;  // rings on from the loop's start
                }
                trackOut[at] += s;
            }
        }
        ApplyFilter(trackOut, track.filter);
        for (std::size_t i = 0; i < length; ++i) out[i] += trackOut[i] * track.gain;
    }
    // Overlapping notes and tracks can add up beyond full scale; the excess is clipped, not scaled
    // down.
    for (float& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}
}  // namespace

std::shared_ptr<const AudioClip> RenderSong(std::string name, const Song& song, AudioClip::Fill when) {
    // The lambda owns a copy of the song, because a lazy clip may run it long after the caller's
    // song is gone.
    return AudioClip::Make(std::move(name), SongSamples(song), [song] { return SongSamplesMade(song); }, when);
}

}  // namespace engine::synth
