/*
 * Sends an alert message by the world's platform: Android gets the native box, and a platform
 * other than Android gets one log line with the text made printable.
 */
#include "game/plugins/native/OrinNativeAlert.h"

#include "engine/core/Log.h"
#include "game/plugins/crosspromo/CrossPromoLinks.h"
#include "game/plugins/native/OrinNativeAlertAndroid.h"

namespace game {

void OrinNativeAlert::showAlertBox(engine::World& world, const std::string& msg) {
    if (world.application().platform == engine::RuntimePlatform::Android) {
        OrinNativeAlertAndroid::showAlertBox(world, msg);
        return;
    }
    engine::Log::Info("OrinNativeAlert: " + engine::PrintableText(msg) + " (no device alert box on this platform)");
}

}  // namespace game
