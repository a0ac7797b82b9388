/*
 * Looks up scene objects and works their UI for the runner. A bare name is compared with every
 * object, while a path must match the whole chain of parents. A tap goes through the same raycast
 * as a screen position would, so something lying over the button is reported and not bypassed.
 */
#include "apps/herorescue/UiProbe.h"

#include <deque>
#include <sstream>

#include "engine/ui/UI.h"

namespace app {
namespace {

std::vector<std::string> SplitPath(const std::string& name) {
    std::vector<std::string> parts;
    std::istringstream in(name);
    for (std::string p; std::getline(in, p, '/');) parts.push_back(p);
    return parts;
}

// Compares from the last name upwards: for "Menu/Panel/Play" the object must be Play, its parent
// Panel, that one's parent Menu, and Menu must have no parent. A path longer than the chain fails
// at the null parent.
bool MatchesPath(engine::GameObject& object, const std::vector<std::string>& parts) {
    engine::Transform* t = &object.transform();
    for (size_t i = parts.size(); i-- > 0;) {
        if (!t || t->gameObject().name() != parts[i]) return false;
        t = t->parent();
    }
    return t == nullptr;  // the first name is a root object's
}

}  // namespace

std::vector<engine::GameObject*> FindByPath(engine::World& world, const std::string& name) {
    std::vector<engine::GameObject*> out;
    if (name.find('/') == std::string::npos) {
        for (auto& o : world.objects())
            if (!o->destroyPending() && o->name() == name) out.push_back(o.get());
        return out;
    }
    auto parts = SplitPath(name);
    for (auto& o : world.objects())
        if (!o->destroyPending() && o->name() == parts.back() && MatchesPath(*o, parts)) out.push_back(o.get());
    return out;
}

}  // namespace app

namespace app {

std::string TapAsPlayer(engine::World& world, engine::GameObject& object) {
    if (!object.activeInHierarchy()) return "inactive";
    auto* button = object.GetComponent<engine::Button>();
    if (!button) return "no button";
    if (!button->IsInteractable()) return "a button that is not interactable";
    auto& ui = engine::UISystem::Of(world);
    engine::Vec2 centre = engine::ScreenCenter(object);
    engine::GameObject* hit = ui.Raycast(centre);
    if (!hit) return "the tap reaching nothing";
    // A hit on a descendant, such as the button's own label, still counts as reaching the button.
    if (hit != &object && !hit->transform().IsChildOf(object.transform())) return "the tap reaching " + hit->Path();
    engine::TapResult result = ui.Tap(centre);
    if (!result.clicked) return "the tap not clicking";
    return "";
}

bool ReadText(engine::GameObject& object, std::string& text) {
    engine::Text* label = engine::FindNearestText(object, /*includeInactive=*/true);
    if (!label) return false;
    text = label->text;
    return true;
}

}  // namespace app
