// The hero's look and flying speed for the chosen character c ("SelectedPlayer"): every object
// tagged "Player" wears (mat1[c], mat1[c + 4]) on the skinned mesh of its child 1, and the fly
// component on `my_` flies at 4, 6, 8 or 10 for characters 0 to 3 (character 4 keeps its own).
// A stored character outside 0..4 is taken as the level controller's (character 0 after its
// error line); a mat1 list too short for c + 4 is one error line and the look is left alone.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/graphics/Material.h"

namespace game {

class PlayerMateriallHandler : public engine::Component {
public:
    // Entry c is the first and entry c + 4 the second body material of character c.
    std::vector<std::shared_ptr<engine::Material>> mat1;
    // The object carrying the hero's fly component.
    engine::Handle<engine::GameObject> my_;
    // The pair built for the chosen character.
    std::array<std::shared_ptr<engine::Material>, 2> playerMaterial;
    // The objects tagged "Player" found at start.
    std::vector<engine::Handle<engine::GameObject>> objs;

    // The flying speed of character c, or a negative value for "keep the configured one".
    static float FlyingSpeedFor(int character);

    void Start() override;

private:
    int Character();
};

}  // namespace game
