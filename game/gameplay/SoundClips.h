// The sound controller's clips, synthesised from recipes kept as content in
// assets/audio/clips.json, so the game carries no sound files:
//
//   {"clips": {
//     "menuMusic":     {"wave": "triangle", "sustain": 0.7,
//                       "notes": [["C5", 0.25], ["E5", 0.25], ["rest", 0.25], [392, 0.5]]},
//     "btnClickSound": {"wave": "square", "from": 1400, "to": 900, "seconds": 0.04}
//   }}
//
// A recipe is a melody ("notes": pairs of a pitch and seconds; a pitch is a note name "C4",
// "F#5", "Bb3", a frequency in Hz, or "rest"/0; "sustain" 0..1, default 0.6) or a sweep ("from"
// and "to" in Hz over "seconds"); "wave" is sine, square, triangle, saw or noise; "seed"
// (optional) varies the noise. Each clip is named after the controller's field it fills
// (SoundController::ClipFields). A missing or malformed recipe, or an unreadable document,
// is logged (one line per clip, or one for the document) and gives a short beep; nothing throws.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/gameplay/SoundController.h"

namespace game {

class SoundClips {
public:
    // Longest clip a recipe may make, in seconds.
    static constexpr double kMaxClipSeconds = 30;

    // Reads the recipes in the file at `path`.
    static SoundClips Load(const std::string& path);
    // Reads the recipes in `jsonText`; `origin` names the document in log lines.
    static SoundClips Parse(std::string_view jsonText, std::string_view origin);

    // The clip named `name` (every name of SoundController::ClipFields has one), or null.
    SoundController::Clip Get(std::string_view name) const;
    // Gives each clip field of `controller` the clip of the same name.
    void AssignTo(SoundController& controller) const;
    // The names whose recipe was missing or bad, now short beeps.
    const std::vector<std::string>& fallbacks() const { return fallbacks_; }

private:
    // Every clip from `recipes` (null: none, all beeps).
    static SoundClips FromRecipes(const nlohmann::json* recipes, std::string_view origin);

    std::map<std::string, SoundController::Clip, std::less<>> clips_;
    std::vector<std::string> fallbacks_;
};

}  // namespace game
