// What the ad manager needs of the maker's cross-promotion interstitial, which lives in
// another module: whether its picture is loaded, showing it, and its opening and closing
// notices. The cross-promotion module registers a lookup of its single instance and raises
// the two notices; while no lookup is registered (or it finds nothing) the manager treats the
// cross-promotion interstitial as not loaded.
#pragma once

#include <functional>
#include <string>

#include "platform/mediation/MediationSdk.h"

namespace engine {
class World;
}

namespace game {

class CrossPromoInterstitialLink {
public:
    virtual ~CrossPromoInterstitialLink() = default;
    // Its picture is loaded and it can be shown.
    virtual bool isLoaded() const = 0;
    // Opens it over the screen.
    virtual void showInterstitial() = 0;
};

// Finds the cross-promotion interstitial's live instance in `world`, or null.
using CrossPromoInterstitialLookup = std::function<CrossPromoInterstitialLink*(engine::World&)>;
void SetCrossPromoInterstitialLookup(CrossPromoInterstitialLookup lookup);
// The registered lookup's answer; null when none is registered.
CrossPromoInterstitialLink* FindCrossPromoInterstitial(engine::World& world);

// The cross-promotion interstitial's notices (with its type text), raised by it when it opens
// and closes.
struct CrossPromoInterstitialNotices {
    platform::mediation::SdkEvent<std::string> onAdOpening;
    platform::mediation::SdkEvent<std::string> onAdClosed;
};
CrossPromoInterstitialNotices& CrossPromoNotices();

}  // namespace game
