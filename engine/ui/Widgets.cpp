/*
 * Looks icon glyphs up by name and back through one table, and gives events, buttons and text
 * search their behaviour. A tap found by UISystem::Tap reaches Button::Click, which runs onClick
 * between the two functions of the UISystem's observer. UIEvent::Invoke then calls the listeners
 * from a copy of its list.
 */
#include <array>
#include <deque>
#include <utility>

#include "engine/ui/UI.h"

namespace engine {
namespace {

// The count must match the rows: a larger one would leave entries with an empty name, which
// IconGlyphNamed would find for "".
constexpr std::array<std::pair<IconGlyph, std::string_view>, 15> kIconNames = {{
    {IconGlyph::Star, "star"},
    {IconGlyph::StarOutline, "star-outline"},
    {IconGlyph::Lock, "lock"},
    {IconGlyph::Coin, "coin"},
    {IconGlyph::Cog, "cog"},
    {IconGlyph::Volume, "volume"},
    {IconGlyph::VolumeOff, "volume-off"},
    {IconGlyph::Music, "music"},
    {IconGlyph::Pause, "pause"},
    {IconGlyph::Play, "play"},
    {IconGlyph::Home, "home"},
    {IconGlyph::Retry, "retry"},
    {IconGlyph::Arrow, "arrow"},
    {IconGlyph::Check, "check"},
    {IconGlyph::Gift, "gift"},
}};

}  // namespace

std::optional<IconGlyph> IconGlyphNamed(std::string_view name) {
    for (const auto& [glyph, n] : kIconNames)
        if (n == name) return glyph;
    return std::nullopt;
}

std::string_view IconGlyphName(IconGlyph glyph) {
    for (const auto& [g, n] : kIconNames)
        if (g == glyph) return n;
    return "";
}

const std::vector<IconGlyph>& AllIconGlyphs() {
    static const std::vector<IconGlyph> all = [] {
        std::vector<IconGlyph> v;
        for (const auto& [g, n] : kIconNames) v.push_back(g);
        return v;
    }();
    return all;
}

void UIEvent::Invoke() {
    auto listeners = listeners_;  // a listener may add or remove listeners
    for (auto& listener : listeners)
        if (listener) listener();
}

bool Button::Click() {
    // A refused click runs neither the observer nor the listeners, and Tap reports it as not
    // clicked.
    if (!IsInteractable()) return false;
    // The observer's functions are copied: a listener may replace them.
    UISystem::ClickObserver observer;
    if (const auto* ui = world().GetSystem<UISystem>()) observer = ui->clickObserver();
    if (observer.before) observer.before(*this);
    CallStep(*this, "A click listener", [this] { onClick.Invoke(); });
    if (observer.after) observer.after();
    return true;
}

// Searches breadth first: a Text on `object` itself wins, then one on a child, before one on a
// grandchild.
Text* FindNearestText(GameObject& object, bool includeInactive) {
    std::deque<GameObject*> queue{&object};
    while (!queue.empty()) {
        GameObject* o = queue.front();
        queue.pop_front();
        // Skipping here also drops the subtree, since its children are never queued.
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (Text* text = o->GetComponent<Text>()) return text;
        for (Transform* child : o->transform().children()) queue.push_back(&child->gameObject());
    }
    return nullptr;
}

}  // namespace engine
