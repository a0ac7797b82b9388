/*
 * Reads one car per hero and the ambulance from the vehicles document. Each car is read into a
 * local VehicleData and moved into the content only when all its fields are good, so a failed
 * entry leaves the existing default in place. The hero count must be settled first, since it
 * bounds the indices.
 */
#include "game/gameplay/detail/ContentDocuments.h"

#include <vector>
#include <nlohmann/json.hpp>

namespace game::detail {

using nlohmann::json;

VehicleData DefaultVehicle(int index) {
    VehicleData v;
    v.index = index;
    v.render.parts = {RenderPart{"body", ShapeKind::Box, {0, 0.75f, 0}, v.size, {}, 0}};
    v.render.colors = {Color{0.8f, 0.8f, 0.8f, 1}};
    return v;
}

namespace {

// Stops at the first bad field, leaving `v` partly filled, so callers must discard it on false.
bool ReadVehicle(ContentEntry& e, const json& item, VehicleData& v) {
    return e.String(item, "", "name", v.name) && e.Size3(item, "", "size", v.size) &&
           e.Number(item, "", "mass", v.mass, 1, 1000000) && e.Number(item, "", "topSpeed", v.topSpeed, 0.1, 200) &&
           e.Render(item, "", "render", v.render);
}

}  // namespace

void ParseVehicles(engine::JsonReport& report, const json& doc, GameContent& content) {
    const int count = content.HeroCount();
    std::vector<bool> seen(static_cast<std::size_t>(count), false);
    EachEntry(report, kVehiclesFile, doc, "vehicles", [&](ContentEntry& e, const json& item, size_t) {
        VehicleData v;
        // This bound is what lets the index address both `seen` and content.vehicles below.
        if (!e.Int(item, "", "index", v.index, 0, count - 1)) return;
        if (seen[static_cast<std::size_t>(v.index)]) {
            e.Fail("index", std::to_string(v.index) + " listed again; left out");
            return;
        }
        // Marked before the fields are read: if the first entry for car 2 is bad, a later good one
        // for car 2 is still left out as a repeat.
        seen[static_cast<std::size_t>(v.index)] = true;
        if (!ReadVehicle(e, item, v)) return;
        v.usable = true;
        content.vehicles[static_cast<std::size_t>(v.index)] = std::move(v);
    });
    // An entry whose index was rejected marks nothing, so its car is reported here as well.
    for (int c = 0; c < count; ++c)
        if (!seen[static_cast<std::size_t>(c)])
            report.Line(kVehiclesFile, "vehicle " + std::to_string(c) + ": missing; character " + std::to_string(c) +
                                           " drives the ambulance");
    ContentEntry e(report, kVehiclesFile, "");
    if (const json* a = e.Object(doc, "", "ambulance", true, "; a plain default car stands in")) {
        ContentEntry ae(report, kVehiclesFile, "ambulance: ");
        VehicleData v;
        if (ReadVehicle(ae, *a, v)) {
            v.usable = true;
            content.ambulance = std::move(v);
        }
    }
}

}  // namespace game::detail
