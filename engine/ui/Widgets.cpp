#include <deque>

#include "engine/ui/UI.h"

namespace engine {

void UIEvent::Invoke() {
    auto listeners = listeners_;  // a listener may add or remove listeners
    for (auto& listener : listeners)
        if (listener) listener();
}

bool Button::Click() {
    if (!IsInteractable()) return false;
    // The observer's functions are copied: a listener may replace them.
    UISystem::ClickObserver observer;
    if (const auto* ui = world().GetSystem<UISystem>()) observer = ui->clickObserver();
    if (observer.before) observer.before(*this);
    CallStep(*this, "A click listener", [this] { onClick.Invoke(); });
    if (observer.after) observer.after();
    return true;
}

Text* FindNearestText(GameObject& object, bool includeInactive) {
    std::deque<GameObject*> queue{&object};
    while (!queue.empty()) {
        GameObject* o = queue.front();
        queue.pop_front();
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (Text* text = o->GetComponent<Text>()) return text;
        for (Transform* child : o->transform().children()) queue.push_back(&child->gameObject());
    }
    return nullptr;
}

}  // namespace engine
