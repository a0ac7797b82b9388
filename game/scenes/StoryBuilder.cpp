/*
 * Reads a story's document and turns its checked values into tracks, colours and a scenery town.
 * The constructor loads the document, and the protected helpers then work on the shared content_,
 * length_ and timeline_. The order matters: ReadLength comes before any time is read and before
 * MakeTimeline, and MakeTimeline comes before Track.
 */
#include "game/scenes/StoryBuilder.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/graphics/Material.h"
#include "game/scenes/SceneContent.h"

namespace game {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::HandleOf;
using engine::Vec3;
using nlohmann::json;
using platform::timeline::Timeline;

namespace {
// Largest coordinate, of either sign, in a key's position. ReadVec3 prints its limits as whole
// numbers, so keep this one whole.
constexpr float kWorldLimit = 1e4f;
}  // namespace

StoryBuilder::StoryBuilder(engine::World& world, const fs::path& contentDir, const std::string& file, double length)
    : world_(world), contentDir_(contentDir), ui_(world, file), length_(length) {
    if (auto content = LoadContent(contentDir / "scenes" / file)) {
        content_ = std::move(*content);
        if (!content_.is_object()) ui_.Report("(document)", "expected an object; the story is empty");
    }
    // A document that could not be read was said once; its parts are not said missing each.
    unread_ = !content_.is_object();
    // A document that is readable but not an object ends up here as well. With an empty object in
    // its place, the readers find no keys and need no test of their own.
    if (unread_) content_ = json::object();
}

// `kind` is one of json's own tests, such as &json::is_array. A missing key gives null without a
// line, so the caller decides whether to call Missing. The result points into `object` and lasts
// only as long as that value is unchanged.
const json* StoryBuilder::Member(const json& object, const std::string& where, const char* key, bool (json::*kind)() const,
                                 const char* expected) {
    const auto it = object.find(key);
    if (it == object.end()) return nullptr;
    if (!((*it).*kind)()) {
        ui_.Report(Join(where, key), std::string("expected ") + expected + "; skipped");
        return nullptr;
    }
    return &*it;
}

void StoryBuilder::Missing(const std::string& where, const std::string& fallback) {
    if (!unread_) ui_.Report(where, "missing; " + fallback);
}

// %g drops trailing zeros, so 16.0 prints as "16" and 2.5 as "2.5".
std::string StoryBuilder::Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", s);
    return text;
}

// A missing key is reported here just like a bad one, unlike in Member. The limits are tested on
// the double, before it is narrowed to float.
std::optional<Vec3> StoryBuilder::ReadVec3(const json& object, const std::string& where, const char* key, float min, float max) {
    const auto it = object.find(key);
    bool good = it != object.end() && it->is_array() && it->size() == 3;
    Vec3 v{};
    for (std::size_t i = 0; good && i < 3; ++i) {
        const json& n = (*it)[i];
        good = n.is_number() && std::isfinite(n.get<double>()) && n.get<double>() >= min && n.get<double>() <= max;
        if (good) (i == 0 ? v.x : i == 1 ? v.y : v.z) = n.get<float>();
    }
    if (!good) {
        ui_.Report(Join(where, key), "expected three numbers from " + std::to_string(static_cast<int>(min)) + " to " +
                                         std::to_string(static_cast<int>(max)) + "; skipped");
        return std::nullopt;
    }
    return v;
}

// The upper bound is the current length_. If ReadLength had not run yet, a time of 20 in a 30 s
// story would be refused against a default of 16.
std::optional<double> StoryBuilder::ReadTime(const json& object, const std::string& where, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number() || !(it->get<double>() >= 0 && it->get<double>() <= length_)) {
        ui_.Report(Join(where, key), "expected seconds from 0 to the length " + Seconds(length_) + "; skipped");
        return std::nullopt;
    }
    return it->get<double>();
}

void StoryBuilder::ReadLength() {
    if (content_.contains("length"))
        length_ = ui_.ReadNumber(content_, "", "length", length_, 1, 600);
    else
        Missing("length", Seconds(length_) + " s is used");
}

void StoryBuilder::Render(GameObject& object, engine::PrimitiveShape shape, Vec3 size, engine::Color color) {
    auto* renderer = object.AddComponent<engine::MeshRenderer>();
    renderer->shape = shape;
    renderer->size = size;
    renderer->SetSharedMaterials({std::make_shared<engine::Material>(object.name(), color)});
}

// timeline_ is null until MakeTimeline has run. A path without one good key adds no track, so the
// target stays where it was placed.
void StoryBuilder::Track(GameObject& target, const json& part, const std::string& where) {
    auto keys = ReadKeys(part, where);
    if (!keys.empty()) timeline_->transformTracks.push_back({HandleOf(&target), std::move(keys)});
}

GameObject& StoryBuilder::MakeTimeline() {
    GameObject& object = world_.CreateObject("cutSceneTimeline");
    object.SetActive(false);
    timeline_ = object.AddComponent<Timeline>();
    // Copied once: a later change of length_ does not reach the timeline.
    timeline_->duration = length_;
    return object;
}

std::vector<Timeline::TransformKey> StoryBuilder::ReadKeys(const json& part, const std::string& where) {
    std::vector<Timeline::TransformKey> keys;
    const json* list = Member(part, where, "keys", &json::is_array, "a list of keys");
    if (!list) {
        // Member has already reported a "keys" of the wrong kind, so only an absent one is said
        // missing; either way there is one line.
        if (!part.contains("keys")) Missing(Join(where, "keys"), "it does not move");
        return keys;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string at = Join(where, "keys[" + std::to_string(i) + "]");
        const json& k = (*list)[i];
        if (!k.is_object()) {
            ui_.Report(at, "expected an object; skipped");
            continue;
        }
        // All three are read before the test below, so each bad value of a key gets its line in
        // the same run.
        const auto time = ReadTime(k, at, "time");
        const auto position = ReadVec3(k, at, "position", -kWorldLimit, kWorldLimit);
        const auto rotation = ReadVec3(k, at, "rotation", -360, 360);
        if (!time || !position || !rotation) continue;
        // Compared with the last key kept, not the last one read: of the times 0, 5, 3, 6 only 3
        // is dropped. Two keys may share a time.
        if (!keys.empty() && *time < keys.back().time) {
            ui_.Report(Join(at, "time"), "before the key ahead of it; skipped");
            continue;
        }
        keys.push_back({*time, *position, engine::Quat::Euler(rotation->x, rotation->y, rotation->z)});
    }
    return keys;
}

// All or nothing: one bad component gives the whole fallback. Three numbers mean an alpha of 1.
engine::Color StoryBuilder::ReadColor(const json& object, const std::string& where, engine::Color fallback) {
    const auto it = object.find("color");
    if (it == object.end()) return fallback;
    bool good = it->is_array() && (it->size() == 3 || it->size() == 4);
    for (std::size_t i = 0; good && i < it->size(); ++i)
        good = (*it)[i].is_number() && (*it)[i].get<double>() >= 0 && (*it)[i].get<double>() <= 1;
    if (!good) {
        ui_.Report(Join(where, "color"), "expected three or four numbers from 0 to 1; the default is used");
        return fallback;
    }
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), it->size() == 4 ? (*it)[3].get<float>() : 1.0f};
}

// The town as the game scene shows it, for the eye only: no colliders, no triggers.
void StoryBuilder::BuildTown() {
    const TownData& town = CachedGameContent(contentDir_ / "gameplay").town;
    GameObject& root = world_.CreateObject("town");
    GameObject& ground = world_.CreateObject("ground", &root.transform());
    ground.transform().localPosition = {0, -1, 0};
    AddRenderers(world_, ground, town.groundRender);
    const auto roadLooks = MaterialsOf(town.roads.render, "road");
    for (std::size_t i = 0; i < town.roads.segments.size(); ++i) {
        const RoadSegment& s = town.roads.segments[i];
        const auto count = static_cast<int>(town.roads.nodes.size());
        // A segment naming a node outside the list is passed over, as the indexing below is
        // unchecked.
        if (s.from < 0 || s.to < 0 || s.from >= count || s.to >= count) continue;
        const Vec3 a = town.roads.nodes[static_cast<std::size_t>(s.from)].position;
        const Vec3 b = town.roads.nodes[static_cast<std::size_t>(s.to)].position;
        const float length = std::hypot(b.x - a.x, b.z - a.z);
        if (length <= 0) continue;
        // A slab from one end's surface height to the other's (a ramp climbs, a deck is flat).
        const float ha = RoadEndHeight(town.roads, s, s.from), hb = RoadEndHeight(town.roads, s, s.to);
        // `length` is measured on the ground, so the angle follows from rise over run. The sign is
        // turned below because a positive turn about X would lower the slab's far end.
        const float pitch = std::atan2(hb - ha, length);
        GameObject& road = world_.CreateObject("road[" + std::to_string(i) + "]", &root.transform());
        // The slab is 0.2 thick with its centre 0.2 below the surface height, so on a flat road
        // its top lies 0.1 below it.
        road.transform().localPosition = {(a.x + b.x) / 2, (ha + hb) / 2 - 0.2f, (a.z + b.z) / 2};
        road.transform().localRotation = engine::Quat::Euler(-pitch * 57.29578f, std::atan2(b.x - a.x, b.z - a.z) * 57.29578f, 0);
        auto* mesh = road.AddComponent<engine::MeshRenderer>();
        // The slope's true length plus half a width past each node, so that slabs meeting at an
        // angle overlap. A run of 40 with a rise of 3 and a width of 10 gives about 50.1.
        mesh->size = {s.width, 0.2f, length / std::cos(pitch) + s.width};
        // The second road colour is for raised decks, the first for all other segments.
        const std::size_t look = s.deckHeight > 0 ? 1 : 0;
        if (look < roadLooks.size()) mesh->SetSharedMaterials(engine::Renderer::MaterialList{roadLooks[look]});
    }
    auto place = [&](const std::string& name, Vec3 position, const RenderDesc& render) {
        GameObject& o = world_.CreateObject(name, &root.transform());
        o.transform().localPosition = position;
        AddRenderers(world_, o, render, ModelMotion::Pose);  // a prop's model holds still
        return &o;
    };
    for (const BoxVolume& b : town.buildings) place(b.name, b.position, b.render);
    for (const WaterVolume& w : town.water) place(w.name, w.position, w.render);

    std::vector<std::string> wanted;
    if (const json* props = Member(content_, "", "props", &json::is_array, "a list of prop names")) {
        for (std::size_t i = 0; i < props->size(); ++i) {
            const json& p = (*props)[i];
            bool found = false;
            // An entry that is not a string matches nothing and gets the same line as an unknown
            // name.
            for (const Prop& prop : town.props) found = found || (p.is_string() && prop.name == p.get<std::string>());
            if (found) wanted.push_back(p.get<std::string>());
            else ui_.Report("props[" + std::to_string(i) + "]", "no prop of that name in town.json; skipped");
        }
    }
    for (const Prop& prop : town.props) {
        // An empty level list marks a prop of every level; the others need their name in `wanted`.
        bool shown = prop.levels.empty();
        for (const std::string& name : wanted) shown = shown || name == prop.name;
        if (!shown) continue;
        GameObject* o = place(prop.name, prop.pose.position, prop.render);
        o->transform().localRotation = prop.pose.Rotation();
    }
}

}  // namespace game
