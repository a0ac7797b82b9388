// What the scenario runner needs of the scene: finding objects by name or path, tapping a
// button the way a player's finger would, and reading a label.
#pragma once

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace app {

// Objects (active or not, not being destroyed) matching an object name, or a path of names
// from a root object separated by "/".
std::vector<engine::GameObject*> FindByPath(engine::World& world, const std::string& name);

// Taps the centre of the object's rectangle through the UI's hit test. Returns "" when the tap
// reached the object's button and clicked it, otherwise what stood in the way.
std::string TapAsPlayer(engine::World& world, engine::GameObject& object);

// The text of the object's label, or of its nearest descendant with one.
bool ReadText(engine::GameObject& object, std::string& text);

}  // namespace app
