// Opens this app's own page in the device's app store, for rating. The request is always
// "market://details?id=" + the application's package identifier, recorded as such. A desktop
// cannot open market: links, so there the front end is handed the store's web page instead: the
// store link prefix the cross-promotion links use (CrossPromotionServerController's
// googleStoreBaseURL, from the settings' storeWebAddress) followed by the percent-encoded
// identifier; without that controller in the world, or when the result is not a store link of
// that prefix, the request is recorded only, with one error line.
#pragma once

#include "engine/core/World.h"

namespace game {

class OrinNativeRateUs {
public:
    static constexpr const char* kMarketDetailsURL = "market://details?id=";

    static void openNativeRateUs(engine::World& world);
};

}  // namespace game
