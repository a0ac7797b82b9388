/*
 * Builds the sound controller's clips from a JSON document of recipes, with a short beep in place
 * of a recipe that is absent or refused. Load reads a bounded file, Parse finds the "clips"
 * object, and FromRecipes walks the controller's fields and hands each recipe to Build, which
 * chooses a layered patch, a song or a plain tone. The readers share one convention: on failure
 * they return false or null and leave the reason in `why`, which callers prefix with its place and
 * FromRecipes logs. AssignTo then copies the finished table into a controller.
 */
#include "game/gameplay/SoundClips.h"
#include "engine/json/JsonParse.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <tuple>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/Sequencer.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"

namespace game {

namespace {

using engine::AudioClip;
using nlohmann::json;

// These limits bound the memory and time one document can ask for; 1 << 20 is 1048576 bytes.
constexpr std::size_t kMaxDocumentBytes = 1 << 20;
constexpr double kMaxHz = 20000;
constexpr std::size_t kMaxNotes = 2000;

// Equal start and end pitch make the sweep a steady 880 Hz tone of 0.12 s. It depends on no
// recipe, so it is available when the whole document fails.
SoundController::Clip Beep(const std::string& name, AudioClip::Fill when) {
    return AudioClip::Sweep(name, AudioClip::Wave::Sine, 880, 880, 0.12f, 1, when);
}

// The match is exact and in lower case: "Sine" gives nullopt, which the callers turn into an error
// instead of a default.
std::optional<AudioClip::Wave> WaveNamed(const std::string& name) {
    if (name == "sine") return AudioClip::Wave::Sine;
    if (name == "square") return AudioClip::Wave::Square;
    if (name == "triangle") return AudioClip::Wave::Triangle;
    if (name == "saw") return AudioClip::Wave::Saw;
    if (name == "noise") return AudioClip::Wave::Noise;
    return std::nullopt;
}

// A note name (engine::synth::PitchNamed) or "rest" (0).
std::optional<double> PitchNamed(const std::string& name) {
    // A rest is pitch 0, which leaves nullopt free to mean an unknown name.
    if (name == "rest") return 0.0;
    return engine::synth::PitchNamed(name);
}

// A number in [lo, hi] under `key` of `recipe`, or `fallback` when absent (nullopt: required).
bool ReadNumber(const json& recipe, const char* key, double lo, double hi, std::optional<double> fallback,
                double& out, std::string& why) {
    // An absent key and a bad value are treated differently. An absent key takes the fallback,
    // which is not range-checked; a present one must be valid even where a fallback exists, so a
    // "sustain" of 2 is refused and not replaced by 0.6. `out` is written only on success.
    auto it = recipe.find(key);
    if (it == recipe.end()) {
        if (fallback) {
            out = *fallback;
            return true;
        }
        why = std::string("no \"") + key + "\"";
        return false;
    }
    // The type test has to come first, because get<double>() throws on a value that is not a
    // number. Both ends of the range are allowed.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi) {
        std::ostringstream s;
        s << "\"" << key << "\" is not a number from " << lo << " to " << hi;
        why = s.str();
        return false;
    }
    out = it->get<double>();
    return true;
}

// A melody or a sweep.
SoundController::Clip BuildTone(const std::string& name, const json& recipe, AudioClip::Fill when, std::string& why) {
    auto waveIt = recipe.find("wave");
    if (waveIt == recipe.end() || !waveIt->is_string()) {
        why = "no \"wave\" text";
        return nullptr;
    }
    const auto wave = WaveNamed(waveIt->get<std::string>());
    if (!wave) {
        why = "\"wave\" is not sine, square, triangle, saw or noise";
        return nullptr;
    }
    double seed = 1;
    // The upper bound is the largest unsigned value, so the casts below stay in range. They drop a
    // fraction: 7.9 becomes seed 7.
    if (!ReadNumber(recipe, "seed", 0, std::numeric_limits<unsigned>::max(), 1.0, seed, why)) return nullptr;
    const bool melody = recipe.contains("notes");
    const bool sweep = recipe.contains("from") || recipe.contains("to") || recipe.contains("seconds");
    // Exactly one of the two forms must be present. A single sweep key is enough to count as a
    // sweep, so "notes" with a stray "to" is refused, and "from" alone passes here but fails below
    // for its missing "to".
    if (melody == sweep) {
        why = melody ? "both \"notes\" and a sweep" : "neither \"notes\" nor a sweep (\"from\", \"to\", \"seconds\")";
        return nullptr;
    }
    if (sweep) {
        double from = 0, to = 0, seconds = 0;
        if (!ReadNumber(recipe, "from", 0, kMaxHz, std::nullopt, from, why) ||
            !ReadNumber(recipe, "to", 0, kMaxHz, std::nullopt, to, why) ||
            !ReadNumber(recipe, "seconds", 0, SoundClips::kMaxClipSeconds, std::nullopt, seconds, why))
            return nullptr;
        // ReadNumber's range includes its lower end, so a length of 0 needs a test of its own.
        if (seconds <= 0) {
            why = "\"seconds\" is 0";
            return nullptr;
        }
        return AudioClip::Sweep(name, *wave, static_cast<float>(from), static_cast<float>(to),
                                static_cast<float>(seconds), static_cast<unsigned>(seed), when);
    }
    double sustain = 0.6;
    if (!ReadNumber(recipe, "sustain", 0, 1, 0.6, sustain, why)) return nullptr;
    // The key is known to exist: melody and sweep differ, and the sweep branch has already
    // returned.
    const json& notes = *recipe.find("notes");
    if (!notes.is_array() || notes.empty() || notes.size() > kMaxNotes) {
        why = "\"notes\" is not a list of 1 to " + std::to_string(kMaxNotes) + " notes";
        return nullptr;
    }
    std::vector<AudioClip::Note> out;
    double total = 0;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const json& n = notes[i];
        const std::string where = "note " + std::to_string(i + 1);
        if (!n.is_array() || n.size() != 2) {
            why = where + " is not [pitch, seconds]";
            return nullptr;
        }
        // Stays empty for an unknown name, a number out of range and any other type, so the single
        // test below reports all three.
        std::optional<double> hz;
        if (n[0].is_string()) hz = PitchNamed(n[0].get<std::string>());
        else if (n[0].is_number() && std::isfinite(n[0].get<double>()) && n[0].get<double>() >= 0 &&
                 n[0].get<double>() <= kMaxHz)
            hz = n[0].get<double>();
        if (!hz) {
            why = where + ": the pitch is not a note name (\"C4\", \"F#5\", \"Bb3\"), \"rest\" or 0 to 20000 Hz";
            return nullptr;
        }
        if (!n[1].is_number() || !std::isfinite(n[1].get<double>()) || n[1].get<double>() <= 0) {
            why = where + ": the length is not a positive number of seconds";
            return nullptr;
        }
        // The sum is tested after each note, so the loop stops at the note that passes the limit
        // and nothing is synthesized from a melody that is too long.
        total += n[1].get<double>();
        if (total > SoundClips::kMaxClipSeconds) {
            why = "the notes last more than " + std::to_string(static_cast<int>(SoundClips::kMaxClipSeconds)) + " s";
            return nullptr;
        }
        out.push_back({static_cast<float>(*hz), static_cast<float>(n[1].get<double>())});
    }
    return AudioClip::Synthesize(name, *wave, out, static_cast<float>(sustain), static_cast<unsigned>(seed), when);
}

// The same kind of bound for patches and songs: layers in a patch, tracks in a song, and steps in
// a song's loop.
constexpr std::size_t kMaxLayers = 16;
constexpr std::size_t kMaxTracks = 8;
constexpr int kMaxSteps = 1024;

// Narrows to float and puts `where` in front of the reason. Callers often pass the target's
// current value as the fallback; an absent key then leaves the default of the struct as it was.
bool ReadFloat(const json& object, const char* key, double lo, double hi, double fallback, float& out, std::string& why,
               const std::string& where) {
    double value = 0;
    if (!ReadNumber(object, key, lo, hi, fallback, value, why)) {
        why = where + why;
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

bool ReadWave(const json& object, AudioClip::Wave& out, std::string& why, const std::string& where) {
    auto it = object.find("wave");
    if (it == object.end()) return true;  // keeps the default
    // A value that is not text is treated like an unknown name, so both give the same error.
    const auto wave = it->is_string() ? WaveNamed(it->get<std::string>()) : std::nullopt;
    if (!wave) {
        why = where + "\"wave\" is not sine, square, triangle, saw or noise";
        return false;
    }
    out = *wave;
    return true;
}

bool ReadEnvelope(const json& object, engine::synth::Envelope& out, std::string& why, const std::string& where) {
    auto it = object.find("envelope");
    if (it == object.end()) return true;
    if (!it->is_object()) {
        why = where + "\"envelope\" is not an object";
        return false;
    }
    const std::string at = where + "envelope: ";
    // The chain stops at the first failure, so `why` names the first bad field. Fields before it
    // may already have changed, but the callers then give up the whole clip.
    return ReadFloat(*it, "attack", 0, 10, out.attack, out.attack, why, at) &&
           ReadFloat(*it, "decay", 0, 10, out.decay, out.decay, why, at) &&
           ReadFloat(*it, "sustain", 0, 1, out.sustain, out.sustain, why, at) &&
           ReadFloat(*it, "release", 0, 10, out.release, out.release, why, at);
}

bool ReadFilter(const json& object, engine::synth::Filter& out, std::string& why, const std::string& where) {
    using Type = engine::synth::Filter::Type;
    auto it = object.find("filter");
    if (it == object.end()) return true;
    const std::string at = where + "filter: ";
    // The key is looked up only on an object, and the test below compares with the end before
    // is_string() reads through the iterator.
    auto type = it->is_object() ? it->find("type") : it->end();
    if (!it->is_object() || type == it->end() || !type->is_string()) {
        why = at + "not an object with a \"type\"";
        return false;
    }
    const std::string name = type->get<std::string>();
    if (name == "lowpass") out.type = Type::LowPass;
    else if (name == "highpass") out.type = Type::HighPass;
    else if (name == "bandpass") out.type = Type::BandPass;
    else {
        why = at + "\"type\" is not lowpass, highpass or bandpass";
        return false;
    }
    // Without their keys, cutoff and q keep the filter's own defaults, while cutoffTo becomes 0.
    // That is why its range starts at 0 and not at 10.
    return ReadFloat(*it, "cutoff", 10, kMaxHz, out.cutoff, out.cutoff, why, at) &&
           ReadFloat(*it, "cutoffTo", 0, kMaxHz, 0, out.cutoffTo, why, at) &&
           ReadFloat(*it, "q", 0.1, 30, out.q, out.q, why, at);
}

// The return value carries the seed, so success travels separately in `ok`. Callers must test `ok`
// before they go on, since a refused seed still returns 1.
double ReadSeed(const json& object, std::string& why, const std::string& where, bool& ok) {
    double seed = 1;
    ok = ReadNumber(object, "seed", 0, std::numeric_limits<unsigned>::max(), 1.0, seed, why);
    if (!ok) why = where + why;
    return seed;
}

// {"seconds", "loop", "layers": [{"wave", "from", "to", "gain", "start", "seconds", "vibrato":
// [Hz, depth], "tremolo": [Hz, depth], "filter", "envelope", "seed"}]}
SoundController::Clip BuildPatch(const std::string& name, const json& recipe, AudioClip::Fill when, std::string& why) {
    engine::synth::Patch patch;
    double seconds = 0;
    // The lower bound of 0.001 rules out an empty patch, so no separate test for 0 is needed as in
    // BuildTone.
    if (!ReadNumber(recipe, "seconds", 0.001, SoundClips::kMaxClipSeconds, std::nullopt, seconds, why)) return nullptr;
    patch.seconds = static_cast<float>(seconds);
    if (auto it = recipe.find("loop"); it != recipe.end()) {
        if (!it->is_boolean()) {
            why = "\"loop\" is not true or false";
            return nullptr;
        }
        patch.loop = it->get<bool>();
    }
    // On a const json, operator[] requires the key to exist; Build has checked that before
    // calling.
    const json& layers = recipe["layers"];
    if (!layers.is_array() || layers.empty() || layers.size() > kMaxLayers) {
        why = "\"layers\" is not a list of 1 to " + std::to_string(kMaxLayers) + " layers";
        return nullptr;
    }
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const json& l = layers[i];
        const std::string where = "layer " + std::to_string(i + 1) + ": ";
        if (!l.is_object()) {
            why = where + "not an object";
            return nullptr;
        }
        // A new layer each round, so a setting left out of one layer is not inherited from the
        // layer before it.
        engine::synth::Layer layer;
        bool ok = true;
        layer.seed = static_cast<unsigned>(ReadSeed(l, why, where, ok));
        // `ok` from the seed is tested first, and the chain ends at the first fault. A layer that
        // gives only "to": 880 gets 440 as its start, a gain of 0.5, and 0 for both start time and
        // length.
        if (!ok || !ReadWave(l, layer.wave, why, where) || !ReadFloat(l, "from", 0, kMaxHz, 440, layer.from, why, where) ||
            !ReadFloat(l, "to", 0, kMaxHz, 0, layer.to, why, where) || !ReadFloat(l, "gain", 0, 1, 0.5, layer.gain, why, where) ||
            !ReadFloat(l, "start", 0, SoundClips::kMaxClipSeconds, 0, layer.start, why, where) ||
            !ReadFloat(l, "seconds", 0, SoundClips::kMaxClipSeconds, 0, layer.seconds, why, where) ||
            !ReadEnvelope(l, layer.envelope, why, where) || !ReadFilter(l, layer.filter, why, where))
            return nullptr;
        // Each tuple pairs a key with the addresses of two fields of this layer, so one check
        // serves both effects. [5, 0.2] under "vibrato" sets vibratoHz to 5 and vibratoDepth to
        // 0.2; an absent key leaves both fields alone.
        for (auto [key, hz, depth] : {std::tuple{"vibrato", &layer.vibratoHz, &layer.vibratoDepth},
                                      std::tuple{"tremolo", &layer.tremoloHz, &layer.tremoloDepth}}) {
            auto it = l.find(key);
            if (it == l.end()) continue;
            if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
                (*it)[0].get<double>() < 0 || (*it)[0].get<double>() > 100 || (*it)[1].get<double>() < 0 ||
                (*it)[1].get<double>() > 1) {
                why = where + "\"" + key + "\" is not [Hz 0..100, depth 0..1]";
                return nullptr;
            }
            *hz = (*it)[0].get<float>();
            *depth = (*it)[1].get<float>();
        }
        patch.layers.push_back(layer);
    }
    return engine::synth::Render(name, patch, when);
}

// {"song": {"bpm", "stepsPerBeat", "steps", "loop", "tracks": [{"wave", "gain", "pattern",
// "envelope", "filter", "drop": [ratio, seconds], "vibrato": [Hz, depth], "seed"}]}}
SoundController::Clip BuildSong(const std::string& name, const json& recipe, AudioClip::Fill when, std::string& why) {
    const json& s = recipe["song"];
    if (!s.is_object()) {
        why = "\"song\" is not an object";
        return nullptr;
    }
    engine::synth::Song song;
    double steps = 16, perBeat = 4;
    if (!ReadFloat(s, "bpm", 20, 400, 120, song.bpm, why, "song: ") ||
        !ReadNumber(s, "stepsPerBeat", 1, 16, 4.0, perBeat, why) || !ReadNumber(s, "steps", 1, kMaxSteps, 16.0, steps, why)) {
        // ReadFloat has already added the "song: " prefix and ReadNumber has not, so the test
        // keeps it from appearing twice.
        if (why.rfind("song: ", 0) != 0) why = "song: " + why;
        return nullptr;
    }
    // The casts drop fractions, so 16.5 steps become 16. The lower bound of 1 keeps both counts
    // above zero.
    song.steps = static_cast<int>(steps);
    song.stepsPerBeat = static_cast<int>(perBeat);
    if (auto it = s.find("loop"); it != s.end()) {
        if (!it->is_boolean()) {
            why = "song: \"loop\" is not true or false";
            return nullptr;
        }
        song.loop = it->get<bool>();
    }
    // A song has no "seconds" key; its length follows from tempo and steps, so it is checked once
    // those are known and before any track is read. With the defaults, 16 steps at 4 a beat are 4
    // beats, which is 2 s at 120 bpm.
    if (static_cast<double>(engine::synth::LoopSamples(song)) / AudioClip::kSampleRate > SoundClips::kMaxClipSeconds) {
        why = "song: longer than " + std::to_string(static_cast<int>(SoundClips::kMaxClipSeconds)) + " s";
        return nullptr;
    }
    auto tracks = s.find("tracks");
    if (tracks == s.end() || !tracks->is_array() || tracks->empty() || tracks->size() > kMaxTracks) {
        why = "song: \"tracks\" is not a list of 1 to " + std::to_string(kMaxTracks) + " tracks";
        return nullptr;
    }
    for (std::size_t i = 0; i < tracks->size(); ++i) {
        const json& t = (*tracks)[i];
        const std::string where = "song: track " + std::to_string(i + 1) + ": ";
        if (!t.is_object()) {
            why = where + "not an object";
            return nullptr;
        }
        engine::synth::Track track;
        bool ok = true;
        track.seed = static_cast<unsigned>(ReadSeed(t, why, where, ok));
        // An absent "gain" keeps the track's own default here, unlike a layer, which gets a fixed
        // 0.5.
        if (!ok || !ReadWave(t, track.wave, why, where) || !ReadFloat(t, "gain", 0, 1, track.gain, track.gain, why, where) ||
            !ReadEnvelope(t, track.envelope, why, where) || !ReadFilter(t, track.filter, why, where))
            return nullptr;
        // One check covers both pairs, so its limits suit either: the first number must be above
        // 0, where a layer's vibrato also accepts 0, and the second may reach 10 because for
        // "drop" it is a time in seconds.
        for (auto [key, a, b] : {std::tuple{"drop", &track.drop, &track.dropSeconds},
                                 std::tuple{"vibrato", &track.vibratoHz, &track.vibratoDepth}}) {
            auto it = t.find(key);
            if (it == t.end()) continue;
            if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
                (*it)[0].get<double>() <= 0 || (*it)[0].get<double>() > 100 || (*it)[1].get<double>() < 0 ||
                (*it)[1].get<double>() > 10) {
                why = where + "\"" + key + "\" is not a pair of numbers";
                return nullptr;
            }
            *a = (*it)[0].get<float>();
            *b = (*it)[1].get<float>();
        }
        auto pattern = t.find("pattern");
        if (pattern == t.end() || !pattern->is_string()) {
            why = where + "no \"pattern\" text";
            return nullptr;
        }
        // The pattern is read against song.steps, which therefore has to be set before the track
        // loop. On failure the parser's reason is in `why`, and the track number is put in front
        // of it.
        auto notes = engine::synth::ParsePattern(pattern->get<std::string>(), song.steps, why);
        if (!notes) {
            why = where + why;
            return nullptr;
        }
        track.notes = std::move(*notes);
        song.tracks.push_back(std::move(track));
    }
    return engine::synth::RenderSong(name, song, when);
}

// The clip of one recipe, or null with `why` set. The recipe is read and checked now; its
// samples are made as `when` says.
SoundController::Clip Build(const std::string& name, const json& recipe, AudioClip::Fill when, std::string& why) {
    if (!recipe.is_object()) {
        why = "the recipe is not an object";
        return nullptr;
    }
    // The order decides when keys are mixed: a recipe with both "layers" and "notes" becomes a
    // patch and its notes are not read. A recipe with neither "layers" nor "song" goes to
    // BuildTone, which reports what it lacks.
    if (recipe.contains("layers")) return BuildPatch(name, recipe, when, why);
    if (recipe.contains("song")) return BuildSong(name, recipe, when, why);
    return BuildTone(name, recipe, when, why);
}

}  // namespace

SoundClips SoundClips::Load(const std::string& path, engine::AudioClip::Fill when) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        // Asking for one byte more than the limit reveals an oversized file without reading all of
        // it: 1048576 bytes are accepted, while a file of 1048577 or more fills the buffer and is
        // refused below.
        text.resize(kMaxDocumentBytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A file shorter than the buffer sets both the fail and the end-of-file state, which is the
    // normal case. A file that cannot be opened fails without reaching its end, and that is what
    // this test catches.
    if (!in && !in.eof()) {
        engine::Log::Error("SoundClips: cannot read " + path + "; every clip is a short beep");
        return FromRecipes(nullptr, path, when);
    }
    if (text.size() > kMaxDocumentBytes) {
        engine::Log::Error("SoundClips: " + path + " is larger than 1 MB; every clip is a short beep");
        return FromRecipes(nullptr, path, when);
    }
    return Parse(text, path, when);
}

// Reads the document without throwing on bad input: each fault ends in one error line and a full
// set of beeps. The recipes are used while `parsed` is still alive, since FromRecipes gets a
// pointer into it.
SoundClips SoundClips::Parse(std::string_view jsonText, std::string_view origin, engine::AudioClip::Fill when) {
    const engine::ParsedJson parsed = engine::ParseJson(jsonText);
    const json& doc = parsed.value;
    if (doc.is_object()) {
        auto it = doc.find("clips");
        if (it != doc.end() && it->is_object()) return FromRecipes(&*it, origin, when);
    }
    // Excessive nesting is reported first, with the parser's own message. A list at the top level
    // is valid JSON, so it gets the message about the missing "clips" object.
    engine::Log::Error("SoundClips: " + std::string(origin) +
                       (parsed.fault == engine::JsonFault::TooDeep ? " is " + parsed.error
                        : doc.is_discarded()                      ? std::string(" is not JSON")
                                                                  : std::string(" has no \"clips\" object")) +
                       "; every clip is a short beep");
    return FromRecipes(nullptr, origin, when);
}

// A null `recipes` means that the caller has already logged why there are none, so the beeps are
// made without a further line for each clip.
SoundClips SoundClips::FromRecipes(const nlohmann::json* recipes, std::string_view origin, engine::AudioClip::Fill when) {
    SoundClips out;
    // Walking the controller's fields and not the recipes gives each field a clip, whatever the
    // document holds.
    for (const auto& field : SoundController::ClipFields()) {
        const std::string name(field.name);
        SoundController::Clip clip;
        if (recipes) {
            std::string why;
            auto it = recipes->find(name);
            if (it == recipes->end()) why = "no recipe";
            else clip = Build(name, *it, when, why);
            if (!clip)
                engine::Log::Error("SoundClips: " + std::string(origin) + ": \"" + name + "\": " + why +
                                   "; a short beep instead");
        }
        // fallbacks_ keeps the names that got a beep, whether one recipe was refused or the whole
        // document was.
        if (!clip) {
            clip = Beep(name, when);
            out.fallbacks_.push_back(name);
        }
        out.clips_.emplace(name, std::move(clip));
    }
    // The reverse check. clips_ now holds each field's name, beeps included, so a key not found
    // there matches no field. A misspelt recipe thus leads to two lines: "no recipe" for the field
    // it was meant for, and this one for the key itself.
    if (recipes)
        for (const auto& [key, value] : recipes->items())
            if (!out.clips_.contains(key))
                engine::Log::Error("SoundClips: " + std::string(origin) + ": \"" + key +
                                   "\" is no clip of the sound controller; ignored");
    return out;
}

// An unknown name gives null, not a beep; the beeps are stored in the table under the names of
// real fields.
SoundController::Clip SoundClips::Get(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

void SoundClips::AssignTo(SoundController& controller) const {
    // field.field is a pointer to member, so a clip added to ClipFields() is assigned here without
    // a change to this loop. What the controller held before is replaced.
    for (const auto& field : SoundController::ClipFields()) controller.*field.field = Get(field.name);
}

}  // namespace game
