/*
 * Turns the JSON text of the particle effects into a ParticleLibrary that the scene can run
 * without further checks on its indexes. Loading reads the file's bytes and hands them to parsing,
 * which reads the emitters first and the attachments second, because an attachment names its
 * emitter and is stored with that emitter's index. Small readers check one field each, leave the
 * default alone when the key is absent and return false on a bad value. A bad emitter is replaced
 * by the built-in one under the same name, while a bad attachment is dropped, so one mistake
 * doesn't lose the rest.
 */
#include "engine/particles/ParticleLibrary.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/json/CheckedJson.h"
#include "engine/json/JsonParse.h"

namespace engine::particles {
namespace {

using nlohmann::json;
using L = Limits;

// A number, or [min, max], within lo..hi.
bool ReadRange(JsonEntry& e, const json& obj, std::string_view key, Range& out, double lo, double hi) {
    // An absent key is a success that leaves `out` at the value it came with, which is how an
    // emitter keeps its defaults.
    const auto it = obj.find(key);
    if (it == obj.end()) return true;
    if (it->is_number()) {
        float v = 0;
        if (!e.Number(obj, "", key, v, lo, hi)) return false;
        // A single number becomes a range with equal ends: "lifetime": 2 gives {2, 2}, so all the
        // emitter's particles live 2 seconds.
        out = {v, v};
        return true;
    }
    float pair[2] = {};
    if (!e.Numbers(obj, "", key, pair, 2, "[min, max]", static_cast<float>(lo), static_cast<float>(hi))) return false;
    // Equal ends pass, but [2, 1] is refused, since the simulator draws from min to max as they
    // stand.
    if (pair[0] > pair[1]) {
        e.Fail(key, "min above max");
        return false;
    }
    out = {pair[0], pair[1]};
    return true;
}

// A list of 1..kKeys numbers within lo..hi.
bool ReadKeys(JsonEntry& e, const json& obj, std::string_view key, std::vector<float>& out, float lo, float hi) {
    const json* list = e.Array(obj, "", key, false);
    // Null means either that the key is absent, which is fine, or that its value is no list; only
    // the entry's failed state tells the two apart.
    if (!list) return !e.failed();
    if (list->empty() || list->size() > static_cast<std::size_t>(L::kKeys)) {
        e.Fail(key, "expected 1 to " + std::to_string(L::kKeys) + " keys, got " + std::to_string(list->size()));
        return false;
    }
    // Gathered aside and moved into `out` at the end, so a bad key halfway through leaves the
    // earlier list whole.
    std::vector<float> keys;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& v = (*list)[i];
        // The type test has to come first, because get<double>() throws on a value that is not a
        // number.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
            e.Fail(std::string(key) + "[" + std::to_string(i) + "]",
                   "expected a number " + FormatJsonNumber(lo) + ".." + FormatJsonNumber(hi) + ", got " + DescribeJson(v));
            return false;
        }
        keys.push_back(v.get<float>());
    }
    out = std::move(keys);
    return true;
}

// A list of 1..`most` colours [r, g, b, a], each 0..1.
bool ReadColors(JsonEntry& e, const json& obj, std::string_view key, std::vector<Rgba>& out, int most) {
    const json* list = e.Array(obj, "", key, false);
    if (!list) return !e.failed();
    if (list->empty() || list->size() > static_cast<std::size_t>(most)) {
        e.Fail(key, "expected 1 to " + std::to_string(most) + " colours, got " + std::to_string(list->size()));
        return false;
    }
    std::vector<Rgba> colors;
    for (std::size_t i = 0; i < list->size(); ++i) {
        float c[4] = {};
        // Numbers looks its value up by key, so the list element is wrapped in an object with one
        // key. That key is also the name in the error, such as "colors[1]".
        const json one = {{std::string(key) + "[" + std::to_string(i) + "]", (*list)[i]}};
        if (!e.Numbers(one, "", one.begin().key(), c, 4, "[r, g, b, a]", 0, 1)) return false;
        colors.push_back({c[0], c[1], c[2], c[3]});
    }
    out = std::move(colors);
    return true;
}

// Maps a word to its enum value or bool. The match is exact and case-sensitive, so "Alpha" is
// refused where "alpha" is expected, and the error lists the accepted words.
template <class E>
bool ReadChoice(JsonEntry& e, const json& obj, std::string_view key, E& out,
                std::initializer_list<std::pair<std::string_view, E>> choices) {
    if (!obj.contains(key)) return true;
    std::string text;
    std::vector<std::string_view> list;
    for (const auto& c : choices) list.push_back(c.first);
    if (!e.String(obj, "", key, text)) return false;
    for (const auto& c : choices)
        if (c.first == text) {
            out = c.second;
            return true;
        }
    std::string expected;
    for (std::string_view n : list) expected += (expected.empty() ? "" : ", ") + std::string(n);
    e.Fail(key, "expected one of " + expected + ", got " + DescribeJson(obj.at(std::string(key))));
    return false;
}

// Fills `d` over the defaults it arrives with. On failure `d` may already hold some of the new
// values, so the caller must throw it away.
bool ReadEmitter(JsonEntry& e, const json& in, EmitterDesc& d) {
    if (!in.is_object()) {
        e.Fail("", "not an object");
        return false;
    }
    // Read into a local first, because the file may give a vector of another length and `d` should
    // hold a unit vector only.
    Vec3 direction = d.direction;
    enum class Clock { Game, Real } clock = d.realTime ? Clock::Real : Clock::Game;
    // The chain stops at the first field that fails, so a bad emitter reports one fault and the
    // fields after it stay unread.
    const bool ok =
        ReadChoice(e, in, "blend", d.blend, {{"alpha", Blend::Alpha}, {"additive", Blend::Additive}}) &&
        ReadChoice(e, in, "sprite", d.sprite,
                   {{"soft", Sprite::Soft}, {"ring", Sprite::Ring}, {"square", Sprite::Square}, {"coin", Sprite::Coin}}) &&
        ReadChoice(e, in, "facing", d.facing, {{"camera", Facing::Camera}, {"up", Facing::Up}}) &&
        ReadChoice(e, in, "clock", clock, {{"game", Clock::Game}, {"real", Clock::Real}}) &&
        ReadChoice(e, in, "layer", d.overlay, {{"scene", false}, {"overlay", true}}) &&
        e.Number(in, "", "rate", d.rate, 0, L::kRate, false) && e.Int(in, "", "burst", d.burst, 0, L::kBurst, false) &&
        ReadRange(e, in, "lifetime", d.lifetime, L::kLifetimeMin, L::kLifetimeMax) &&
        ReadRange(e, in, "speed", d.speed, 0, L::kSpeed) && e.Number(in, "", "spread", d.spreadDegrees, 0, 180, false) &&
        e.Vector3(in, "", "direction", direction, false, -1, 1) && e.Number(in, "", "gravity", d.gravity, -L::kGravity, L::kGravity, false) &&
        e.Number(in, "", "drag", d.drag, 0, L::kDrag, false) && e.Number(in, "", "radius", d.radius, 0, L::kRadius, false) &&
        e.Number(in, "", "stretch", d.stretch, 0, L::kStretch, false) && e.Number(in, "", "spin", d.spin, 0, L::kSpin, false) &&
        e.Number(in, "", "nearFade", d.nearFade, 0, L::kNearFade, false) &&
        ReadKeys(e, in, "size", d.sizes, 0, L::kSize) && ReadColors(e, in, "colors", d.colors, L::kKeys) &&
        ReadColors(e, in, "tints", d.tints, L::kTints) && e.Int(in, "", "maxCount", d.maxCount, 1, L::kMaxCount, false);
    if (!ok) return false;
    d.realTime = clock == Clock::Real;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // A length this near zero has no usable direction and would make the division below blow up.
    // Otherwise the vector is scaled to length 1: [1, 1, 0] has length 1.414 and becomes about
    // [0.707, 0.707, 0].
    if (length < 1e-3f) {
        e.Fail("direction", "is [0, 0, 0]");
        return false;
    }
    d.direction = direction * (1 / length);
    // An absent rate keeps its default of 10, so an emitter that gives only "burst": 20 also
    // streams 10 particles a second. A pure burst has to say "rate": 0.
    if (d.rate == 0 && d.burst == 0) {
        e.Fail("", "emits nothing (rate and burst both 0)");
        return false;
    }
    return true;
}

}  // namespace

// The result indexes the simulator's pools as well as this list, so emitters must not be reordered
// or removed once an index has been handed out.
int ParticleLibrary::Find(std::string_view name) const {
    for (std::size_t i = 0; i < emitters.size(); ++i)
        if (emitters[i].name == name) return static_cast<int>(i);
    return -1;
}

EmitterDesc BuiltInEmitter(std::string name) {
    EmitterDesc d;
    d.name = std::move(name);
    return d;
}

ParticleLibrary ParseParticleLibrary(std::string_view text, const std::string& file, std::vector<std::string>& errors) {
    JsonReport report(errors, "Particles ");
    ParticleLibrary lib;
    const ParsedJson parsed = ParseJson(text);
    if (!parsed.ok()) {
        report.Line(file, parsed.error + "; no particle effects");
        return lib;
    }
    JsonEntry document(report, file, "");
    if (!parsed.value.is_object()) {
        document.Fail("", "not an object; no particle effects");
        return lib;
    }
    // If there is no usable "emitters" object the list stays empty, and the attachments below are
    // then left out because Find can't match their names.
    const json* emitters = document.Object(parsed.value, "", "emitters", false);
    if (emitters && emitters->size() > static_cast<std::size_t>(L::kEmitters)) {
        document.Fail("emitters", "more than " + std::to_string(L::kEmitters) + "; no particle effects");
        return lib;
    }
    int total = 0;
    // nlohmann::json keeps object keys sorted, so emitters come in name order, not in the order of
    // the file. That order sets their indexes and who is served first from the shared particle
    // budget.
    if (emitters)
        for (const auto& [name, in] : emitters->items()) {
            // One line for a bad emitter, saying what stands in for it.
            JsonEntry entry(report, file, "emitters." + name + " (the built-in emitter stands in): ");
            EmitterDesc d = BuiltInEmitter(name);
            // The failed read may have changed some fields, so the emitter is built afresh. It
            // keeps its name, and attachments to it still resolve.
            if (!ReadEmitter(entry, in, d)) d = BuiltInEmitter(name);
            // With 7900 already taken, an emitter asking for 200 keeps 100 and the next one keeps
            // 0. An emitter left with 0 is still added, so its name can be found, but its pool
            // takes no particles.
            if (total + d.maxCount > kMaxParticles) {
                d.maxCount = kMaxParticles - total;
                report.Line(file, "emitters." + name + ": the emitters' max counts pass " + std::to_string(kMaxParticles) +
                                      " particles together; this one keeps " + std::to_string(d.maxCount));
            }
            total += d.maxCount;
            lib.emitters.push_back(std::move(d));
        }
    const json* attachments = document.Array(parsed.value, "", "attachments", false);
    if (!attachments) return lib;
    for (std::size_t i = 0; i < attachments->size(); ++i) {
        // Only accepted attachments count towards the limit; entries that were left out use up no
        // place.
        if (lib.attachments.size() >= static_cast<std::size_t>(L::kAttachments)) {
            report.Line(file, "attachments: more than " + std::to_string(L::kAttachments) + "; the rest are left out");
            break;
        }
        const json& in = (*attachments)[i];
        JsonEntry entry(report, file, "attachments[" + std::to_string(i) + "]: ");
        Attachment a;
        std::string emitter;
        if (!in.is_object()) {
            entry.Fail("", "not an object; left out");
            continue;
        }
        if (!entry.String(in, "", "object", a.object) || !entry.String(in, "", "emitter", emitter) ||
            !entry.Vector3(in, "", "offset", a.offset, false, -L::kOffset, L::kOffset) ||
            !ReadChoice(entry, in, "when", a.when, {{"active", EmitWhen::Active}, {"activated", EmitWhen::Activated}}) ||
            !ReadChoice(entry, in, "relativeTo", a.relativeTo, {{"object", RelativeTo::Object}, {"camera", RelativeTo::Camera}}))
            continue;
        // This needs the finished emitter list. The scene uses the index unchecked, so an
        // attachment with -1 must not get into the library.
        a.emitter = lib.Find(emitter);
        if (a.emitter < 0) {
            entry.Fail("emitter", "no emitter \"" + emitter + "\"; left out");
            continue;
        }
        lib.attachments.push_back(std::move(a));
    }
    return lib;
}

// Binary mode passes the bytes on unchanged. The path goes along as the name that error lines
// show.
ParticleLibrary LoadParticleLibrary(const std::filesystem::path& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        JsonReport(errors, "Particles ").Line(path.string(), "cannot be read; no particle effects");
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseParticleLibrary(text.str(), path.string(), errors);
}

}  // namespace engine::particles
