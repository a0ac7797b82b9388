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
    // Four corners at the cross (the east road's straight run into the ramp has none), and a
    // cap across each of the three dead ends' road ends, just past the end.
    EXPECT_EQ(layout.corners.size(), 7u);
    int caps = 0;
    for (const StreetRect& c : layout.corners)
        if (std::hypot(c.centre.x, c.centre.z) > 20) {
            ++caps;
            EXPECT_NEAR(std::hypot(c.centre.x, c.centre.z), 60 + pw / 2, 1e-4f);
            EXPECT_NEAR(c.width, std::fabs(c.centre.x) > 20 ? 14 : 10, 1e-4f);
        }
    EXPECT_EQ(caps, 3);
    for (const StreetRect& p : layout.pavements) {
        for (const game::Carriageway& c : layout.carriageways) EXPECT_FALSE(c.rect.Contains(p.centre)) << p.centre.x << "," << p.centre.z;
        // across() points to the road: a step of half the pavement and a bit lands on a carriageway.
        const Vec3 kerbSide = p.centre + p.across() * (p.width / 2 + 0.1f);
        bool onRoad = false;
        for (const game::Carriageway& c : layout.carriageways) onRoad = onRoad || c.rect.Contains(kerbSide);
        EXPECT_TRUE(onRoad) << p.centre.x << "," << p.centre.z;
        // The strips run on round a dead end's cap, no farther.
        EXPECT_LE(std::fabs(p.centre.x) + (std::fabs(p.along.x) * p.length) / 2, 60 + pw + 0.01f);
    }
    // The north road's strips start past the 14 m west road's half width and its pavement.
    for (const StreetRect& p : layout.pavements)
        if (std::fabs(p.along.z) > 0.9f && p.centre.z > 0) {
            EXPECT_NEAR(p.centre.z - p.length / 2, 7 + pw, 1e-4f);
        }
    for (const StreetRect& c : layout.corners) {
        if (std::hypot(c.centre.x, c.centre.z) > 20) continue;  // a cap
        EXPECT_NEAR(std::fabs(c.centre.x), 5 + pw / 2, 1e-4f);
        EXPECT_NEAR(std::fabs(c.centre.z), (c.centre.x < 0 ? 7 : 5) + pw / 2, 1e-4f);  // past the west road's half width
    }
}

// Without the north road the cross is a T: the east and west roads' north strips run on to the
// node and meet there (no gap), their south strips stop short of the south road's pavement; a
// bend (the south road turning east) closes its outside corner as well as its inside.
TEST(StreetLayoutTest, AJunctionsSideWithNoRoadKeepsItsPavementAndABendBothCorners) {
    RoadNetwork t = Cross();
    t.segments.erase(t.segments.begin());
    const game::StreetLayout tee = game::LayOutStreets(t, 3, 3);
    int north = 0;
    for (const StreetRect& p : tee.pavements) {
        if (std::fabs(p.along.x) < 0.9f) continue;
        const float nearEnd = std::fabs(p.centre.x) - p.length / 2;
        north += p.centre.z > 0;
        EXPECT_NEAR(nearEnd, p.centre.z > 0 ? 0 : 5 + 3, 1e-4f) << p.centre.x << "," << p.centre.z;
    }
    EXPECT_EQ(north, 2);
    RoadNetwork bend;
    bend.nodes = {{"a", {0, 0, -60}}, {"b", {0, 0, 0}}, {"c", {60, 0, 0}}};
    bend.segments = {{0, 1, 10}, {1, 2, 10}};
    int atBend = 0;
    for (const StreetRect& c : game::LayOutStreets(bend, 3, 3).corners)
        if (std::hypot(c.centre.x, c.centre.z) < 20) {
            ++atBend;
            EXPECT_NEAR(std::fabs(c.centre.x), 6.5f, 1e-4f);
            EXPECT_NEAR(std::fabs(c.centre.z), 6.5f, 1e-4f);
        }
    EXPECT_EQ(atBend, 2);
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
