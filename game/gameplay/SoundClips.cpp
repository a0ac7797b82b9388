#include "game/gameplay/SoundClips.h"
#include "engine/json/JsonParse.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace game {

namespace {

using engine::AudioClip;
using nlohmann::json;

constexpr std::size_t kMaxDocumentBytes = 1 << 20;
constexpr double kMaxHz = 20000;
constexpr std::size_t kMaxNotes = 2000;

SoundController::Clip Beep(const std::string& name) {
    return AudioClip::Sweep(name, AudioClip::Wave::Sine, 880, 880, 0.12f);
}

std::optional<AudioClip::Wave> WaveNamed(const std::string& name) {
    if (name == "sine") return AudioClip::Wave::Sine;
    if (name == "square") return AudioClip::Wave::Square;
    if (name == "triangle") return AudioClip::Wave::Triangle;
    if (name == "saw") return AudioClip::Wave::Saw;
    if (name == "noise") return AudioClip::Wave::Noise;
    return std::nullopt;
}

// "A4" = 440 Hz; letter, optional '#' or 'b', octave 0..8. "rest" is 0.
std::optional<double> PitchNamed(const std::string& name) {
    if (name == "rest") return 0.0;
    if (name.size() < 2 || name.size() > 3) return std::nullopt;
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
    const int midi = 12 * (name[i] - '0' + 1) + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// A number in [lo, hi] under `key` of `recipe`, or `fallback` when absent (nullopt: required).
bool ReadNumber(const json& recipe, const char* key, double lo, double hi, std::optional<double> fallback,
                double& out, std::string& why) {
    auto it = recipe.find(key);
    if (it == recipe.end()) {
        if (fallback) {
            out = *fallback;
            return true;
        }
        why = std::string("no \"") + key + "\"";
        return false;
    }
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo || it->get<double>() > hi) {
        std::ostringstream s;
        s << "\"" << key << "\" is not a number from " << lo << " to " << hi;
        why = s.str();
        return false;
    }
    out = it->get<double>();
    return true;
}

// The clip of one recipe, or null with `why` set.
SoundController::Clip Build(const std::string& name, const json& recipe, std::string& why) {
    if (!recipe.is_object()) {
        why = "the recipe is not an object";
        return nullptr;
    }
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
    if (!ReadNumber(recipe, "seed", 0, std::numeric_limits<unsigned>::max(), 1.0, seed, why)) return nullptr;
    const bool melody = recipe.contains("notes");
    const bool sweep = recipe.contains("from") || recipe.contains("to") || recipe.contains("seconds");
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
        if (seconds <= 0) {
            why = "\"seconds\" is 0";
            return nullptr;
        }
        return AudioClip::Sweep(name, *wave, static_cast<float>(from), static_cast<float>(to),
                                static_cast<float>(seconds), static_cast<unsigned>(seed));
    }
    double sustain = 0.6;
    if (!ReadNumber(recipe, "sustain", 0, 1, 0.6, sustain, why)) return nullptr;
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
        total += n[1].get<double>();
        if (total > SoundClips::kMaxClipSeconds) {
            why = "the notes last more than " + std::to_string(static_cast<int>(SoundClips::kMaxClipSeconds)) + " s";
            return nullptr;
        }
        out.push_back({static_cast<float>(*hz), static_cast<float>(n[1].get<double>())});
    }
    return AudioClip::Synthesize(name, *wave, out, static_cast<float>(sustain), static_cast<unsigned>(seed));
}

}  // namespace

SoundClips SoundClips::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (in) {
        text.resize(kMaxDocumentBytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (!in && !in.eof()) {
        engine::Log::Error("SoundClips: cannot read " + path + "; every clip is a short beep");
        return FromRecipes(nullptr, path);
    }
    if (text.size() > kMaxDocumentBytes) {
        engine::Log::Error("SoundClips: " + path + " is larger than 1 MB; every clip is a short beep");
        return FromRecipes(nullptr, path);
    }
    return Parse(text, path);
}

SoundClips SoundClips::Parse(std::string_view jsonText, std::string_view origin) {
    const engine::ParsedJson parsed = engine::ParseJson(jsonText);
    const json& doc = parsed.value;
    if (doc.is_object()) {
        auto it = doc.find("clips");
        if (it != doc.end() && it->is_object()) return FromRecipes(&*it, origin);
    }
    engine::Log::Error("SoundClips: " + std::string(origin) +
                       (parsed.fault == engine::JsonFault::TooDeep ? " is " + parsed.error
                        : doc.is_discarded()                      ? std::string(" is not JSON")
                                                                  : std::string(" has no \"clips\" object")) +
                       "; every clip is a short beep");
    return FromRecipes(nullptr, origin);
}

SoundClips SoundClips::FromRecipes(const nlohmann::json* recipes, std::string_view origin) {
    SoundClips out;
    for (const auto& field : SoundController::ClipFields()) {
        const std::string name(field.name);
        SoundController::Clip clip;
        if (recipes) {
            std::string why;
            auto it = recipes->find(name);
            if (it == recipes->end()) why = "no recipe";
            else clip = Build(name, *it, why);
            if (!clip)
                engine::Log::Error("SoundClips: " + std::string(origin) + ": \"" + name + "\": " + why +
                                   "; a short beep instead");
        }
        if (!clip) {
            clip = Beep(name);
            out.fallbacks_.push_back(name);
        }
        out.clips_.emplace(name, std::move(clip));
    }
    if (recipes)
        for (const auto& [key, value] : recipes->items())
            if (!out.clips_.contains(key))
                engine::Log::Error("SoundClips: " + std::string(origin) + ": \"" + key +
                                   "\" is no clip of the sound controller; ignored");
    return out;
}

SoundController::Clip SoundClips::Get(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

void SoundClips::AssignTo(SoundController& controller) const {
    for (const auto& field : SoundController::ClipFields()) controller.*field.field = Get(field.name);
}

}  // namespace game
