/*
 * Moves the bolt each frame according to one flag: Shoot or the space hook sets it, a collision
 * clears it, and Update either flies the bolt or puts it back at the position saved in Start.
 */
#include "game/gameplay/laserMove.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace game {

std::function<bool()> laserMove::spaceKeyPressed;

void laserMove::Shoot() { _shoot = true; }

void laserMove::Start() { _originalPosition = transform().position(); }

void laserMove::Update() {
    if (spaceKeyPressed && spaceKeyPressed()) _shoot = true;
    if (!_shoot) {
        transform().SetPosition(_originalPosition);
        return;
    }
    const engine::GameObject* target = _player.Get();
    // With no target the bolt hangs where it is, and _shoot stays set, so the flight resumes once
    // a target exists.
    if (!target) return;
    const engine::Vec3 here = transform().position();
    const engine::Vec3 goal = target->transform().position();
    const engine::Vec3 toGoal = goal - here;
    const float distance = toGoal.Length();
    const float step = kSpeed * static_cast<float>(world().time().unscaledDeltaTime);
    // In a 0.1 s frame the step is 1 unit: from 4 units away the bolt covers a quarter of the gap,
    // from 0.5 it lands on the goal. A distance of 0 takes the first branch too, so nothing is
    // divided by zero.
    transform().SetPosition(distance <= step ? goal : here + toGoal * (step / distance));
}

void laserMove::OnCollisionEnter(engine::GameObject&) { _shoot = false; }

}  // namespace game
