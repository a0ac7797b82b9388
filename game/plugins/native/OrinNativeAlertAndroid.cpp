/*
 * Shows an alert through a chain of bridge calls in which each step needs the object from the one
 * before: activity, application context, then a new plugin object. A null object at any step ends
 * the chain.
 */
#include "game/plugins/native/OrinNativeAlertAndroid.h"

#include "engine/core/Log.h"

namespace game {

using platform::android::AndroidBridge;
using platform::android::JObject;

JObject OrinNativeAlertAndroid::nativePopup;

void OrinNativeAlertAndroid::showAlertBox(engine::World& world, const std::string& msg) {
    AndroidBridge* android = AndroidBridge::Of(world);
    if (!android) {
        engine::Log::Error("OrinNativeAlertAndroid: no Android bridge in this world; the alert box is not shown");
        return;
    }
    const JObject activity = android->GetStatic(platform::android::kPlayerClass, "currentActivity").object();
    if (activity.isNull()) return;
    const JObject context = android->Call(activity, "getApplicationContext").object();
    if (context.isNull()) return;
    // Stored before the null test, so a failed creation replaces the object of an earlier call.
    nativePopup = android->NewObject(platform::android::kNativePopupClass).object();
    if (nativePopup.isNull()) return;
    android->Call(nativePopup, "showAlertBox", {context, msg});
}

}  // namespace game
