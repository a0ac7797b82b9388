// A small music sequencer: a song is a few tracks of notes on a grid of steps at a tempo,
// rendered into one clip. A looping song's clip is exactly `steps` × SamplesPerStep samples
// long, and notes still ringing at its end carry on from its start, so it repeats seamlessly
// and keeps time. Rendering is deterministic.
//
// A track's pattern is a text of steps separated by spaces: a note name ("C4", "F#5", "Bb3")
// or a frequency in Hz starts a note, "-" holds the note before it one more step, "." is a
// rest. A pattern shorter than the song repeats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"

namespace engine::synth {

struct SongNote {
    int step = 0;       // where it starts
    int length = 1;     // steps held
    float hz = 440.0f;
};

struct Track {
    AudioClip::Wave wave = AudioClip::Wave::Square;
    float gain = 0.2f;
    Envelope envelope{0.005f, 0.08f, 0.6f, 0.05f};
    Filter filter;
    // A drum hit: each note starts at `hz` × `drop` and falls to `hz` over `dropSeconds`.
    float drop = 1.0f;
    float dropSeconds = 0.05f;
    float vibratoHz = 0.0f, vibratoDepth = 0.0f;
    unsigned seed = 1;
    std::vector<SongNote> notes;
};

struct Song {
    float bpm = 120.0f;
    int stepsPerBeat = 4;
    int steps = 16;
    bool loop = true;
    std::vector<Track> tracks;
};

// Samples a step lasts: the song's tempo rounded to whole samples, so every step is as long.
std::int64_t SamplesPerStep(const Song& song);
// Samples a looping song's clip holds.
std::int64_t LoopSamples(const Song& song);

// The notes of `pattern` (see above) repeated over `steps`, or nullopt with `why` set.
std::optional<std::vector<SongNote>> ParsePattern(std::string_view pattern, int steps, std::string& why);
// "A4" = 440 Hz; a letter, an optional '#' or 'b' and an octave 0..8; nullopt otherwise.
std::optional<double> PitchNamed(std::string_view name);

// Samples the clip of `song` holds: a loop's LoopSamples, a one-shot's as many plus its
// tracks' longest release.
std::size_t SongSamples(const Song& song);
// The clip of `song`, made now or at its first read (AudioClip::Fill).
std::shared_ptr<const AudioClip> RenderSong(std::string name, const Song& song,
                                            AudioClip::Fill when = AudioClip::Fill::OnFirstRead);

}  // namespace engine::synth
