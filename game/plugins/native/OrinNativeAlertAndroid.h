// The Android side of the native alert: the maker's alert plugin class
// (platform::android::kNativePopupClass) reached through the world's Android bridge. Every call
// creates a new plugin object, keeps it in `nativePopup`, and asks it to show the message with
// the application context. A failing bridge call ends the attempt (the bridge logs it); a world
// without a bridge gets one error line.
#pragma once

#include <string>

#include "engine/core/World.h"
#include "platform/android/AndroidBridge.h"

namespace game {

class OrinNativeAlertAndroid {
public:
    // The plugin object the last call created (null before any, or when creating it failed).
    static platform::android::JObject nativePopup;

    static void showAlertBox(engine::World& world, const std::string& msg);
};

}  // namespace game
