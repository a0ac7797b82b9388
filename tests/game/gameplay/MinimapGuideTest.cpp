// What the minimap is asked to draw over its picture: roads cut to it, the player's arrow, the
// target's icon inside or held on the edge.
#include "game/gameplay/MinimapGuide.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec2;
using engine::Vec3;
using game::DrawMinimap;
using game::MinimapRoad;

// A 200 px square picture at (1000, 400) showing 100 m across: 2 px a metre.
constexpr engine::Rect kPicture{1000, 400, 200, 200};
platform::minimap::MapView View(Vec3 centre, float yaw = 0) { return {centre, yaw, 50}; }

void ExpectInside(const game::MinimapShape& s, engine::Rect r) {
    const float hx = s.size.x * 0.5f, hy = s.size.y * 0.5f;
    EXPECT_GE(s.centre.x - hx, r.x - 0.01f);
    EXPECT_LE(s.centre.x + hx, r.x + r.width + 0.01f);
    EXPECT_GE(s.centre.y - hy, r.y - 0.01f);
    EXPECT_LE(s.centre.y + hy, r.y + r.height + 0.01f);
}

TEST(MinimapGuide, RoadsAreCutToThePictureAndKeepTheirWidth) {
    const std::vector<MinimapRoad> roads = {
        {{-200, 0}, {200, 0}, 10},   // east-west through the centre: cut at both sides
        {{10, -20}, {10, 20}, 14},   // north-south, wholly inside: lengthened by half its width at each end
        {{300, 300}, {400, 300}, 10},  // far away: not drawn
        {{0, 0}, {30, 30}, 10},      // diagonal: turned 45 degrees
    };
    const auto picture = DrawMinimap(View({0, 0, 0}), kPicture, roads, {0, 0, 0}, {0, 0, 1}, std::nullopt, 20);
    ASSERT_EQ(picture.roads.size(), 3u);
    const auto& across = picture.roads[0];
    EXPECT_NEAR(across.centre.x, 1100, 0.01f);
    EXPECT_NEAR(across.centre.y, 500, 0.01f);
    EXPECT_NEAR(across.size.x, 200, 0.01f);
    EXPECT_NEAR(across.size.y, 20, 0.01f);
    EXPECT_EQ(across.degrees, 0);
    const auto& upright = picture.roads[1];
    EXPECT_NEAR(upright.centre.x, 1120, 0.01f);
    EXPECT_NEAR(upright.centre.y, 500, 0.01f);
    EXPECT_NEAR(upright.size.x, 28, 0.01f);
    EXPECT_NEAR(upright.size.y, 80 + 28, 0.01f);
    EXPECT_EQ(upright.degrees, 0);
    EXPECT_NEAR(picture.roads[2].degrees, 45, 0.01f);
    for (std::size_t i = 0; i < 2; ++i) ExpectInside(picture.roads[i], kPicture);
    // A road along the picture's edge keeps its strip inside.
    const auto edge = DrawMinimap(View({0, 0, 0}), kPicture, {{{-40, 48}, {40, 48}, 10}}, {0, 0, 0}, {0, 0, 1}, std::nullopt, 20);
    ASSERT_EQ(edge.roads.size(), 1u);
    ExpectInside(edge.roads[0], kPicture);
    EXPECT_NEAR(edge.roads[0].size.y, 14, 0.01f);  // 586 to the picture's top at 600
}

// Roads the picture shows only in a corner or in passing, with the map turned 45 degrees so
// the corners (70.7 m from the centre) point along the world's axes: each is drawn, however far
// its ends lie; a road wholly beyond the corners is not.
TEST(MinimapGuide, RoadsReachingOnlyACornerOrPassingThroughAreDrawn) {
    struct Case {
        const char* what;
        MinimapRoad road;
        bool drawn;
    } cases[] = {
        {"a short road in the corner ahead, 65 to 68 m out", {{0, 65}, {0, 68}, 2}, true},
        {"a road crossing the corner at the side", {{-20, 66}, {20, 66}, 2}, true},
        {"a long road through the centre, its ends 400 m out", {{-400, 0}, {400, 0}, 10}, true},
        {"a long road along the corner's tip, its ends 400 m out", {{-400, -400}, {400, 400}, 4}, true},
        {"a road past the corner", {{-20, 80}, {20, 80}, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto picture = DrawMinimap(View({0, 0, 0}, 45), kPicture, {c.road}, {0, 0, 0}, {0, 0, 1}, std::nullopt, 20);
        EXPECT_EQ(picture.roads.size(), c.drawn ? 1u : 0u);
    }
}

TEST(MinimapGuide, ThePlayersArrowFollowsItsHeadingAndTheMapsTurn) {
    struct Case {
        const char* what;
        Vec3 forward;
        float yaw;
        float degrees;
    } cases[] = {
        {"north on a north-up map", {0, 0, 1}, 0, 0},
        {"east on a north-up map", {1, 0, 0}, 0, -90},
        {"west on a north-up map", {-1, 0, 0}, 0, 90},
        {"south on a north-up map", {0, 0, -1}, 0, 180},
        {"east on a map turned east", {1, 0, 0}, 90, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto picture = DrawMinimap(View({5, 0, 5}, c.yaw), kPicture, {}, {5, 0, 5}, c.forward, std::nullopt, 20);
        EXPECT_NEAR(picture.player.centre.x, 1100, 0.01f);
        EXPECT_NEAR(picture.player.centre.y, 500, 0.01f);
        EXPECT_NEAR(std::remainder(picture.player.degrees - c.degrees, 360.0f), 0, 0.01f);
    }
}

TEST(MinimapGuide, TheTargetIconShowsWhereTheTargetIsOrOnTheEdgeTowardsIt) {
    struct Case {
        const char* what;
        Vec3 target;
        bool onEdge;
        Vec2 centre;
    } cases[] = {
        {"inside, north-east", {20, 0, 10}, false, {1140, 520}},
        {"far east", {500, 0, 0}, true, {1190, 500}},
        {"far south", {0, 0, -500}, true, {1100, 410}},
        {"far north-west, on the diagonal", {-300, 0, 300}, true, {1010, 590}},
        {"just beyond the edge's icon margin", {48, 0, 0}, true, {1190, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const game::ObjectiveTarget target{c.target, game::kDropTargetColour, true};
        const auto picture = DrawMinimap(View({0, 0, 0}), kPicture, {}, {0, 0, 0}, {0, 0, 1}, target, 20);
        ASSERT_TRUE(picture.target);
        EXPECT_EQ(picture.targetOnEdge, c.onEdge);
        EXPECT_NEAR(picture.target->centre.x, c.centre.x, 0.01f);
        EXPECT_NEAR(picture.target->centre.y, c.centre.y, 0.01f);
        EXPECT_EQ(picture.targetColour, game::kDropTargetColour);
        ExpectInside(*picture.target, kPicture);
    }
    EXPECT_FALSE(DrawMinimap(View({0, 0, 0}), kPicture, {}, {0, 0, 0}, {0, 0, 1}, std::nullopt, 20).target);
}

}  // namespace
