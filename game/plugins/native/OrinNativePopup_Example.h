// A demo screen's native alert button: showPopup shows a fixed test message through
// OrinNativeAlert. Nothing happens when it starts.
#pragma once

#include "engine/core/Component.h"

namespace game {

class OrinNativePopup_Example : public engine::Component {
public:
    static constexpr const char* kTestMessage = "This is testing message from unity";

    // Shows kTestMessage in a native alert box.
    void showPopup();
};

}  // namespace game
