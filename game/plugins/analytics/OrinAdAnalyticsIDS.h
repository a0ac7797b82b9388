// The analytics networks' ids from the configuration document; owned by the analytics manager.
#pragma once

#include <string>

namespace game {

struct OrinAdAnalyticsIDS {
    std::string _FlurryID;
    std::string _OneSignalID;
};

}  // namespace game
