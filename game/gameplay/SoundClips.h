// The sound controller's clips, synthesised from recipes kept as content in
// assets/audio/clips.json, so the game carries no sound files:
//
//   {"clips": {
//     "menuMusic":     {"song": {"bpm": 112, "stepsPerBeat": 4, "steps": 64, "tracks": [
//                        {"wave": "triangle", "gain": 0.3, "pattern": "E5 - G5 . C6 - - ."}]}},
//     "engineLoop":    {"seconds": 1.0, "loop": true, "layers": [
//                        {"wave": "saw", "from": 60, "gain": 0.35, "filter": {"type": "lowpass", "cutoff": 480}}]},
//     "btnClickSound": {"wave": "square", "from": 1400, "to": 900, "seconds": 0.04}
//   }}
//
// A recipe is one of four kinds:
// - a melody: "notes", pairs of a pitch and seconds (a pitch is a note name "C4", "F#5", "Bb3",
//   a frequency in Hz, or "rest"/0), "sustain" 0..1 (default 0.6);
// - a sweep: "from" and "to" in Hz over "seconds";
//   both with "wave" (sine, square, triangle, saw or noise) and an optional noise "seed";
// - a patch (engine::synth::Patch): "seconds", "loop" (false; a loop runs seamlessly from its
//   end into its start) and "layers", each with "wave", "from" and "to" (Hz, an exponential
//   glide; "to" 0 stays), "gain" 0..1, "start" and "seconds" (0: to the end), "vibrato" and
//   "tremolo" ([Hz, depth 0..1]), "filter" ({"type": lowpass, highpass or bandpass, "cutoff",
//   "cutoffTo" (a glide), "q"}), "envelope" ({"attack", "decay", "sustain", "release"}) and
//   "seed";
// - a song for the sequencer (engine::synth::Song): "song" with "bpm", "stepsPerBeat", "steps",
//   "loop" (true: exactly steps × the step's whole samples long) and "tracks", each with
//   "wave", "gain", "pattern" (steps separated by spaces: a note name or Hz starts a note, "-"
//   holds, "." rests; "|" may mark bars), "envelope", "filter", "drop" ([ratio, seconds]: each
//   note falls from pitch × ratio, a drum) , "vibrato" and "seed".
// Each clip is named after the controller's field it fills (SoundController::ClipFields). A
// missing or malformed recipe, or an unreadable document, is logged (one line per clip naming
// the fault, or one for the document) and gives a short beep; nothing throws.
//
// Every recipe is read and checked when the document is loaded (so its log lines come then),
// and every clip's name and length are known at once; by default a clip's samples are
// synthesised only when something first reads them (engine::AudioClip::Fill), so a run that
// never plays a sample (headless) never makes one.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioClip.h"
#include "game/gameplay/SoundController.h"

namespace game {

class SoundClips {
public:
    // Longest clip a recipe may make, in seconds.
    static constexpr double kMaxClipSeconds = 30;

    // Reads the recipes in the file at `path`; the clips' samples are made as `when` says.
    static SoundClips Load(const std::string& path, engine::AudioClip::Fill when = engine::AudioClip::Fill::OnFirstRead);
    // Reads the recipes in `jsonText`; `origin` names the document in log lines.
    static SoundClips Parse(std::string_view jsonText, std::string_view origin,
                            engine::AudioClip::Fill when = engine::AudioClip::Fill::OnFirstRead);

    // The clip named `name` (every name of SoundController::ClipFields has one), or null.
    SoundController::Clip Get(std::string_view name) const;
    // Gives each clip field of `controller` the clip of the same name.
    void AssignTo(SoundController& controller) const;
    // The names whose recipe was missing or bad, now short beeps.
    const std::vector<std::string>& fallbacks() const { return fallbacks_; }

private:
    // Every clip from `recipes` (null: none, all beeps).
    static SoundClips FromRecipes(const nlohmann::json* recipes, std::string_view origin, engine::AudioClip::Fill when);

    std::map<std::string, SoundController::Clip, std::less<>> clips_;
    std::vector<std::string> fallbacks_;
};

}  // namespace game
