#include "game/gameplay/StreetLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec3;
using game::RoadNetwork;
using game::StreetRect;

// A cross of roads meeting at the origin (the west one 14 m wide, the others 10 m); past the
// east one's end a ramp climbs to a bridge deck.
RoadNetwork Cross() {
    RoadNetwork r;
    r.nodes = {{"c", {0, 0, 0}}, {"n", {0, 0, 60}}, {"s", {0, 0, -60}}, {"e", {60, 0, 0}}, {"w", {-60, 0, 0}},
               {"rampTop", {80, 1.2f, 0}}, {"deckEnd", {120, 1.2f, 0}}};
    r.segments = {{0, 1, 10}, {0, 2, 10}, {0, 3, 10}, {0, 4, 14}, {3, 5, 10}, {5, 6, 10, 1.2f}};
    return r;
}

TEST(StreetLayoutTest, PavementsRunBesideEachGroundRoadAndCloseTheJunctionCorners) {
    const float pw = 3;
    const game::StreetLayout layout = game::LayOutStreets(Cross(), pw, 3);
    ASSERT_EQ(layout.carriageways.size(), 6u);
    // Two strips a road on the four ground segments; none on the ramp or the deck.
    EXPECT_EQ(layout.pavements.size(), 8u);
    // Four corners at the cross (the east road's straight run into the ramp has none).
    EXPECT_EQ(layout.corners.size(), 4u);
    for (const StreetRect& p : layout.pavements) {
        for (const game::Carriageway& c : layout.carriageways) EXPECT_FALSE(c.rect.Contains(p.centre)) << p.centre.x << "," << p.centre.z;
        // across() points to the road: a step of half the pavement and a bit lands on a carriageway.
        const Vec3 kerbSide = p.centre + p.across() * (p.width / 2 + 0.1f);
        bool onRoad = false;
        for (const game::Carriageway& c : layout.carriageways) onRoad = onRoad || c.rect.Contains(kerbSide);
        EXPECT_TRUE(onRoad) << p.centre.x << "," << p.centre.z;
        // The strips stop short of the crossing road and its pavement.
        EXPECT_LE(std::fabs(p.centre.x) + (std::fabs(p.along.x) * p.length) / 2, 60.01f);
    }
    // The north road's strips start past the 14 m west road's half width and its pavement.
    for (const StreetRect& p : layout.pavements)
        if (std::fabs(p.along.z) > 0.9f && p.centre.z > 0) {
            EXPECT_NEAR(p.centre.z - p.length / 2, 7 + pw, 1e-4f);
        }
    for (const StreetRect& c : layout.corners) {
        EXPECT_NEAR(std::fabs(c.centre.x), 5 + pw / 2, 1e-4f);
        EXPECT_NEAR(std::fabs(c.centre.z), (c.centre.x < 0 ? 7 : 5) + pw / 2, 1e-4f);  // past the west road's half width
    }
}

TEST(StreetLayoutTest, CrossingsLieAcrossEachRoadAtAJunctionOfThreeOrMore) {
    const game::StreetLayout layout = game::LayOutStreets(Cross(), 3, 3);
    ASSERT_EQ(layout.junctionEnds.size(), 4u);  // the four legs of the cross; the ramp's foot is no junction
    for (const game::JunctionEnd& j : layout.junctionEnds) {
        EXPECT_EQ(j.node, 0);
        const float from = std::sqrt(j.crossing.centre.x * j.crossing.centre.x + j.crossing.centre.z * j.crossing.centre.z);
        const bool northSouth = std::fabs(j.crossing.along.z) > 0.9f;
        EXPECT_NEAR(from, (northSouth ? 7 : 5) + 1.5f, 1e-4f);
        EXPECT_NEAR(j.crossing.width, j.segment == 3 ? 14 : 10, 1e-4f);
    }
}

TEST(StreetLayoutTest, BadNodeIndicesAreSkipped) {
    RoadNetwork r = Cross();
    r.segments.push_back({0, 42, 10});
    r.segments.push_back({-1, 0, 10});
    EXPECT_EQ(game::LayOutStreets(r, 3, 3).carriageways.size(), 6u);
}

}  // namespace
