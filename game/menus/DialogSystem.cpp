/*
 * Plays a conversation line by line, moving the view to each speaker before typing the text. Start
 * builds one virtual camera per character and launches the Conversation routine, which runs Change
 * for each line, and Change ends in PlayText. `check` is the next line to start and `priority`
 * grows with each line, so the current speaker's camera outranks earlier ones. NextButton restarts
 * the routine from `check`, which is why the moment `check` advances decides what a press does.
 */
#include "game/menus/DialogSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/UI.h"
#include "game/menus/TypeText.h"
#include "platform/camera_rig/CameraRig.h"

namespace game {

namespace {
using platform::camera_rig::CameraBrain;
using platform::camera_rig::VirtualCamera;

// Where a speaker camera stands from its speaker, and the point it frames above the speaker.
constexpr engine::Vec3 kSpeakerCameraOffset{0, 1.25f, 1.25f};
constexpr engine::Vec3 kSpeakerFramedPoint{0, 1.25f, 0};

// The top of what `object` and its children show, above the object's own height; below 0 when
// nothing is shown.
float ShownTop(const engine::GameObject& object) {
    const float base = object.transform().position().y;
    float top = -1;
    // The lambda receives itself as `self` so that it can recurse. An inactive object ends its
    // whole branch.
    auto visit = [&](const engine::GameObject& o, auto& self) -> void {
        if (!o.activeInHierarchy()) return;
        for (const auto* mesh : o.GetComponents<engine::MeshRenderer>()) {
            if (!mesh->enabled()) continue;
            const engine::Transform& t = o.transform();
            const engine::Vec3 up = t.rotation() * engine::Vec3{0, 1, 0};
            // Half the mesh's vertical reach at its present tilt. A 1 x 2 x 1 mesh at scale 1
            // reaches 1 when upright (up.y = 1) and 0.5 when lying down (up.y = 0). The max with 0
            // keeps rounding in up.y from giving sqrt a negative number.
            const float half = mesh->size.y * 0.5f * std::fabs(t.localScale.y) * std::fabs(up.y) +
                               std::max(mesh->size.x, mesh->size.z) * 0.5f * std::sqrt(std::max(0.0f, 1 - up.y * up.y));
            top = std::max(top, t.position().y + half - base);
        }
        for (const engine::Transform* child : o.transform().children()) self(child->gameObject(), self);
    };
    visit(object, visit);
    return top;
}

// Turns `vc` to frame the face of `speaker` from the front.
void Frame(VirtualCamera& vc, const engine::GameObject& speaker, const SpeakerFraming& framing) {
    const float face = SpeakerFaceHeight(speaker, framing);
    const float distance = std::max(framing.distance, 0.3f);
    const float tanHalf = std::tan(std::clamp(framing.verticalFovDegrees, 10.0f, 120.0f) * 0.5f * 0.0174532925f);
    // Aiming below the face raises it on screen. With distance 1.25, a 60 degree view and a lift
    // of 0.2, the drop is 1.25 * 0.2 * 0.577, about 0.14 units.
    const float drop = distance * std::clamp(framing.screenLift, -0.9f, 0.9f) * tanHalf;
    vc.followOffset = {0, face, distance};
    vc.trackedObjectOffset = {0, face - drop, 0};
}
}  // namespace

// A height set by hand wins, then a share of the measured top, then the fallback when nothing is
// shown. A top of 1.8 with a share of 0.9 gives 1.62.
float SpeakerFaceHeight(const engine::GameObject& speaker, const SpeakerFraming& framing) {
    if (framing.faceHeight > 0) return framing.faceHeight;
    const float top = ShownTop(speaker);
    return top > 0 ? top * std::clamp(framing.faceShare, 0.1f, 1.0f) : SpeakerFraming::kFallbackFaceHeight;
}

void DialogSystem::Start() {
    check = 0;
    // Starts above the 0 given to new speaker cameras, so the first line's camera already outranks
    // the rest.
    priority = 1;
    if (engine::GameObject* cam = camera.Get()) {
        CameraBrain* brain = cam->GetComponent<CameraBrain>();
        if (!brain) brain = cam->AddComponent<CameraBrain>();
        brain->defaultBlend = kCameraBlend;
    } else {
        engine::Log::Error("DialogSystem on " + gameObject().Path() + ": camera is not set; no camera follows the speakers");
    }
    if (!nameText) engine::Log::Error("DialogSystem on " + gameObject().Path() + ": nameText is not set; speaker names are not shown");
    if (!dialogText) engine::Log::Error("DialogSystem on " + gameObject().Path() + ": dialogText is not set; the lines are not shown");
    MakeSpeakerCameras();
    // Set before the empty check, so NextButton can still close a conversation that has no lines.
    begun_ = true;
    if (dialogs.empty()) {
        engine::Log::Error("DialogSystem on " + gameObject().Path() + ": dialogs is empty; the conversation shows nothing");
        return;
    }
    Begin(false);
}

// The stopped routine can no longer clear cameraMoving_ itself. Left true, it would make the next
// press type without a camera move.
void DialogSystem::OnDisable() {
    // Deactivating the object ends the conversation's routine, wherever it was.
    if (!gameObject().activeInHierarchy()) cameraMoving_ = false;
}

// During a camera move `check` still names the pending line, so a press restarts that line and
// types it at once. While text is typing or pausing, `check` is already past it, so a press goes
// on to the following line, or closes the object after the last one.
void DialogSystem::NextButton() {
    if (!begun_) return;
    if (LineInRange())
        Begin(cameraMoving_);
    else
        gameObject().SetActive(false);
}

void DialogSystem::MakeSpeakerCameras() {
    engine::Transform* parent = VirtualCamerasParent ? &VirtualCamerasParent->transform() : nullptr;
    if (!parent)
        engine::Log::Error("DialogSystem on " + gameObject().Path() + ": VirtualCamerasParent is not set; the speaker cameras are made at the root");
    VC.clear();
    // A camera is made even for an unset character, so that VC[i] keeps matching characters[i].
    for (std::size_t i = 0; i < characters.size(); ++i) {
        engine::GameObject& object = world().CreateObject("VC" + std::to_string(i), parent);
        auto* vc = object.AddComponent<VirtualCamera>();
        vc->follow = characters[i];
        vc->lookAt = characters[i];
        vc->body = VirtualCamera::Body::FixedOffset;
        vc->followOffset = kSpeakerCameraOffset;
        vc->aim = VirtualCamera::Aim::Composer;
        vc->trackedObjectOffset = kSpeakerFramedPoint;
        vc->priority = 0;
        if (!characters[i])
            engine::Log::Error("DialogSystem on " + gameObject().Path() + ": characters[" + std::to_string(i) + "] is not set; VC" +
                               std::to_string(i) + " stays where it is made");
        VC.push_back(engine::HandleOf(&object));
    }
}

// Stops the running routine first so that two never write the same text. A routine stopped in
// mid-move leaves cameraMoving_ true, hence the reset.
void DialogSystem::Begin(bool typeAtOnce) {
    if (running_) StopCoroutine(running_);
    cameraMoving_ = false;
    running_ = StartCoroutine(Conversation(typeAtOnce));
}

engine::Routine DialogSystem::Conversation(bool typeAtOnce) {
    while (LineInRange()) {
        co_await Change(typeAtOnce);
        // Skipping the camera wait applies only to the line the press was for; later lines wait
        // again.
        typeAtOnce = false;
    }
}

engine::Routine DialogSystem::Change(bool typeAtOnce) {
    assert(LineInRange() && "Change starts only a line that exists");
    // A copy, because the line is still read after the wait below, when `dialogs` may have
    // changed.
    const DialogData line = dialogs[static_cast<std::size_t>(check)];
    const std::size_t speaker = static_cast<std::size_t>(line.characterValueInArray);
    // The sign is tested as well as the size, since a negative speaker index turns into a huge
    // unsigned one.
    VirtualCamera* vc = line.characterValueInArray >= 0 && speaker < VC.size() && VC[speaker]
                            ? VC[speaker]->GetComponent<VirtualCamera>()
                            : nullptr;
    if (vc) {
        vc->priority = priority;
        if (const engine::GameObject* who = characters[speaker].Get()) Frame(*vc, *who, framing);
    } else
        engine::Log::Error("DialogSystem on " + gameObject().Path() + ": dialogs[" + std::to_string(check) + "] names speaker " +
                           std::to_string(line.characterValueInArray) + " but there are " + std::to_string(VC.size()) +
                           " speaker cameras; the camera stays");
    if (!typeAtOnce) {
        cameraMoving_ = true;
        co_await engine::WaitForSecondsRealtime(cameraMovementSpeed);
        cameraMoving_ = false;
    }
    if (engine::Text* name = nameText.Get()) name->text = line.nameText;
    const int index = check;
    // Advanced before typing starts, so a press during the text moves on instead of repeating the
    // line; `index` keeps the current one for PlayText.
    ++check;
    ++priority;
    co_await PlayText(index);
}

// Without a text widget only the pause runs, so the conversation still advances. The pause is in
// real time and holds the finished line before Conversation starts the next.
engine::Routine DialogSystem::PlayText(int index) {
    if (dialogText) co_await TypeText(world(), dialogText, dialogs[static_cast<std::size_t>(index)].dialogText, kSecondsPerCharacter);
    co_await engine::WaitForSecondsRealtime(kLinePause);
}

}  // namespace game
