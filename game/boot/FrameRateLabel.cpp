/*
 * Finds the label by searching the world on each call, keeping no pointer of its own, and requires
 * both the name and an FPS_Test_ component. Placing, showing and hiding create the label when the
 * search fails, while FrameRateLabelShown only looks.
 */
#include "game/boot/FrameRateLabel.h"

#include "game/boot/FPS_Test_.h"

namespace game {
namespace {

engine::GameObject* Find(engine::World& world) {
    for (engine::GameObject* o : world.FindAllByName(kFrameRateLabelName, true))
        if (o->GetComponent<FPS_Test_>()) return o;
    return nullptr;
}

}  // namespace

engine::GameObject& FrameRateLabel(engine::World& world) {
    if (engine::GameObject* found = Find(world)) return *found;
    engine::GameObject& label = world.CreateObject(kFrameRateLabelName);
    label.AddComponent<FPS_Test_>();
    // Kept from the start: FPS_Test_ marks its object itself, but only once it has started.
    world.DontDestroyOnLoad(label);
    label.SetActive(false);
    return label;
}

void PlaceFrameRateLabel(engine::World& world, bool shownAtFirst) {
    // Checked first because the SetActive below would otherwise overwrite an existing label's
    // state.
    if (Find(world)) return;
    FrameRateLabel(world).SetActive(shownAtFirst);
}

void ShowFrameRateLabel(engine::World& world, bool shown) { FrameRateLabel(world).SetActive(shown); }

bool FrameRateLabelShown(engine::World& world) {
    engine::GameObject* found = Find(world);
    return found && found->activeSelf();
}

}  // namespace game
