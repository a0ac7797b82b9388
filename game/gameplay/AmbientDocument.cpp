/*
 * Turns the text of ambient.json into an AmbientData that is filled in whatever the text holds.
 * ParseAmbientData puts the built-in models in place first, then lets small readers overwrite
 * values piece by piece, so what a reader refuses or does not find stays as it was. Complaints go
 * through one JsonReport into data.errors instead of stopping the parse. The readers differ in how
 * much a bad value costs: a plain number or text costs only itself, a colour costs its model, and
 * a member of a quality level costs that whole level. LoadAmbientData only fetches the bytes and
 * hands them over.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "game/gameplay/AmbientContent.h"
#include "game/gameplay/detail/ContentReader.h"

namespace game {

using nlohmann::json;

namespace {

// Names the document in report lines; the file actually opened is whatever path LoadAmbientData is
// given.
constexpr const char* kAmbientFile = "ambient.json";
constexpr int kMaxAmbientCount = 2000;  // of each kind, at any level
constexpr int kMaxAmbientModels = 32;
constexpr double kMaxTint = 2;  // a tint may brighten a dull paint up to twice its colour

// One member read on its own: a bad one is one line and keeps its built-in value.
template <class Read>
void Member(engine::JsonReport& report, const json& obj, std::string_view path, Read read) {
    // An entry remembers that it has failed, so each member gets a new one and a failure does not
    // carry over to the next member.
    detail::ContentEntry e(report, kAmbientFile, "");
    read(e, obj, path);
}

void ReadNumber(engine::JsonReport& report, const json& obj, std::string_view path, const char* key, float& out,
                double lo, double hi) {
    Member(report, obj, path, [&](detail::ContentEntry& e, const json& o, std::string_view p) {
        // Reads into a copy that starts at the current value, so `out` changes only when the read
        // succeeds.
        float v = out;
        if (e.Number(o, p, key, v, lo, hi, false)) out = v;
    });
}

void ReadText(engine::JsonReport& report, const json& obj, std::string_view path, const char* key, std::string& out) {
    Member(report, obj, path, [&](detail::ContentEntry& e, const json& o, std::string_view p) {
        std::string v = out;
        if (e.String(o, p, key, v, false)) out = std::move(v);
    });
}

// "models": a list of { "model", "colors"?, "wheelRadius"? }; a bad entry is left out, a bad
// list keeps the built-in one.
void ReadModels(engine::JsonReport& report, const json& obj, std::string_view path, std::vector<AmbientModel>& out) {
    const auto it = obj.find("models");
    // A missing list is no error: the models already in `out` stay, without a report line.
    if (it == obj.end()) return;
    const std::string at = engine::JoinJsonPath(path, "models");
    if (!it->is_array() || it->empty() || it->size() > static_cast<std::size_t>(kMaxAmbientModels)) {
        report.Line(kAmbientFile, at + ": expected a list of 1.." + std::to_string(kMaxAmbientModels) +
                                      " models, got " + engine::DescribeJson(*it) + "; the built-in models are used");
        return;
    }
    // Collected apart from `out` because the document's list replaces the built-in one whole and
    // is not merged with it. If nothing in it proves usable, `out` has not been touched.
    std::vector<AmbientModel> models;
    for (std::size_t i = 0; i < it->size(); ++i) {
        const std::string where = at + "[" + std::to_string(i) + "]";
        // One entry per model, so a bad model is dropped alone and the ones after it are still
        // read.
        detail::ContentEntry e(report, kAmbientFile, "");
        const json& item = (*it)[i];
        if (!item.is_object()) {
            e.Fail(where, "expected an object, got " + engine::DescribeJson(item) + "; left out");
            continue;
        }
        AmbientModel m;
        if (!e.String(item, where, "model", m.model) || !e.Number(item, where, "wheelRadius", m.wheelRadius, 0.05, 5, false))
            continue;
        if (const json* colors = e.Array(item, where, "colors", false)) {
            for (std::size_t c = 0; c < colors->size() && !e.failed(); ++c) {
                const json& v = (*colors)[c];
                bool ok = v.is_array() && v.size() == 3;
                // The order of the tests matters: `ok` already vouches for an array of three
                // before v[k] is looked at, and is_number comes before get<double>, which throws
                // on a value of another type such as a string.
                for (std::size_t k = 0; ok && k < 3; ++k) ok = v[k].is_number() && v[k].get<double>() >= 0 && v[k].get<double>() <= kMaxTint;
                if (!ok) {
                    e.Fail(engine::JoinJsonPath(where, "colors") + "[" + std::to_string(c) + "]",
                           "expected [r, g, b] multipliers 0..2, got " + engine::DescribeJson(v));
                    break;
                }
                // The document gives three multipliers and the fourth component is always 1, so
                // [0.5, 1, 2] becomes {0.5, 1, 2, 1}.
                m.colors.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), 1});
            }
        }
        // A failure among the colours drops the whole model, not just that colour, so a model
        // never comes through with part of its list.
        if (!e.failed()) models.push_back(std::move(m));
    }
    if (models.empty())
        report.Line(kAmbientFile, at + ": no usable model; the built-in models are used");
    else
        out = std::move(models);
}

void ReadLevels(engine::JsonReport& report, const json& doc, std::array<AmbientDensity, kAmbientQualityLevels>& out) {
    const auto it = doc.find("levels");
    if (it == doc.end()) return;
    // The count must match exactly, since entries are matched to quality levels by position alone;
    // this also keeps (*it)[i] below within range.
    if (!it->is_array() || it->size() != kAmbientQualityLevels) {
        report.Line(kAmbientFile, "levels: expected a list of " + std::to_string(kAmbientQualityLevels) +
                                      " entries (low, medium, high), got " + engine::DescribeJson(*it) +
                                      "; the built-in levels are used");
        return;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::string where = "levels[" + std::to_string(i) + "]";
        detail::ContentEntry e(report, kAmbientFile, "");
        const json& item = (*it)[i];
        if (!item.is_object()) {
            e.Fail(where, "expected an object, got " + engine::DescribeJson(item) + "; the built-in level is used");
            continue;
        }
        // A level is taken whole or not at all. The copy starts from the built-in level, so
        // members left out keep their values, and the chain stops at the first bad one: cars 50
        // followed by people -1 loses the 50 too.
        AmbientDensity d = out[i];
        if (e.Int(item, where, "cars", d.cars, 0, kMaxAmbientCount, false) &&
            e.Int(item, where, "people", d.people, 0, kMaxAmbientCount, false) &&
            e.Number(item, where, "drawRadius", d.drawRadius, 0, 2000, false) &&
            e.Int(item, where, "drawnCars", d.drawnCars, 0, kMaxAmbientCount, false) &&
            e.Int(item, where, "drawnPeople", d.drawnPeople, 0, kMaxAmbientCount, false))
            out[i] = d;
    }
}

std::vector<AmbientModel> DefaultCarModels() {
    return {{"models/vehicles/robot_pickup.glb", {{0.85f, 0.85f, 0.88f, 1}, {0.35f, 0.55f, 0.9f, 1}, {0.95f, 0.8f, 0.3f, 1}}, 0.4f},
            {"models/vehicles/spider_coupe.glb", {}, 0.35f}};
}

// The radius 0 stands for people having no wheels; a document could not give it, as ReadModels
// accepts nothing below 0.05.
std::vector<AmbientModel> DefaultPeopleModels() {
    return {{"models/people/man.glb", {}, 0}, {"models/people/woman.glb", {}, 0}};
}

}  // namespace

// In the order low, medium, high, the same order in which ReadLevels takes its entries.
std::array<AmbientDensity, kAmbientQualityLevels> AmbientData::DefaultLevels() {
    return {AmbientDensity{60, 80, 70, 20, 26}, AmbientDensity{100, 130, 110, 40, 50}, AmbientDensity{140, 180, 150, 60, 70}};
}

// Any integer is accepted: -1, which AmbientLife holds before it starts, gives the lowest level,
// and a number past the end gives the highest.
const AmbientDensity& AmbientData::At(int level) const {
    return levels[static_cast<std::size_t>(std::clamp(level, 0, kAmbientQualityLevels - 1))];
}

AmbientData ParseAmbientData(const std::optional<std::string>& text) {
    AmbientData data;
    // These must be set before anything is read, because ReadModels leaves its target alone when
    // the list is missing or unusable.
    data.cars.models = DefaultCarModels();
    data.people.models = DefaultPeopleModels();
    engine::JsonReport report(data.errors, detail::kContentLinePrefix);
    const std::optional<json> doc = detail::ParseContentDocument(report, kAmbientFile, text);
    // Without a usable document the result is the built-in data, along with whatever the report
    // has gathered.
    if (!doc) return data;
    ReadLevels(report, *doc, data.levels);
    ReadNumber(report, *doc, "", "keepClearMargin", data.keepClearMargin, 0, 100);

    if (const auto it = doc->find("cars"); it != doc->end()) {
        if (!it->is_object()) {
            report.Line(kAmbientFile, "cars: expected an object, got " + engine::DescribeJson(*it) + "; the built-in cars are used");
        } else {
            // Each member below is read on its own, so a refused speed does not stop the braking
            // or the models from being taken.
            AmbientCarRules& c = data.cars;
            const json& o = *it;
            ReadNumber(report, o, "cars", "speed", c.speed, 0.5, 40);
            ReadNumber(report, o, "cars", "turnSpeed", c.turnSpeed, 0.5, 40);
            ReadNumber(report, o, "cars", "acceleration", c.acceleration, 0.1, 20);
            ReadNumber(report, o, "cars", "braking", c.braking, 0.5, 30);
            ReadNumber(report, o, "cars", "length", c.length, 1, 20);
            ReadNumber(report, o, "cars", "gap", c.gap, 0.2, 20);
            ReadNumber(report, o, "cars", "laneOffset", c.laneOffset, 0, 1);
            ReadNumber(report, o, "cars", "junctionMargin", c.junctionMargin, 0, 20);
            ReadNumber(report, o, "cars", "lookAhead", c.lookAhead, 1, 200);
            ReadNumber(report, o, "cars", "greenSeconds", c.greenSeconds, 1, 120);
            ReadNumber(report, o, "cars", "clearSeconds", c.clearSeconds, 0, 30);
            ReadNumber(report, o, "cars", "spacing", c.spacing, 2, 200);
            ReadText(report, o, "cars", "tintMaterial", c.tintMaterial);
            ReadModels(report, o, "cars", c.models);
        }
    }
    if (const auto it = doc->find("people"); it != doc->end()) {
        if (!it->is_object()) {
            report.Line(kAmbientFile, "people: expected an object, got " + engine::DescribeJson(*it) + "; the built-in people are used");
        } else {
            AmbientPeopleRules& p = data.people;
            const json& o = *it;
            ReadNumber(report, o, "people", "minSpeed", p.minSpeed, 0.1, 10);
            ReadNumber(report, o, "people", "maxSpeed", p.maxSpeed, 0.1, 10);
            // Checked only after both speeds are read, since either may come from the document
            // while the other is built in. AmbientPedestrians::Build picks speeds between the two,
            // so they must be in order: minSpeed 2 with maxSpeed 1.5 gives 2 for both.
            if (p.maxSpeed < p.minSpeed) {
                report.Line(kAmbientFile, "people.maxSpeed: below minSpeed; both take the faster");
                p.minSpeed = p.maxSpeed = std::max(p.minSpeed, p.maxSpeed);
            }
            ReadNumber(report, o, "people", "pavementOffset", p.pavementOffset, 0, 20);
            ReadNumber(report, o, "people", "pavementWidth", p.pavementWidth, 0, 10);
            ReadNumber(report, o, "people", "deckInset", p.deckInset, 0, 10);
            // The lower bound must stay above zero: AmbientPedestrians::Build walks along each
            // path in strides of at least this length, and a stride of 0 would never reach the
            // end.
            ReadNumber(report, o, "people", "spacing", p.spacing, 1, 200);
            ReadNumber(report, o, "people", "clipSpeed", p.clipSpeed, 0.1, 10);
            ReadNumber(report, o, "people", "waitDistance", p.waitDistance, 0, 20);
            ReadNumber(report, o, "people", "sideStep", p.sideStep, 0, 5);
            // A fraction of the level's people, not a count; AmbientLife::Populate multiplies by
            // it.
            ReadNumber(report, o, "people", "crossingShare", p.crossingShare, 0, 1);
            ReadNumber(report, o, "people", "crossingSpeed", p.crossingSpeed, 0.1, 10);
            ReadText(report, o, "people", "walkClip", p.walkClip);
            ReadText(report, o, "people", "idleClip", p.idleClip);
            ReadText(report, o, "people", "tintMaterial", p.tintMaterial);
            ReadModels(report, o, "people", p.models);
        }
    }
    return data;
}

AmbientData LoadAmbientData(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened is passed on as no text at all, which differs from an empty
    // file, whose empty string goes to the parser.
    if (!in) return ParseAmbientData(std::nullopt);
    return ParseAmbientData(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

}  // namespace game
