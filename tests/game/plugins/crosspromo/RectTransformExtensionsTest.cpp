/*
 * Checks which fields of a RectTransform SetAnchor writes for each preset and which it leaves
 * alone. One test walks a table of expected anchors and pivots, giving each row its own rectangle
 * with known starting values, so a skipped field is told apart from a written one. The other
 * applies two values in turn to a single rectangle, so its second step depends on what the first
 * left behind.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/World.h"
#include "game/plugins/crosspromo/RectTransformExtensions.h"

namespace game {
namespace {

using engine::Vec2;

// One row of the table. An empty optional makes the test compare with the starting value through
// value_or: BottomCenter has no pivot entry, so the pivot must still be (0.35, 0.65) after the
// call.
struct AnchorCase {
    AnchorPresets preset;
    int value;
    std::optional<Vec2> anchorMin, anchorMax, pivot;  // nothing: left as it was
};

// Every preset, from a rectangle whose anchors and pivot match none of the table's values.
const AnchorCase kCases[] = {
    {AnchorPresets::TopLeft, 0, Vec2{0, 1}, Vec2{0, 1}, Vec2{0, 1}},
    {AnchorPresets::TopCenter, 1, Vec2{0.5f, 1}, Vec2{0.5f, 1}, Vec2{0.5f, 1}},
    {AnchorPresets::TopRight, 2, Vec2{1, 1}, Vec2{1, 1}, Vec2{1, 1}},
    {AnchorPresets::MiddleLeft, 3, Vec2{0, 0.5f}, Vec2{0, 0.5f}, Vec2{0, 0.5f}},
    {AnchorPresets::MiddleCenter, 4, Vec2{0.5f, 0.5f}, Vec2{0.5f, 0.5f}, Vec2{0.5f, 0.5f}},
    {AnchorPresets::MiddleRight, 5, Vec2{1, 0.5f}, Vec2{1, 0.5f}, Vec2{1, 0.5f}},
    {AnchorPresets::BottomLeft, 6, Vec2{0, 0}, Vec2{0, 0}, Vec2{0, 0}},
    {AnchorPresets::BottomCenter, 7, Vec2{0.5f, 0}, Vec2{0.5f, 0}, std::nullopt},
    {AnchorPresets::BottomRight, 8, Vec2{1, 0}, Vec2{1, 0}, Vec2{1, 0}},
    {AnchorPresets::BottomStretch, 9, std::nullopt, std::nullopt, std::nullopt},
    {AnchorPresets::VertStretchLeft, 10, Vec2{0, 0}, Vec2{0, 1}, std::nullopt},
    {AnchorPresets::VertStretchRight, 11, Vec2{1, 0}, Vec2{1, 1}, std::nullopt},
    {AnchorPresets::VertStretchCenter, 12, Vec2{0.5f, 0}, Vec2{0.5f, 1}, std::nullopt},
    {AnchorPresets::HorStretchTop, 13, Vec2{0, 1}, Vec2{1, 1}, std::nullopt},
    {AnchorPresets::HorStretchMiddle, 14, Vec2{0, 0.5f}, Vec2{1, 0.5f}, std::nullopt},
    {AnchorPresets::HorStretchBottom, 15, Vec2{0, 0}, Vec2{1, 0}, std::nullopt},
    {AnchorPresets::StretchAll, 16, Vec2{0, 0}, Vec2{1, 1}, std::nullopt},
};

TEST(RectTransformExtensions, SetAnchorFollowsThePresetTable) {
    const Vec2 startMin{0.2f, 0.3f}, startMax{0.7f, 0.9f}, startPivot{0.35f, 0.65f};
    // Neither is zero, so a preset that reset the position or size would fail the last two checks
    // of the loop.
    const Vec2 position{12, -7}, size{40, 30};
    engine::World world;
    for (const AnchorCase& c : kCases) {
        SCOPED_TRACE(c.value);
        // Pins the number behind each enumerator, so inserting or reordering presets fails here.
        EXPECT_EQ(static_cast<int>(c.preset), c.value);
        auto* rect = world.CreateObject("rect").AddComponent<engine::RectTransform>();
        rect->anchorMin = startMin;
        rect->anchorMax = startMax;
        rect->pivot = startPivot;
        rect->anchoredPosition = position;
        rect->sizeDelta = size;
        RectTransformExtensions::SetAnchor(*rect, c.preset);
        EXPECT_EQ(rect->anchorMin, c.anchorMin.value_or(startMin));
        EXPECT_EQ(rect->anchorMax, c.anchorMax.value_or(startMax));
        EXPECT_EQ(rect->pivot, c.pivot.value_or(startPivot));
        EXPECT_EQ(rect->anchoredPosition, position);
        EXPECT_EQ(rect->sizeDelta, size);
    }
}

// Relies on a new RectTransform having its pivot at (0.5, 0.5): BottomCenter writes only the
// anchors, so that default has to survive.
TEST(RectTransformExtensions, BottomCenterKeepsACentredPivotAndAnUnknownValueChangesNothing) {
    engine::World world;
    auto* rect = world.CreateObject("rect").AddComponent<engine::RectTransform>();
    RectTransformExtensions::SetAnchor(*rect, AnchorPresets::BottomCenter);
    EXPECT_EQ(rect->pivot, (Vec2{0.5f, 0.5f}));
    // 17 is one past StretchAll, the last preset in the table. The anchors expected below are
    // those BottomCenter set just before, not the component's defaults.
    RectTransformExtensions::SetAnchor(*rect, static_cast<AnchorPresets>(17));
    EXPECT_EQ(rect->anchorMin, (Vec2{0.5f, 0}));
    EXPECT_EQ(rect->anchorMax, (Vec2{0.5f, 0}));
}

}  // namespace
}  // namespace game
