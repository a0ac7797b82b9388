// Test fixtures for the UI: placing elements by their bottom-left corner, and comparing
// rectangles with a tolerance.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "engine/ui/UI.h"

namespace engine {

inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

}  // namespace engine

namespace hrtest {

// Gives `object` a rect transform covering (x, y, width, height) canvas units measured from
// its parent's bottom-left corner.
inline engine::RectTransform& Place(engine::GameObject& object, float x, float y, float width, float height) {
    auto* rt = object.GetComponent<engine::RectTransform>();
    if (!rt) rt = object.AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {width, height};
    return *rt;
}

inline ::testing::AssertionResult RectNear(const engine::Rect& actual, const engine::Rect& expected, float tolerance = 1e-3f) {
    auto near = [&](float a, float b) { return a - b <= tolerance && b - a <= tolerance; };
    if (near(actual.x, expected.x) && near(actual.y, expected.y) && near(actual.width, expected.width) &&
        near(actual.height, expected.height))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rect " << actual << ", expected " << expected;
}

}  // namespace hrtest
