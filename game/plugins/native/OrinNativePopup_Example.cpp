/*
 * Passes a fixed message and the component's own world to OrinNativeAlert.
 */
#include "game/plugins/native/OrinNativePopup_Example.h"

#include "game/plugins/native/OrinNativeAlert.h"

namespace game {

void OrinNativePopup_Example::showPopup() { OrinNativeAlert::showAlertBox(world(), kTestMessage); }

}  // namespace game
