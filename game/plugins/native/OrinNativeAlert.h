// A native alert box of the device for the plugin layer's callers. On Android the maker's alert
// plugin shows it (OrinNativeAlertAndroid); on a desktop there is no device alert box, and the
// message goes to the log as one information line ("OrinNativeAlert: <message> (no device alert
// box on this platform)", control bytes written as \xNN).
#pragma once

#include <string>

#include "engine/core/World.h"

namespace game {

class OrinNativeAlert {
public:
    // Shows `msg` in a native alert box of the device the world runs on.
    static void showAlertBox(engine::World& world, const std::string& msg);
};

}  // namespace game
