// Where the street's parts lie, worked out from the road graph alone (RoadNetwork's nodes and
// segments), so the town's look, ambient traffic and pedestrians all agree on them: each
// segment's carriageway, the pavement strips on both sides of the level ground-height segments
// (kerb on the road side), the pavement squares that close each junction's corners, and the
// junction ends where zebra crossings go. Pure geometry: no objects, no renderers.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "game/gameplay/LevelContent.h"

namespace game {

// A flat rectangle turned about the vertical axis: `centre` at its surface, `along` the unit
// direction of its length in the XZ plane, `across` its width's (along turned 90° left, y 0).
struct StreetRect {
    engine::Vec3 centre;
    engine::Vec3 along{0, 0, 1};
    float length = 0;  // along `along`
    float width = 0;   // along `across()`
    engine::Vec3 across() const { return {along.z, 0, -along.x}; }
    // Whether the point's (x, z) lies inside, grown by `margin` on every side.
    bool Contains(engine::Vec3 p, float margin = 0) const;
};

// A segment's carriageway: its rectangle at mid-height, and its surface heights at both ends.
struct Carriageway {
    int segment = 0;
    StreetRect rect;       // junction fill included where the road slab reaches past an end
    float fromHeight = 0;  // at the `from` end (RoadEndHeight)
    float toHeight = 0;
    engine::Vec3 from, to; // the end nodes' positions at their surface heights
};

// Where a segment meets a junction of three or more segments: the crossing lies across the
// carriageway just outside the junction's square.
struct JunctionEnd {
    int segment = 0;
    int node = 0;
    StreetRect crossing;  // across the carriageway, `along` the road's direction away from the node
};

struct StreetLayout {
    std::vector<Carriageway> carriageways;
    // Strips beside the roads, each turned so that its across() points to its road (the kerb's side).
    std::vector<StreetRect> pavements;
    std::vector<StreetRect> corners;  // the squares that join two crossing pavements at a junction
    std::vector<JunctionEnd> junctionEnds;
};

// The layout of `roads` with pavements `pavementWidth` wide and crossings `crossingDepth` deep
// (along the road). Segments with an end off the ground (ramps, bridge decks) get no pavement;
// bad node indices are skipped.
StreetLayout LayOutStreets(const RoadNetwork& roads, float pavementWidth, float crossingDepth);

}  // namespace game
