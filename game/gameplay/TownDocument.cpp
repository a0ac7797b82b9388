/*
 * Fills a TownData from the town's JSON document, section by section, and sends what is wrong to
 * the report instead of returning a result. A section that fails does not stop the ones after it.
 * Within the lists, an entry is built in a local variable and appended only once its checks have
 * passed, so a bad entry is dropped whole while its neighbours stay. Road nodes have to be read
 * before segments, because segments name nodes by id and are stored with node indices.
 */
#include "game/gameplay/detail/ContentDocuments.h"

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

namespace game::detail {

using nlohmann::json;

namespace {

// Reading stops at the first field that fails, which can leave `box` half filled, so callers
// append it only when this returns true.
bool ReadBox(ContentEntry& e, const json& item, BoxVolume& box) {
    return e.String(item, "", "name", box.name) && e.Vector3(item, "", "position", box.position) &&
           e.Size3(item, "", "size", box.size) && e.Render(item, "", "render", box.render);
}

}  // namespace

void ParseTown(engine::JsonReport& report, const json& doc, TownData& town) {
    {
        ContentEntry e(report, kTownFile, "");
        if (const json* b = e.Object(doc, "", "bounds")) {
            if (e.Vector2(*b, "bounds", "min", town.boundsMin)) e.Vector2(*b, "bounds", "max", town.boundsMax);
            // The corners are compared only if both were read. Equality fails too: min (0, 0) with
            // max (100, 0) is rejected because the second axis has no extent.
            if (!e.failed() && (town.boundsMin.x >= town.boundsMax.x || town.boundsMin.y >= town.boundsMax.y))
                e.Fail("bounds", "min must lie below max");
        }
    }
    {
        ContentEntry e(report, kTownFile, "");
        e.Number(doc, "", "maxFlightHeight", town.maxFlightHeight, 1, kMaxSize);
    }
    {
        ContentEntry e(report, kTownFile, "");
        if (const json* g = e.Object(doc, "", "ground")) {
            float size[2];
            // Read into a local array first, so a size that fails leaves `town.groundSize` as it
            // was.
            if (e.Numbers(*g, "ground", "size", size, 2, "[x, z]", 1, kMaxSize * 10)) town.groundSize = {size[0], size[1]};
            e.Render(*g, "ground", "render", town.groundRender);
        }
    }

    // Roads: nodes by id, segments between them.
    {
        ContentEntry e(report, kTownFile, "");
        const json* roads = e.Object(doc, "", "roads");
        if (roads) e.Render(*roads, "roads", "render", town.roads.render);
        if (roads) {
            // Maps each accepted node's id to its index in `town.roads.nodes`; the segment pass
            // below resolves its ends through it.
            std::map<std::string, int> ids;
            EachEntry(report, kTownFile, *roads, "nodes", [&](ContentEntry& ne, const json& item, size_t) {
                RoadNode node;
                if (!ne.String(item, "", "id", node.id) || !ne.Vector3(item, "", "position", node.position)) return;
                // The first node with an id keeps it, so segments naming that id join to the first
                // one's position.
                if (ids.count(node.id)) {
                    ne.Fail("id", "\"" + node.id + "\" used twice; left out");
                    return;
                }
                // The index is the list's size before the push, so these two lines must stay
                // together and in this order.
                ids[node.id] = static_cast<int>(town.roads.nodes.size());
                town.roads.nodes.push_back(node);
            }, "roads.nodes");
            EachEntry(report, kTownFile, *roads, "segments", [&](ContentEntry& se, const json& item, size_t) {
                RoadSegment seg;
                std::string from, to;
                if (!se.String(item, "", "from", from) || !se.String(item, "", "to", to) ||
                    !se.Number(item, "", "width", seg.width, 1, 100) ||
                    !se.Number(item, "", "deckHeight", seg.deckHeight, 0, 100, false))
                    return;
                // Both ends go through the same lookup. `slot` points into `seg`, so the write
                // reaches the segment although the tuple is a copy. With nodes A, B, C at 0, 1, 2,
                // a segment from "C" to "A" gets from = 2 and to = 0.
                for (auto [field, id, slot] : {std::tuple{"from", &from, &seg.from}, std::tuple{"to", &to, &seg.to}}) {
                    auto it = ids.find(*id);
                    if (it == ids.end()) {
                        se.Fail(field, "\"" + *id + "\" is no road node; left out");
                        return;
                    }
                    *slot = it->second;
                }
                // Ids are unique by now, so equal indices mean the same id was named twice.
                if (seg.from == seg.to) {
                    se.Fail("to", "the segment starts and ends at \"" + from + "\"; left out");
                    return;
                }
                town.roads.segments.push_back(seg);
            }, "roads.segments");
        }
    }

    EachEntry(report, kTownFile, doc, "buildings", [&](ContentEntry& e, const json& item, size_t) {
        BoxVolume b;
        if (ReadBox(e, item, b)) town.buildings.push_back(std::move(b));
    });
    EachEntry(report, kTownFile, doc, "water", [&](ContentEntry& e, const json& item, size_t) {
        WaterVolume w;
        if (ReadBox(e, item, w) && e.Choice(item, "", "kind", w.kind, {"river", "harbour"}) &&
            e.Choice(item, "", "layer", w.layer, {"Liquid"}))
            town.water.push_back(std::move(w));
    });
    EachEntry(report, kTownFile, doc, "landingMarkers", [&](ContentEntry& e, const json& item, size_t) {
        LandingMarker m;
        if (ReadBox(e, item, m) && e.Choice(item, "", "layer", m.layer, {"GreenCP"}))
            town.landingMarkers.push_back(std::move(m));
    });
    EachEntry(report, kTownFile, doc, "dropSites", [&](ContentEntry& e, const json& item, size_t) {
        DropSite s;
        if (!e.String(item, "", "name", s.name) || !e.Choice(item, "", "kind", s.kind, {"hospital", "safePlace"}) ||
            !e.Vector3(item, "", "position", s.position))
            return;
        // Looked up before the push, so a site never matches itself and the first of two equal
        // names stays.
        if (town.FindDropSite(s.name)) {
            e.Fail("name", "\"" + s.name + "\" used twice; left out");
            return;
        }
        town.dropSites.push_back(std::move(s));
    });
    EachEntry(report, kTownFile, doc, "respawnPoints", [&](ContentEntry& e, const json& item, size_t) {
        Pose p;
        if (e.Vector3(item, "", "position", p.position) &&
            e.Vector3(item, "", "rotation", p.rotation, false, -360, 360))
            town.respawnPoints.push_back(p);
    });
    // Reported when the key is present but no entry was usable, whether the list was empty or
    // every entry was rejected. A missing key gets no line here.
    if (doc.contains("respawnPoints") && town.respawnPoints.empty())
        report.Line(kTownFile, "respawnPoints: empty; a fall into water respawns at the level's own start points");
    EachEntry(report, kTownFile, doc, "props", [&](ContentEntry& e, const json& item, size_t) {
        Prop p;
        if (!e.String(item, "", "name", p.name) || !e.Vector3(item, "", "position", p.pose.position) ||
            !e.Vector3(item, "", "rotation", p.pose.rotation, false, -360, 360))
            return;
        if (const json* levels = e.Array(item, "", "levels", false)) {
            for (size_t i = 0; i < levels->size(); ++i) {
                const json& n = (*levels)[i];
                // The type test comes first because get throws on a non-number; 2.0 is refused as
                // well, being stored as a float. The range is tested as long long so that
                // 4294967297 cannot narrow to 1 and pass.
                if (!n.is_number_integer() || n.get<long long>() < 1 || n.get<long long>() > kMaxContentLevels) {
                    e.Fail("levels[" + std::to_string(i) + "]",
                           "expected a level number 1.." + std::to_string(kMaxContentLevels) + ", got " +
                               engine::DescribeJson(n));
                    // One bad number drops the whole prop, not just that level.
                    return;
                }
                p.levels.push_back(n.get<int>());
            }
        }
        // When the key is absent the Prop's default stands; any value but true or false, null
        // included, drops the prop.
        if (const auto it = item.find("thinOccluder"); it != item.end()) {
            if (!it->is_boolean()) {
                e.Fail("thinOccluder", "expected true or false, got " + engine::DescribeJson(*it));
                return;
            }
            p.thinOccluder = it->get<bool>();
        }
        if (e.Render(item, "", "render", p.render)) town.props.push_back(std::move(p));
    });
}

}  // namespace game::detail
