// Where the objective marker goes for targets on and off the screen, and what it reads.
#include "game/gameplay/ObjectiveMarker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec2;
using engine::Vec3;
using platform::active_view::CameraPose;
using platform::active_view::ProjectToScreen;
using game::PlaceObjectiveMarker;

constexpr float kWidth = 1280, kHeight = 720;
// The screen less a 24 px margin and a 120 px strip at the top (banner and countdown).
constexpr engine::Rect kArea{24, 24, 1232, 576};
constexpr Vec2 kHalf{53, 58};
constexpr Vec2 kCentre{640, 360};

struct Case {
    const char* what;
    Vec3 target;        // the camera stands at the origin looking along +Z
    bool clamped;
    Vec2 centre;        // expected marker centre (NAN: not checked on that axis)
    float arrowDegrees; // when clamped
};

TEST(ObjectiveMarker, PlacesTheMarkerOnTheTargetOrClampedToTheAreaEdge) {
    const float tanHalf = std::tan(30.0f * 3.14159265f / 180.0f);
    // Screen x of a point x to the right at depth z.
    const auto screenX = [&](float x, float z) { return 640 + x / (z * tanHalf * kWidth / kHeight) * 640; };
    const Case cases[] = {
        {"straight ahead", {0, 0, 50}, false, {640, 360}, 0},
        {"ahead and to the right", {10, 0, 50}, false, {screenX(10, 50), 360}, 0},
        {"ahead and below", {0, -10, 50}, false, {640, 360 - 10 / (50 * tanHalf) * 360}, 0},
        {"far to the right", {100, 0, 10}, true, {1256 - 53, NAN}, -90},
        {"far to the left", {-100, 0, 10}, true, {24 + 53, NAN}, 90},
        {"ahead but high, under the banner strip", {0, 12, 40}, true, {640, 600 - 58}, 0},
        {"ahead but at the bottom margin", {0, -22, 40}, true, {640, 24 + 58}, 180},
        {"dead behind: turn round", {0, 0, -50}, true, {640, 24 + 58}, 180},
        {"behind and to the left", {-20, 0, -50}, true, {24 + 53, NAN}, 90},
        {"behind and to the right", {20, 0, -50}, true, {1256 - 53, NAN}, -90},
        {"up and right, off the corner", {200, 200, 10}, true, {NAN, 600 - 58}, -45},
    };
    const CameraPose camera{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto projection = ProjectToScreen(camera, c.target, kWidth, kHeight);
        EXPECT_EQ(projection.inFront, c.target.z > 0);
        const game::MarkerPlacement place = PlaceObjectiveMarker(projection, kCentre, kArea, kHalf);
        EXPECT_EQ(place.clamped, c.clamped);
        if (!std::isnan(c.centre.x)) {
            EXPECT_NEAR(place.centre.x, c.centre.x, 0.5f);
        }
        if (!std::isnan(c.centre.y)) {
            EXPECT_NEAR(place.centre.y, c.centre.y, 0.5f);
        }
        // Wholly inside the area whatever happens.
        EXPECT_GE(place.centre.x - kHalf.x, kArea.x - 0.01f);
        EXPECT_LE(place.centre.x + kHalf.x, kArea.x + kArea.width + 0.01f);
        EXPECT_GE(place.centre.y - kHalf.y, kArea.y - 0.01f);
        EXPECT_LE(place.centre.y + kHalf.y, kArea.y + kArea.height + 0.01f);
        if (c.clamped) {
            const float diff = std::remainder(place.arrowDegrees - c.arrowDegrees, 360.0f);
            EXPECT_NEAR(diff, 0, c.arrowDegrees == -45 ? 20 : 3) << place.arrowDegrees;
        }
    }
}

// A turned and moved camera: the point it looks at is the screen's centre, a point to its right
// is on the right.
TEST(ObjectiveMarker, ProjectsThroughATurnedCamera) {
    CameraPose camera;
    camera.position = {10, 5, -3};
    camera.rotation = engine::Quat::LookRotation(Vec3{1, 0, 0});  // looking along +X
    const auto ahead = ProjectToScreen(camera, {40, 5, -3}, kWidth, kHeight);
    EXPECT_TRUE(ahead.inFront);
    EXPECT_NEAR(ahead.point.x, 640, 0.01f);
    EXPECT_NEAR(ahead.point.y, 360, 0.01f);
    // Looking along +X with +Y up, the right hand points along -Z.
    const auto right = ProjectToScreen(camera, {40, 5, -13}, kWidth, kHeight);
    EXPECT_GT(right.point.x, 700);
    EXPECT_NEAR(right.point.y, 360, 0.01f);
}

TEST(ObjectiveMarker, DistanceInWholeMetres) {
    const std::pair<float, const char*> cases[] = {{59.5f, "60 m"}, {128.49f, "128 m"}, {0.4f, "0 m"}, {-3, "0 m"}, {1000, "1000 m"}};
    for (const auto& [metres, text] : cases) EXPECT_EQ(game::FormatDistance(metres), text) << metres;
}

}  // namespace
