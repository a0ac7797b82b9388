/*
 * Looks for one camera each frame, trying three camera types in order of priority, and gives its
 * transform to the audio system. A later type is searched only when the earlier ones yield
 * nothing.
 */
#include "game/gameplay/SoundListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "platform/camera_rig/CameraRig.h"
#include "platform/locomotion/OrbitCamera.h"
#include "platform/vehicle/VehicleCamera.h"

namespace game {

namespace {
// A target that is null or inactive in the hierarchy doesn't count, so its camera is passed over.
bool InPlay(const engine::GameObject* target) { return target && target->activeInHierarchy(); }
}  // namespace

void SoundListener::LateUpdate() {
    auto* audio = world().GetSystem<engine::AudioSystem>();
    if (!audio) return;
    const engine::GameObject* chosen = nullptr;
    for (const auto* brain : world().FindObjectsOfType<platform::camera_rig::CameraBrain>())
        if (brain->isActiveAndEnabled() && brain->live()) {
            chosen = &brain->gameObject();
            // The first match wins; among several live brains, the search order decides.
            break;
        }
    if (!chosen)
        for (const auto* orbit : world().FindObjectsOfType<platform::locomotion::OrbitCamera>())
            if (orbit->isActiveAndEnabled() && InPlay(orbit->target())) {
                chosen = &orbit->gameObject();
                break;
            }
    if (!chosen)
        for (const auto* car : world().FindObjectsOfType<platform::vehicle::VehicleCamera>())
            if (car->isActiveAndEnabled() && InPlay(car->target())) {
                chosen = &car->gameObject();
                break;
            }
    // With no match SetListener isn't called, which keeps the last placement.
    if (chosen) audio->SetListener(chosen->transform());
}

}  // namespace game
