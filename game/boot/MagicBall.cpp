/*
 * Launches the ball once, from Start, and after that reacts only to collisions. Start must record
 * the position and the rigid body before the throw, which reads both. The velocity is set a single
 * time, so the ball does not follow a camera that moves later.
 */
#include "game/boot/MagicBall.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/boot/LoadingScreenManager.h"
#include "game/gameplay/brokenGlassVR.h"

namespace game {

void MagicBall::Start() {
    startingPosition = transform().position();
    rb = engine::HandleOf(GetComponent<engine::Rigidbody>());
    ThrowTowardsScreen();
}

void MagicBall::ThrowTowardsScreen() {
    engine::Transform& t = transform();
    t.SetPosition(startingPosition);
    if (engine::Transform* parent = t.parent()) {
        // Leave the parent where the ball is: its world place, turn and size become its own.
        const engine::Quat rotation = t.rotation();
        engine::Vec3 scale = t.localScale;
        // Multiplies the scales up the whole parent chain, which must happen before SetParent cuts
        // it: 0.5 under parents of 2 and 3 becomes 3.
        for (const engine::Transform* p = parent; p; p = p->parent()) scale = scale.Scale(p->localScale);
        t.SetParent(nullptr);
        t.localPosition = startingPosition;
        t.localRotation = rotation;
        t.localScale = scale;
    }
    engine::Rigidbody* body = rb.Get();
    engine::GameObject* camera = mainCam.Get();
    if (!body || !camera) {
        engine::Log::Error("MagicBall on " + gameObject().Path() + ": no " + (body ? "mainCam" : "Rigidbody") +
                           "; the ball is not thrown");
        return;
    }
    const engine::Vec3 toCamera = camera->transform().position() - t.position();
    const float distance = toCamera.Length();
    // Dividing by the distance makes the speed independent of it: an offset of (0, 3, 4) at
    // throwSpeed 10 gives (0, 6, 8). The minimum keeps a distance of 0 out of the division.
    body->velocity = distance <= kMinimumThrowDistance ? engine::Vec3{} : toCamera * (throwSpeed / distance);
}

void MagicBall::OnCollisionEnter(engine::GameObject& other) {
    brokenGlassVR* glass = other.GetComponent<brokenGlassVR>();
    if (!glass) return;
    other.transform().localScale = {kShatteredPaneScale, kShatteredPaneScale, kShatteredPaneScale};
    glass->GlassShatter();
    if (LoadingScreenManager* manager = LoadingScreenManager::Instance(world())) {
        manager->PlayBrokenGlassSound();
        manager->ActivateCanvas();
    }
    gameObject().SetActive(false);
}

}  // namespace game
