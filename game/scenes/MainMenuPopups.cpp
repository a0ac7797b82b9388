#include "game/scenes/MainMenuPopups.h"

namespace game {

// NOTE: the settings popup's and the daily bonus's components are not written yet; until they
// are, those two panels show but their buttons call nothing.
void AttachMainMenuPopups(const MainMenuUi&) {}

}  // namespace game
