// The hero's look and flying speed for the chosen character c ("SelectedPlayer"): every object
// tagged "Player" wears character c's own pair of materials, mat1[c], on the skinned mesh of its
// child 1, and the fly component on `my_` flies at 4, 6, 8 or 10 for characters 0 to 3 (the
// others keep their own). A stored character outside the session's heroes is taken as the level
// controller's (character 0 after its error line); a character without a pair in mat1 is one
// error line and the look is left alone.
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
    // Entry c is character c's pair of body materials (first, second), from heroes.json.
    std::vector<std::array<std::shared_ptr<engine::Material>, 2>> mat1;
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
