/*
 * Turns an anchor preset into anchor and pivot points and writes them to a rectangle. A lookup
 * gives each preset as up to three optional points, and the setter copies just the points that are
 * present, so the rectangle keeps its own value for an absent one.
 */
#include "game/plugins/crosspromo/RectTransformExtensions.h"

#include <optional>

namespace game {
namespace {

// An empty member means "leave the rectangle's value as it is", which is not the same as a point
// at 0, 0.
struct Preset {
    std::optional<engine::Vec2> anchorMin, anchorMax, pivot;
};

// Points are fractions of the parent, x from left to right and y from bottom to top, so TopRight
// is 1, 1 and BottomRight is 1, 0.
Preset PresetOf(AnchorPresets preset) {
    using V = engine::Vec2;
    switch (preset) {
        case AnchorPresets::TopLeft: return {V{0, 1}, V{0, 1}, V{0, 1}};
        case AnchorPresets::TopCenter: return {V{0.5f, 1}, V{0.5f, 1}, V{0.5f, 1}};
        case AnchorPresets::TopRight: return {V{1, 1}, V{1, 1}, V{1, 1}};
        case AnchorPresets::MiddleLeft: return {V{0, 0.5f}, V{0, 0.5f}, V{0, 0.5f}};
        case AnchorPresets::MiddleCenter: return {V{0.5f, 0.5f}, V{0.5f, 0.5f}, V{0.5f, 0.5f}};
        case AnchorPresets::MiddleRight: return {V{1, 0.5f}, V{1, 0.5f}, V{1, 0.5f}};
        case AnchorPresets::BottomLeft: return {V{0, 0}, V{0, 0}, V{0, 0}};
        case AnchorPresets::BottomCenter: return {V{0.5f, 0}, V{0.5f, 0}, std::nullopt};
        case AnchorPresets::BottomRight: return {V{1, 0}, V{1, 0}, V{1, 0}};
        case AnchorPresets::BottomStretch: return {};
        case AnchorPresets::VertStretchLeft: return {V{0, 0}, V{0, 1}, std::nullopt};
        case AnchorPresets::VertStretchRight: return {V{1, 0}, V{1, 1}, std::nullopt};
        case AnchorPresets::VertStretchCenter: return {V{0.5f, 0}, V{0.5f, 1}, std::nullopt};
        case AnchorPresets::HorStretchTop: return {V{0, 1}, V{1, 1}, std::nullopt};
        case AnchorPresets::HorStretchMiddle: return {V{0, 0.5f}, V{1, 0.5f}, std::nullopt};
        case AnchorPresets::HorStretchBottom: return {V{0, 0}, V{1, 0}, std::nullopt};
        case AnchorPresets::StretchAll: return {V{0, 0}, V{1, 1}, std::nullopt};
    }
    // Reached by a value that matches no case, such as an integer cast to the enumeration; the
    // empty preset then changes nothing.
    return {};
}

}  // namespace

void RectTransformExtensions::SetAnchor(engine::RectTransform& source, AnchorPresets allign) {
    const Preset preset = PresetOf(allign);
    if (preset.anchorMin) source.anchorMin = *preset.anchorMin;
    if (preset.anchorMax) source.anchorMax = *preset.anchorMax;
    if (preset.pivot) source.pivot = *preset.pivot;
}

}  // namespace game
